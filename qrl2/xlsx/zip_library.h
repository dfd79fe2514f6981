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

// Writes a zip into the named file, which exists and is empty; null when it
// cannot be opened. The file is never made here: where an interruption
// removed it meanwhile, the open fails rather than make it again, to be
// left behind. On Windows the file may be deleted while it is open.
zipFile OpenZip(const std::string& path);

// Makes the system's file functions in `functions` open only files that
// exist, for OpenZip.
void OpenExistingOnly(zlib_filefunc64_def& functions);

}  // namespace qrl2::xlsx

#endif  // CVT2CSV_QRL2_XLSX_ZIP_LIBRARY_H_
