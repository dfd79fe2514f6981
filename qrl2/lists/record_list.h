// A list of records, indexed from 0. It holds references only: the records
// live in the list arena it is given, whose owner reclaims them.
#ifndef CVT2CSV_QRL2_LISTS_RECORD_LIST_H_
#define CVT2CSV_QRL2_LISTS_RECORD_LIST_H_

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "qrl2/lists/list.h"
#include "qrl2/lists/string_list.h"

namespace qrl2 {

class TKBaseList {
 public:
  explicit TKBaseList(TKListArena& arena) : Arena_(arena) {}
  TKBaseList(const TKBaseList&) = delete;
  TKBaseList& operator=(const TKBaseList&) = delete;

  int32_t Count() const { return Count_; }
  // None when out of range. Moves nothing, so that threads may share it.
  TKStringList* Get(int32_t index) const {
    if (index < 0 || index >= Count_) return nullptr;
    const auto i = static_cast<uint32_t>(index);
    return Arena_.At<TKStringList>(Chunks_[i >> kChunkBits][i & (kChunk - 1)]);
  }
  // `record` is the arena reference of a record made there.
  void Add(TKItem record) {
    AddEach(1, [record](int32_t) { return record; });
  }
  // Adds `count` records, the i-th the reference that `next(i)` gives, in
  // one pass. When `next` throws, the list is as it was.
  template <class TNext>
  void AddEach(int32_t count, TNext&& next) {
    if (count <= 0) return;
    if (count > std::numeric_limits<int32_t>::max() - Count_) throw std::bad_alloc();
    const auto first = static_cast<uint32_t>(Count_);
    const uint32_t end = first + static_cast<uint32_t>(count);
    while (Chunks_.size() << kChunkBits < end) {
      Chunks_.push_back(std::unique_ptr<TKItem[]>(new TKItem[kChunk]));
    }
    for (uint32_t i = first; i < end; ++i) {
      Chunks_[i >> kChunkBits][i & (kChunk - 1)] = next(static_cast<int32_t>(i - first));
    }
    Count_ = static_cast<int32_t>(end);
  }
  void Clear() {
    Chunks_.clear();
    Count_ = 0;
  }

 private:
  // References in chunks of 64 KB: 4 bytes a record, and no allocation that
  // needs a large free stretch of a 32-bit program's address space.
  static constexpr unsigned kChunkBits = 14;
  static constexpr uint32_t kChunk = uint32_t{1} << kChunkBits;

  TKListArena& Arena_;
  std::vector<std::unique_ptr<TKItem[]>> Chunks_;
  int32_t Count_ = 0;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LISTS_RECORD_LIST_H_
