// Reads the first table of a database file into a table object.
#ifndef CVT2CSV_QRL2_LOAD_LOADER_H_
#define CVT2CSV_QRL2_LOAD_LOADER_H_

#include "qrl2/error.h"
#include "qrl2/load/recovery.h"

namespace platform {
class TByteSource;
}

namespace qrl2 {

class TQrl2;
struct TLoadPlan;

// Validates the head of the file in `source` and reads its first table into
// `table`, which must be empty, through the table's public operations and
// its batch fill, the records shared out as `plan` says. Returns None, or why the source does not
// hold a table; `table` is then partly filled. Tells in `recovery` how many
// records the head promised and, for a whole table, how many of its last
// records are empty records of zeros before a file end of zeros. With
// `rescue`, records that cannot be read are passed over as RecoverRecords
// says, and what was lost is told there too; the head and the fields must
// still be whole. Throws std::bad_alloc and platform::TIoError.
TErrorCause LoadTable(platform::TByteSource& source, const TLoadPlan& plan, TQrl2& table,
                      bool rescue, TRecovery& recovery);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LOAD_LOADER_H_
