// The catalog's record bytes, held once, which a loaded table's values are
// read from in place: a loaded record is the place of its first value, not
// a copy of its values (see TKList::Refer).
//
// The bytes are read into memory, not mapped: a mapped file that another
// program cuts or rewrites while it is converted changes the table under
// the writers, or ends the process at the first read past the cut, where a
// read gives the bytes as they were when read, or a clear end of the input.
//
// They are held in blocks, each followed by kSlack readable bytes so that a
// value's zero byte may be looked for sixteen bytes at a time. Records are
// reached through pieces, each a place in a block of up to 4 GB that a
// record's 32-bit offset counts from, and no record straddles two: a
// loader that reads a piece's worth and finds its last record cut ends the
// piece at the last whole record and starts the next with the cut one's
// bytes. A 64-bit program reads a catalog's records in one block, the
// 32-bit one in blocks of 16 MB, so that no allocation needs a large free
// stretch of its address space. A rescue, which searches the bytes as a
// whole, reads them in one block on every host, and its records refer to
// that block through pieces of up to 4 GB each.
#ifndef CVT2CSV_QRL2_LISTS_HELD_BYTES_H_
#define CVT2CSV_QRL2_LISTS_HELD_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "util/coding.h"
#include "util/up_to_zero.h"

namespace qrl2 {

// A record's value is a 32-bit length, in the file's order, then that many
// bytes; the table keeps its text up to the first zero byte. Between two
// values a table keeps may lie values of fields it does not.
class THeldBytes {
 public:
  static constexpr size_t kSlack = 16;
  // A piece's offsets stay below this, with room for a length and its slack.
  static constexpr uint64_t kLongestPiece = uint64_t{0xFFFFFF00};

  // Lengths low byte first when `lowFirst`; `skipped[k]`, when given, is the
  // number of values not kept just before kept value k (from 0), and those
  // after the last kept one are never read.
  THeldBytes(bool lowFirst, std::vector<uint32_t> skipped)
      : LowFirst_(lowFirst), Skipped_(std::move(skipped)) {}
  THeldBytes(const THeldBytes&) = delete;
  THeldBytes& operator=(const THeldBytes&) = delete;

  // A block of `size` bytes, not set, followed by kSlack zeros; lives as
  // long as this object. Throws std::bad_alloc.
  char* AddBlock(size_t size) {
    if (size > SIZE_MAX - kSlack) throw std::bad_alloc();
    Blocks_.reserve(Blocks_.size() + 1);
    Blocks_.push_back(std::unique_ptr<char[]>(new char[size + kSlack]));
    char* block = Blocks_.back().get();
    std::memset(block + size, 0, kSlack);
    return block;
  }
  // A piece that starts at `base`, in a block; its index.
  uint32_t AddPiece(const char* base) {
    if (Pieces_.size() >= kMostPieces) throw std::bad_alloc();
    Pieces_.push_back(base);
    return static_cast<uint32_t>(Pieces_.size() - 1);
  }
  const char* Piece(uint32_t index) const { return Pieces_[index]; }
  static constexpr size_t kMostPieces = size_t{1} << 31;

  // The offset of the first kept value of the record whose values start at
  // `at` in `piece`, its prefix passed.
  uint32_t FirstValue(const char* piece, uint32_t at) const {
    return Skip(piece, at, Skipped_.empty() ? 0 : Skipped_[0]);
  }
  // The offset of kept value `pos` + 1 (from 1), given that of `pos` at `at`.
  uint32_t NextValue(const char* piece, uint32_t at, int32_t pos) const {
    return Skip(piece, at, 1 + (Skipped_.empty() ? 0 : Skipped_[static_cast<size_t>(pos)]));
  }
  // The text of the value whose length is at `at`.
  std::string_view Text(const char* piece, uint32_t at) const {
    const char* p = piece + at;
    const uint32_t length = Length(p);
    return util::TextUpToZero(p + 4, length, size_t{length} + kSlack);
  }
  // A walk over a record's kept values from the one whose length is at
  // `at`, each read once, in order: what a writer takes, one value after
  // another, without working out where each lies from scratch.
  class TWalk {
   public:
    TWalk() = default;
    // The next value's text; as many calls as the record has kept values.
    std::string_view Next() {
      if (Skipped_ != nullptr && Pos_ > 0) {
        for (uint32_t n = Skipped_[Pos_]; n > 0; --n) P_ += 4 + Length(P_);
      }
      ++Pos_;
      const uint32_t length = Length(P_);
      const char* text = P_ + 4;
      P_ = text + length;
      return util::TextUpToZero(text, length, size_t{length} + kSlack);
    }

   private:
    friend class THeldBytes;
    TWalk(const char* p, const uint32_t* skipped, bool lowFirst)
        : P_(p), Skipped_(skipped), LowFirst_(lowFirst) {}
    uint32_t Length(const char* p) const {
      return LowFirst_ ? util::DecodeFixed32LE(Bytes(p)) : util::DecodeFixed32BE(Bytes(p));
    }

    const char* P_ = nullptr;
    const uint32_t* Skipped_ = nullptr;  // None when every value is kept.
    uint32_t Pos_ = 0;
    bool LowFirst_ = true;
  };
  TWalk Walk(const char* piece, uint32_t at) const {
    return TWalk(piece + at, Skipped_.empty() ? nullptr : Skipped_.data(), LowFirst_);
  }

 private:
  static const unsigned char* Bytes(const char* p) {
    return reinterpret_cast<const unsigned char*>(p);
  }
  uint32_t Length(const char* p) const {
    return LowFirst_ ? util::DecodeFixed32LE(Bytes(p)) : util::DecodeFixed32BE(Bytes(p));
  }
  uint32_t Skip(const char* piece, uint32_t at, uint32_t values) const {
    for (; values > 0; --values) at += 4 + Length(piece + at);
    return at;
  }

  bool LowFirst_;
  std::vector<uint32_t> Skipped_;  // Empty when every value is kept.
  std::vector<std::unique_ptr<char[]>> Blocks_;
  std::vector<const char*> Pieces_;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LISTS_HELD_BYTES_H_
