// A growing piece of text that callers write into in place.
#ifndef CVT2CSV_UTIL_TEXT_BUFFER_H_
#define CVT2CSV_UTIL_TEXT_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace util {

class TTextBuffer {
 public:
  // Room for `size` more bytes, to be written in place and committed with their end.
  // Throws std::bad_alloc.
  char* Reserve(size_t size) {
    if (Capacity_ - Size_ < size) Grow(size);
    return Data_.get() + Size_;
  }
  void Commit(const char* end) { Size_ = static_cast<size_t>(end - Data_.get()); }
  // The end of the room that the last Reserve gave, which may hold more than was asked.
  char* RoomEnd() const { return Data_.get() + Capacity_; }
  void Write(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(Reserve(bytes.size()), bytes.data(), bytes.size());
    Size_ += bytes.size();
  }
  void EndLine() { Write("\r\n"); }
  std::string_view View() const { return {Data_.get(), Size_}; }
  void Clear() { Size_ = 0; }

 private:
  void Grow(size_t size) {
    size_t capacity = Capacity_ == 0 ? 1 << 16 : Capacity_;
    while (capacity - Size_ < size) {
      if (capacity > SIZE_MAX / 2) throw std::bad_alloc();
      capacity *= 2;
    }
    std::unique_ptr<char[]> data(new char[capacity]);
    if (Size_ > 0) std::memcpy(data.get(), Data_.get(), Size_);
    Data_ = std::move(data);
    Capacity_ = capacity;
  }

  std::unique_ptr<char[]> Data_;
  size_t Size_ = 0;
  size_t Capacity_ = 0;
};

}  // namespace util

#endif  // CVT2CSV_UTIL_TEXT_BUFFER_H_
