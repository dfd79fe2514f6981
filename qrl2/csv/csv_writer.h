// Writes a table as delimited text: a header line of field names, then one
// line per record, the records shared out in runs among the processors.
#ifndef CVT2CSV_QRL2_CSV_CSV_WRITER_H_
#define CVT2CSV_QRL2_CSV_CSV_WRITER_H_

#include "qrl2/csv/csv_format.h"

namespace util {
class TTextFile;
}

namespace qrl2 {

class TQrl2;

// Writes `table` to `file`, which stays open. Throws platform::TIoError,
// platform::TCharsetError and std::bad_alloc.
void WriteCsvTable(const TQrl2& table, util::TTextFile& file, const TCsvFormat& format);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_CSV_CSV_WRITER_H_
