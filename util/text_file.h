// Buffered output of a text file whose lines end with CR LF.
#ifndef CVT2CSV_UTIL_TEXT_FILE_H_
#define CVT2CSV_UTIL_TEXT_FILE_H_

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace util {

class TWorkerThread;

class TTextFile {
 public:
  // Opens the named output as platform::CreateOutputFile does: an existing
  // file is replaced only when Close() succeeds. Null when it cannot be written.
  static std::unique_ptr<TTextFile> Create(const std::string& name, bool replace = true);

  explicit TTextFile(std::unique_ptr<platform::TOutputFile> file);
  // Releases the file; bytes still buffered are dropped, since no error can be reported here.
  ~TTextFile();
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  // These throw platform::TIoError when the system refuses a write, which may be one
  // that an earlier call started.
  void Write(std::string_view bytes) {
    if (bytes.size() <= kBufferSize - Used_) {
      if (bytes.empty()) return;  // An empty view may have no data pointer at all.
      std::memcpy(Buffer_.get() + Used_, bytes.data(), bytes.size());
      Used_ += bytes.size();
    } else {
      WriteThrough(bytes);
    }
  }
  void EndLine() { Write("\r\n"); }
  // Writes out what is buffered, then releases the file.
  void Close();

 private:
  static constexpr size_t kBufferSize = 1 << 18;

  void Flush();
  void WriteThrough(std::string_view bytes);

  std::unique_ptr<platform::TOutputFile> File_;
  std::unique_ptr<char[]> Buffer_;
  size_t Used_ = 0;
  // From the first full buffer on, the system writes one buffer while the next
  // fills; without a thread to spare, the writes are made in line.
  std::unique_ptr<char[]> Spare_;
  std::unique_ptr<TWorkerThread> Behind_;
  bool InLine_ = false;
};

}  // namespace util

#endif  // CVT2CSV_UTIL_TEXT_FILE_H_
