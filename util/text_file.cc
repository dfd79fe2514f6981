/*
 * Gathers text in a buffer and, where a thread can be had, lets it write one buffer while the next
 * fills. The two buffers change places at each flush, and a write made on the calling thread first
 * waits for the one in flight, which keeps the bytes in order.
 */
#include "util/text_file.h"

#include <system_error>
#include <utility>

#include "util/worker_thread.h"

namespace util {
std::unique_ptr<TTextFile> TTextFile::Create(const std::string& name, bool replace) {
  std::unique_ptr<platform::TOutputFile> file = platform::CreateOutputFile(name, replace);
  if (!file) return nullptr;
  return std::make_unique<TTextFile>(std::move(file));
}

TTextFile::TTextFile(std::unique_ptr<platform::TOutputFile> file)
    : File_(std::move(file)), Buffer_(new char[kBufferSize]) {}

TTextFile::~TTextFile() = default;

void TTextFile::WriteThrough(std::string_view bytes) {
  Flush();
  if (bytes.size() >= kBufferSize) {
    if (Behind_) Behind_->Wait();
    File_->Write(bytes.data(), bytes.size());
  } else {
    std::memcpy(Buffer_.get(), bytes.data(), bytes.size());
    Used_ = bytes.size();
  }
}

void TTextFile::Flush() {
  if (Used_ == 0) return;
  if (!Behind_ && !InLine_) {
    try {
      Spare_.reset(new char[kBufferSize]);
      Behind_ = std::make_unique<TWorkerThread>();
    } catch (const std::system_error&) {
      InLine_ = true;
    }
  }
  if (Behind_) {
    Behind_->Start(
        [file = File_.get(), data = Buffer_.get(), size = Used_] { file->Write(data, size); });
    // Start has waited for the write before, as the worker's depth is 1, so the spare buffer is
    // free to be filled.
    std::swap(Buffer_, Spare_);
  } else {
    File_->Write(Buffer_.get(), Used_);
  }
  Used_ = 0;
}

void TTextFile::Close() {
  if (Behind_) {
    // What is left goes out in line, after the write in flight.
    Behind_->Wait();
    Behind_.reset();
  }
  // Flush would start a new thread here, now that Behind_ is empty.
  if (Used_ > 0) File_->Write(Buffer_.get(), Used_);
  Used_ = 0;
  File_->Close();
}

}  // namespace util
