// A failure of zlib or of the zip library that is not for want of memory
// and carries no system error: a fault of the program or of the library,
// told with the library's own code rather than taken for memory.
#ifndef CVT2CSV_QRL2_XLSX_COMPRESSION_ERROR_H_
#define CVT2CSV_QRL2_XLSX_COMPRESSION_ERROR_H_

#include <zlib.h>

#include <new>
#include <stdexcept>
#include <string>

namespace qrl2::xlsx {

class TCompressionError : public std::runtime_error {
 public:
  enum class TLibrary { Zlib, Zip };

  // what(): "zlib failed while <doing> (error <code>)", or for the zip
  // library "The zip library failed (error <code>)".
  TCompressionError(TLibrary library, int code, const std::string& doing = {})
      : std::runtime_error(library == TLibrary::Zlib
                               ? "zlib failed while " + doing + " (error " + std::to_string(code) +
                                     ")"
                               : "The zip library failed (error " + std::to_string(code) + ")"),
        Library_(library),
        Code_(code) {}

  TLibrary Library() const { return Library_; }
  int Code() const { return Code_; }

 private:
  TLibrary Library_;
  int Code_;
};

// What zlib was doing, for TCompressionError.
constexpr char kCompressing[] = "compressing the workbook";
constexpr char kDecompressing[] = "decompressing the workbook";

// Throws std::bad_alloc for zlib's result Z_MEM_ERROR, else a
// TCompressionError of zlib with `code`.
[[noreturn]] inline void ThrowZlibFailure(int code, const char* doing) {
  if (code == Z_MEM_ERROR) throw std::bad_alloc();
  throw TCompressionError(TCompressionError::TLibrary::Zlib, code, doing);
}

}  // namespace qrl2::xlsx

#endif  // CVT2CSV_QRL2_XLSX_COMPRESSION_ERROR_H_
