// minizip's zip writer: Debian's own, or the copy built into a workbook
// library made from source.
#ifndef CVT2CSV_QRL2_XLSX_ZIP_LIBRARY_H_
#define CVT2CSV_QRL2_XLSX_ZIP_LIBRARY_H_

#ifdef CVT2CSV_BUNDLED_MINIZIP
#include <xlsxwriter/third_party/zip.h>
#else
#include <minizip/zip.h>
#endif

#include <string>

namespace qrl2::xlsx {

// Makes the named zip, replacing what the file held; null when it cannot.
// On Windows the file may be deleted while it is open, by an interruption.
zipFile OpenZip(const std::string& path);

}  // namespace qrl2::xlsx

#endif  // CVT2CSV_QRL2_XLSX_ZIP_LIBRARY_H_
