#include <string>

#include "platform/wide_windows.h"
#include "qrl2/xlsx/zip_library.h"

// minizip's file functions over the wide Windows calls, in the library's
// own build; its open shares the file for deletion.
extern "C" void fill_win32_filefunc64W(zlib_filefunc64_def* functions);

namespace qrl2::xlsx {

zipFile OpenZip(const std::string& path) {
  zlib_filefunc64_def functions;
  fill_win32_filefunc64W(&functions);
  OpenExistingOnly(functions);
  const std::wstring wide = platform::WidePath(path);
  return zipOpen2_64(wide.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
}

}  // namespace qrl2::xlsx
