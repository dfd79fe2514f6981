/*
 * Gathers small writes in a buffer and passes them to the output file on a flush or at the close.
 * WriteThrough empties the buffer first, which keeps the bytes in order; a piece of kBufferSize or
 * more then goes straight to the file, and a smaller one waits in the buffer.
 */
#include "platform/text_file.h"

#include <utility>

namespace platform {
std::unique_ptr<TTextFile> TTextFile::Create(const std::string& name) {
  std::unique_ptr<TOutputFile> file = CreateOutputFile(name);
  if (!file) return nullptr;
  return std::make_unique<TTextFile>(std::move(file));
}

TTextFile::TTextFile(std::unique_ptr<TOutputFile> file)
    : File_(std::move(file)), Buffer_(new char[kBufferSize]) {}

TTextFile::~TTextFile() = default;

void TTextFile::WriteThrough(std::string_view bytes) {
  Flush();
  if (bytes.size() >= kBufferSize) {
    File_->Write(bytes.data(), bytes.size());
  } else {
    std::memcpy(Buffer_.get(), bytes.data(), bytes.size());
    Used_ = bytes.size();
  }
}

void TTextFile::Flush() {
  if (Used_ == 0) return;
  File_->Write(Buffer_.get(), Used_);
  Used_ = 0;
}

void TTextFile::Close() {
  Flush();
  File_->Close();
}

}  // namespace platform
