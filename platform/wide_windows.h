// Text and file helpers shared by the Windows implementations only: UTF-8
// names for the wide functions, and writing to a handle.
#ifndef CVT2CSV_PLATFORM_WIDE_WINDOWS_H_
#define CVT2CSV_PLATFORM_WIDE_WINDOWS_H_

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide, UINT codePage = CP_UTF8);

// A file name, in UTF-8, for the wide file functions: as it is, or, when it
// is too long for them or `alwaysLong` asks for it, made absolute and marked
// as a long path, which takes no "." or ".." and no "/".
std::wstring WidePath(const std::string& name, bool alwaysLong = false);

// WriteFile takes at most a DWORD's worth of bytes at a time.
constexpr size_t kMaxPiece = 1u << 30;

// Writes every byte to the handle; throws TIoError.
void WriteAll(HANDLE handle, const char* data, size_t size);

// Throws TIoError for the calling thread's last error.
[[noreturn]] void ThrowLastError();

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_WIDE_WINDOWS_H_
