/*
 * Opens minizip's writer over its stock 64-bit file functions, narrowed to files that exist.
 */
#include "qrl2/xlsx/zip_library.h"

namespace qrl2::xlsx {

zipFile OpenZip(const std::string& path) {
  zlib_filefunc64_def functions;
  fill_fopen64_filefunc(&functions);
  OpenExistingOnly(functions);
  return zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
}

}  // namespace qrl2::xlsx
