// Values looked up by their bytes, each with a number, for the many look-ups
// of the table of shared strings: open addressing over a table at most half
// full, each slot keeping its value's hash and first bytes beside it, so that
// a look-up mostly costs one load of a slot, and of the value's bytes only
// where they are longer than the slot holds.
#ifndef CVT2CSV_QRL2_XLSX_VALUE_TABLE_H_
#define CVT2CSV_QRL2_XLSX_VALUE_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace qrl2::xlsx {

class TValueTable {
 public:
  TValueTable() = default;
  TValueTable(const TValueTable&) = default;
  TValueTable& operator=(const TValueTable&) = default;
  // Leaves `other` empty.
  TValueTable(TValueTable&& other) noexcept
      : Slots_(std::move(other.Slots_)), Size_(std::exchange(other.Size_, 0)) {}
  TValueTable& operator=(TValueTable&& other) noexcept {
    Slots_ = std::move(other.Slots_);
    Size_ = std::exchange(other.Size_, 0);
    return *this;
  }

  // The number of `value`, which takes `number` where it is new. The view
  // is kept: its bytes stay valid as long as the table is used. Throws
  // std::bad_alloc.
  uint64_t& Add(std::string_view value, uint64_t number);
  // The number of `value`; null where it is not there.
  const uint64_t* Find(std::string_view value) const;
  size_t Size() const { return Size_; }
  // Calls visit(value, number) for each value, in no set order.
  template <class TVisit>
  void ForEach(TVisit&& visit) const {
    for (const TSlot& slot : Slots_) {
      if (slot.Hash != 0) visit(slot.Value, slot.Number);
    }
  }

 private:
  struct TSlot {
    uint64_t Hash = 0;  // 0 for an empty slot; no value hashes to it.
    uint64_t Head = 0;  // The value's first 8 bytes (HeadOf).
    std::string_view Value;
    uint64_t Number = 0;
  };
  static uint64_t HeadOf(std::string_view value);
  static uint64_t HashOf(std::string_view value);
  // The slot of `value`, or the empty one where it would go.
  size_t SlotOf(std::string_view value, uint64_t hash) const;
  void Grow();

  std::vector<TSlot> Slots_;
  size_t Size_ = 0;
};

}  // namespace qrl2::xlsx

#endif  // CVT2CSV_QRL2_XLSX_VALUE_TABLE_H_
