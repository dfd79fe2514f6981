#include "qrl2/xlsx/zip_library.h"

namespace qrl2::xlsx {

zipFile OpenZip(const std::string& path) { return zipOpen64(path.c_str(), APPEND_STATUS_CREATE); }

}  // namespace qrl2::xlsx
