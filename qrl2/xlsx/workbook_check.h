// Whether a workbook file was written whole: the workbook library reports
// nothing part by part, and a failed write to its temporary files can leave
// a zip that opens but holds a cut sheet.
#ifndef CVT2CSV_QRL2_XLSX_WORKBOOK_CHECK_H_
#define CVT2CSV_QRL2_XLSX_WORKBOOK_CHECK_H_

#include <cstddef>

namespace platform {
class TByteSource;
}

namespace qrl2::xlsx {

// Reads the zip in `workbook` front to back: true when every entry inflates
// to the size and checksum its header gives, it holds `sheets` worksheets
// (xl/worksheets/sheet1.xml and on), each ending with the worksheet's
// closing tag, and the central directory closes the file, counting as many
// entries. Throws platform::TIoError on a failed read and std::bad_alloc.
bool IsWholeWorkbook(platform::TByteSource& workbook, size_t sheets);

}  // namespace qrl2::xlsx

#endif  // CVT2CSV_QRL2_XLSX_WORKBOOK_CHECK_H_
