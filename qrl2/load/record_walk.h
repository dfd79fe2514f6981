// The layout of one record, which every way of loading records shares: a
// 4-byte prefix that holds nothing the table keeps, then one string per
// field of the file, each a 32-bit length and that many bytes. Here are the
// smallest record, the reading of a length, the walk of a record's values
// (which only classifies: what a cut record or an impossible length means is
// the caller's to say), which fields of the file the table keeps, and the
// step from one value to the next.
#ifndef CVT2CSV_QRL2_LOAD_RECORD_WALK_H_
#define CVT2CSV_QRL2_LOAD_RECORD_WALK_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "qrl2/load/reader.h"
#include "qrl2/load/record_layout.h"
#include "util/up_to_zero.h"

namespace qrl2 {

enum class TRecordShape {
  Whole,      // Every length fits the bytes.
  Cut,        // The bytes end inside the record.
  BadLength,  // A length that no file can hold: negative, or beyond the limit.
};

// How a walk ended, and where, by its shape: the record's end when whole;
// when cut, the least number of bytes that could hold the record so far (the
// end of the length or of the value that the bytes cut); the offset of the
// length that cannot be.
struct TWalked {
  TRecordShape Shape;
  uint64_t At;
};

// The largest string length there can be: a negative one is never possible.
constexpr uint64_t kLongestString = 0x7FFFFFFF;

class TRecordLayout {
 public:
  // Records of `fieldCount` strings whose lengths are low byte first when
  // `lowFirst`; a length above `longest` (at most kLongestString) is
  // impossible, as one beyond the whole file is.
  TRecordLayout(size_t fieldCount, bool lowFirst, uint64_t longest = kLongestString)
      : FieldCount_(fieldCount),
        LowFirst_(lowFirst),
        Longest_(longest < kLongestString ? longest : kLongestString) {}

  size_t FieldCount() const { return FieldCount_; }
  bool LowFirst() const { return LowFirst_; }
  uint64_t Longest() const { return Longest_; }

  // The bytes of a record of `fieldCount` empty values, the smallest there is.
  static constexpr uint64_t SmallestRecord(uint64_t fieldCount) {
    return kRecordPrefixSize + fieldCount * kLengthSize;
  }
  uint64_t SmallestRecord() const { return SmallestRecord(FieldCount_); }

  // The string length whose bytes start at `p`.
  uint32_t Length(const char* p) const { return LengthAt(p, LowFirst_); }

  // Walks the record that starts at offset `at` of the `size` bytes at `bytes`.
  TWalked Walk(const char* bytes, size_t size, size_t at) const {
    return WalkValues(bytes, size, at, [](size_t, size_t) { return false; });
  }

  // Walks as Walk does, but ends where a value that the walk read whole
  // holds a zero byte before its last byte, `text` then false: typed text
  // holds none, and the lengths of short values hold several.
  TWalked WalkText(const char* bytes, size_t size, size_t at, bool& text) const {
    text = true;
    return WalkValues(bytes, size, at, [bytes, size, &text](size_t from, size_t end) {
      // Sixteen bytes at a time, without a call: a rescue asks this of
      // values at every place that its first length lets through.
      const size_t before = end - from - 1;
      text =
          end - from < 2 || util::TextUpToZero(bytes + from, before, size - from).size() == before;
      return !text;
    });
  }

  // The end of the value of the record at `at` whose text holds offset
  // `offset`, the record walked as Walk does; 0 where none does, or where
  // the walk fails before it. An empty value holds no offset.
  size_t EndOfValueHolding(const char* bytes, size_t size, size_t at, size_t offset) const {
    size_t found = 0;
    WalkValues(bytes, size, at, [offset, &found](size_t text, size_t end) {
      if (offset < text || offset >= end) return false;
      found = end;
      return true;
    });
    return found;
  }

 private:
  // Walk, giving `stop(text, end)` the offsets of each value's text that
  // the bytes hold, in field order; a value for which it is true ends the
  // walk, as Whole at that value's end.
  template <class TStop>
  TWalked WalkValues(const char* bytes, size_t size, size_t at, TStop&& stop) const {
    if (size - at < kRecordPrefixSize) return {TRecordShape::Cut, uint64_t{at} + kRecordPrefixSize};
    size_t pos = at + kRecordPrefixSize;
    for (size_t f = 0; f < FieldCount_; ++f) {
      if (size - pos < kLengthSize) return {TRecordShape::Cut, uint64_t{pos} + kLengthSize};
      const uint32_t length = Length(bytes + pos);
      if (length > Longest_) return {TRecordShape::BadLength, pos};
      pos += kLengthSize;
      if (length > size - pos) return {TRecordShape::Cut, uint64_t{pos} + length};
      const size_t text = pos;
      pos += length;
      if (stop(text, pos)) break;
    }
    return {TRecordShape::Whole, pos};
  }

  size_t FieldCount_;
  bool LowFirst_;
  uint64_t Longest_;
};

// The value whose length is at `p`, which a walk found whole, moving `p` past
// it: its text up to the first zero byte. `readableEnd` ends what may be
// looked at, which may lie beyond the record.
inline std::string_view NextValue(const char*& p, bool lowFirst, const char* readableEnd) {
  const uint32_t length = LengthAt(p, lowFirst);
  const char* text = p + kLengthSize;
  p = text + length;
  return TQrl2Reader::TextUpToZero(text, length, static_cast<size_t>(readableEnd - text));
}

// Which fields of the file the table keeps: AddField refuses a name that is
// empty or already present, and that field's values are dropped, so that the
// values of later fields keep their columns.
class TKeptFields {
 public:
  void Add(bool kept) {
    Keeps_.push_back(kept);
    if (kept) ++Kept_;
  }
  size_t FileFields() const { return Keeps_.size(); }
  int32_t Kept() const { return Kept_; }
  bool AllKept() const { return static_cast<size_t>(Kept_) == Keeps_.size(); }
  bool Keeps(size_t fileField) const { return Keeps_[fileField]; }

 private:
  std::vector<bool> Keeps_;
  int32_t Kept_ = 0;
};

// Gives `add(count, next)`, a record's AddEach or the table's AddRecordOf,
// the kept values of the whole record that starts at `p`, and moves `p` past
// it.
template <class TAdd>
inline void AddValuesOf(const char*& p, const TKeptFields& kept, bool lowFirst,
                        const char* readableEnd, TAdd&& add) {
  p += kRecordPrefixSize;
  if (kept.AllKept()) {
    // As nearly always: each value goes into the record as it is read.
    add(kept.Kept(),
        [&p, lowFirst, readableEnd](int32_t) { return NextValue(p, lowFirst, readableEnd); });
    return;
  }
  size_t field = 0;
  add(kept.Kept(), [&](int32_t) {
    for (;;) {
      const std::string_view value = NextValue(p, lowFirst, readableEnd);
      if (kept.Keeps(field++)) return value;
    }
  });
  for (; field < kept.FileFields(); ++field) NextValue(p, lowFirst, readableEnd);
}

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LOAD_RECORD_WALK_H_
