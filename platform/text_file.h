// Buffered output of a text file whose lines end with CR LF.
#ifndef CVT2CSV_PLATFORM_TEXT_FILE_H_
#define CVT2CSV_PLATFORM_TEXT_FILE_H_

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

class TTextFile {
 public:
  // Creates or truncates the file; null when it cannot be created.
  static std::unique_ptr<TTextFile> Create(const std::string& name);

  explicit TTextFile(std::unique_ptr<TOutputFile> file);
  // Releases the file; bytes still buffered are dropped, since no error can be reported here.
  ~TTextFile();
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  // These throw TIoError when the system refuses a write.
  void Write(std::string_view bytes);
  void EndLine() { Write("\r\n"); }
  // Writes out what is buffered, then releases the file.
  void Close();

 private:
  void Flush();

  std::unique_ptr<TOutputFile> File_;
  std::string Buffer_;
};

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_TEXT_FILE_H_
