// Whether a workbook file was written whole: the workbook library reports
// nothing part by part, and a failed write to its temporary files can leave
// a zip that opens but holds a cut sheet.
#ifndef CVT2CSV_QRL2_XLSX_WORKBOOK_CHECK_H_
#define CVT2CSV_QRL2_XLSX_WORKBOOK_CHECK_H_

#include <cstddef>
#include <vector>

#include "qrl2/xlsx/deflate_pieces.h"

namespace platform {
class TByteSource;
}

namespace qrl2::xlsx {

// Reads the zip in `workbook` front to back: true when every entry inflates
// to the size and checksum its header gives, it holds `sheets` worksheets
// (xl/worksheets/sheet1.xml and on), each ending with the worksheet's
// closing tag, docProps/core.xml and xl/workbook.xml, where they are, are
// well-formed XML (IsWellFormedXml), and the central directory closes the
// file, counting as many entries. An entry over 4 GiB has its sizes in the
// zip's large-file field.
// The worksheet sheet<N>.xml whose deflate stream `pieces[N - 1]` maps is
// checked piece by piece on this thread and `helpers` more: each piece
// inflated alone from its dictionary, ending where the map says, to its size
// and CRC. Throws platform::TIoError on a failed read and std::bad_alloc.
bool IsWholeWorkbook(platform::TByteSource& workbook, size_t sheets,
                     const std::vector<TPieceMap>& pieces = {}, unsigned helpers = 0);

}  // namespace qrl2::xlsx

#endif  // CVT2CSV_QRL2_XLSX_WORKBOOK_CHECK_H_
