#include "platform/text_file.h"

#include <utility>

namespace platform {
namespace {
constexpr size_t kBufferSize = 1 << 20;
}

std::unique_ptr<TTextFile> TTextFile::Create(const std::string& name) {
  std::unique_ptr<TOutputFile> file = CreateOutputFile(name);
  if (!file) return nullptr;
  return std::make_unique<TTextFile>(std::move(file));
}

TTextFile::TTextFile(std::unique_ptr<TOutputFile> file) : File_(std::move(file)) {
  Buffer_.reserve(kBufferSize);
}

TTextFile::~TTextFile() = default;

void TTextFile::Write(std::string_view bytes) {
  if (Buffer_.size() + bytes.size() > kBufferSize) {
    Flush();
    if (bytes.size() >= kBufferSize) {
      File_->Write(bytes.data(), bytes.size());
      return;
    }
  }
  Buffer_.append(bytes);
}

void TTextFile::Flush() {
  if (Buffer_.empty()) return;
  File_->Write(Buffer_.data(), Buffer_.size());
  Buffer_.clear();
}

void TTextFile::Close() {
  Flush();
  File_->Close();
}

}  // namespace platform
