/*
 * Hashes a value and walks the slots for it or an empty one, a walk that Add, Find and Grow share
 * and that ends because Add keeps the table at most half full.
 */
#include "qrl2/xlsx/value_table.h"

#include <cstring>

#include "util/coding.h"

namespace qrl2::xlsx {

uint64_t TValueTable::HashOf(std::string_view value) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15;
  const auto* p = reinterpret_cast<const unsigned char*>(value.data());
  size_t left = value.size();
  uint64_t hash = value.size() * kMultiplier;
  for (; left >= 8; p += 8, left -= 8) hash = (hash ^ util::DecodeFixed64LE(p)) * kMultiplier;
  hash = (hash ^ util::DecodeShortLE(p, left)) * kMultiplier;
  // The final mix of MurmurHash3, so that every bit counts in the low ones.
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCD;
  hash ^= hash >> 33;
  return hash == 0 ? 1 : hash;
}

uint64_t TValueTable::HeadOf(std::string_view value) {
  return util::DecodeShortLE(reinterpret_cast<const unsigned char*>(value.data()),
                             value.size() < 8 ? value.size() : 8);
}

size_t TValueTable::SlotOf(std::string_view value, uint64_t hash) const {
  const size_t mask = Slots_.size() - 1;
  const uint64_t head = HeadOf(value);
  // The mask works as a remainder because the slots number 16 or a doubling of it: from slot 15 of
  // 16 the walk goes on at 0.
  for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
    const TSlot& slot = Slots_[at];
    if (slot.Hash == 0) return at;
    // Up to 8 bytes, equal heads and sizes settle it; longer values compare from byte 8 on.
    if (slot.Hash == hash && slot.Head == head && slot.Value.size() == value.size() &&
        (value.size() <= 8 ||
         std::memcmp(slot.Value.data() + 8, value.data() + 8, value.size() - 8) == 0)) {
      return at;
    }
  }
}

void TValueTable::Grow() {
  std::vector<TSlot> old(Slots_.empty() ? 16 : 2 * Slots_.size());
  // After the swap SlotOf walks the new, empty slots.
  old.swap(Slots_);
  for (const TSlot& slot : old) {
    if (slot.Hash != 0) Slots_[SlotOf(slot.Value, slot.Hash)] = slot;
  }
}

uint64_t& TValueTable::Add(std::string_view value, uint64_t number) {
  // A ninth value turns 16 slots into 32, as 18 > 16; this moves the slots, so references returned
  // earlier end here.
  if (2 * (Size_ + 1) > Slots_.size()) Grow();
  const uint64_t hash = HashOf(value);
  TSlot& slot = Slots_[SlotOf(value, hash)];
  if (slot.Hash == 0) {
    slot = {hash, HeadOf(value), value, number};
    ++Size_;
  }
  return slot.Number;
}

const uint64_t* TValueTable::Find(std::string_view value) const {
  // Without slots, SlotOf's mask would wrap round and index past the end.
  if (Slots_.empty()) return nullptr;
  const TSlot& slot = Slots_[SlotOf(value, HashOf(value))];
  return slot.Hash == 0 ? nullptr : &slot.Number;
}

}  // namespace qrl2::xlsx
