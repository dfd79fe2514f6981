/*
 * Holds the one table of output kinds, each with its option, its traits and the function that
 * makes it, and hands it out whole or by its default entry.
 */
#include "qrl2/output_table.h"

#include <iterator>

#include "qrl2/csv/csv_writer.h"
#include "qrl2/sqlite/sqlite_writer.h"
#include "qrl2/xlsx/xlsx_writer.h"

namespace qrl2 {
namespace {

// The order counts: the first entry is what DefaultOutput returns. Values are matched to
// TOutputKind's fields by position, so a field added there must be added at the same place here.
const TOutputKind kOutputs[] = {
    {"CSV", nullptr, nullptr, ".csv", true, false, true, false, nullptr, false, MakeCsvOutput},
    {"workbook", "--xlsx",
     "an Excel workbook, every value exact; names and values are converted to "
     "Unicode from the code page found in the text (see --charset)",
     ".xlsx", CanWriteXlsx(), true, false, true, "worksheet", true, MakeXlsxOutput},
    {"database", "--sqlite",
     "an SQLite database: a STRICT table, a REAL column for a FLOAT field of numbers; an "
     "existing database is added to in one transaction, its other tables kept",
     ".sqlite", CanWriteSqlite(), true, false, false, nullptr, true, MakeSqliteOutput},
};

}  // namespace

TOutputKinds OutputKinds() { return {std::begin(kOutputs), std::end(kOutputs)}; }

const TOutputKind& DefaultOutput() { return kOutputs[0]; }

}  // namespace qrl2
