/*
 * Converts text between UTF-16 and UTF-8 or another code page, prepares file names for the wide
 * functions, and writes whole buffers to a handle. Both conversions call the system twice, first
 * for the length and then for the text.
 */
#include "platform/wide_windows.h"

#include <algorithm>

#include "platform/io_error.h"

namespace platform {

void ThrowLastError() { ThrowIoError(static_cast<int>(::GetLastError())); }

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
  return wide;
}

std::string Narrow(std::wstring_view wide, UINT codePage) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = ::WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(codePage, 0, wide.data(), size, narrow.data(), n, nullptr, nullptr);
  return narrow;
}

std::wstring WidePath(const std::string& name, bool alwaysLong) {
  std::wstring wide = Widen(name);
  // MAX_PATH, 260, counts the ending null, so a name of 259 characters still passes as it is.
  if ((!alwaysLong && wide.size() < MAX_PATH) || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  // The first call counts the ending null and the second does not: C:\a gives 5, then 4.
  full.resize(::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr));
  // A network path takes another mark: \\server\share becomes \\?\UNC\server\share.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

void WriteAll(HANDLE handle, const char* data, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    DWORD piece = static_cast<DWORD>(std::min(size, kMaxPiece));
    if (!::WriteFile(handle, data, piece, &written, nullptr)) ThrowLastError();
    // Goes on by what was written, which may be less than the piece.
    data += written;
    size -= written;
  }
}

}  // namespace platform
