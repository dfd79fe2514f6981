// Where lists keep their nodes and string cells, each reached by a 32-bit
// reference rather than an address: a node is 12 bytes on every host, and a
// table of ten million values costs less memory to make and to zero.
//
// Reference 0 is never handed out, so it can stand for "none". An arena
// holds at most 4 GB of text and record objects less the references from
// kByteReferences up, and 1.4 G nodes, whose references stay below 2^31;
// beyond that, std::bad_alloc.
#ifndef CVT2CSV_QRL2_LISTS_LIST_ARENA_H_
#define CVT2CSV_QRL2_LISTS_LIST_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "util/arena.h"

namespace qrl2 {

class THeldBytes;

struct TKListNode {
  uint32_t Data;  // An item reference, or a string cell word in a list of strings.
  uint32_t Prev;  // 0: the anchor.
  uint32_t Next;  // 0: none.
};

class TKListArena {
 public:
  // An arena either serves the lists of an owner that reclaims it, or is the
  // arena of one list alone, which clears and destroys it with itself.
  enum class TOwner { Lender, OneList };
  explicit TKListArena(TOwner owner = TOwner::Lender) : OneListsOwn_(owner == TOwner::OneList) {}
  bool IsOneListsOwn() const { return OneListsOwn_; }
  // The bytes that lists of this arena may read their values from in place
  // (see TKList::Refer), which outlive them; none by default.
  const THeldBytes* Held() const { return Held_; }
  void SetHeld(const THeldBytes* held) { Held_ = held; }
  TKListArena(const TKListArena&) = delete;
  TKListArena& operator=(const TKListArena&) = delete;

  // Finds nodes and bytes by their references, for a walk that adds none:
  // valid until the arena next grows. A copy held in a walk's locals keeps
  // the chunk tables' addresses in registers, where the arena's own would be
  // read again after every byte the walk writes.
  class TView {
   public:
    TKListNode& Node(uint32_t ref) const {
      return NodeChunks_[ref >> kNodeSlotBits][ref & (kNodeSlots - 1)];
    }
    unsigned char* Bytes(uint32_t ref) const {
      return ByteChunks_[ref >> kByteChunkBits] + (ref & (kByteChunk - 1));
    }
    // The node of reference `next`, given `node`, that of `ref`. Nodes made
    // one after another are one reference apart within a chunk, and no chunk
    // hands out its last slot, so ref + 1, when it is a node's at all, is the
    // slot after `node`: a walk steps there without waiting for the link and
    // the chunk table, once the comparison is predicted.
    const TKListNode* Following(const TKListNode* node, uint32_t ref, uint32_t next) const {
      return next == ref + 1 ? node + 1 : &Node(next);
    }

   private:
    friend class TKListArena;
    TView(TKListNode* const* nodeChunks, unsigned char* const* byteChunks)
        : NodeChunks_(nodeChunks), ByteChunks_(byteChunks) {}
    TKListNode* const* NodeChunks_;
    unsigned char* const* ByteChunks_;
  };
  TView View() const { return TView(NodeChunks_.data(), ByteChunks_.data()); }

  // Nodes stay where they are until Reset: a reference into one stays valid.
  TKListNode& Node(uint32_t ref) const { return View().Node(ref); }
  // A fresh node, its fields not set.
  uint32_t NewNode() {
    if ((NextNode_ & (kNodeSlots - 1)) == kNodeChunk) AddNodeChunk();
    return NextNode_++;
  }
  // `count` nodes whose references follow each other in one chunk, so that
  // one pointer reaches them all; 0 when the chunk has fewer left.
  uint32_t NewNodeRun(uint32_t count) {
    if ((NextNode_ & (kNodeSlots - 1)) == kNodeChunk) AddNodeChunk();
    if (count > kNodeChunk - (NextNode_ & (kNodeSlots - 1))) return 0;
    const uint32_t first = NextNode_;
    NextNode_ += count;
    return first;
  }

  unsigned char* Bytes(uint32_t ref) const { return View().Bytes(ref); }
  // `size` contiguous bytes aligned to `align` (a power of two, at most 8).
  uint32_t NewBytes(size_t size, size_t align) { return Take(Text_, size, align); }

  // The free bytes of the current text chunk, for a caller that writes many
  // unaligned pieces in a row: held in its locals, they take no lookup and
  // no write to the arena for each piece. Taking Ref..Ref+n is the same as
  // NewBytes(n, 1) while n fits.
  struct TTextRoom {
    uint32_t Ref;
    uint32_t End;
    unsigned char* Bytes;  // At Ref; null when the room is empty.
    size_t Size() const { return End - Ref; }
    // Takes `size` bytes, no more than Size(), and returns their reference.
    uint32_t Take(size_t size) {
      const uint32_t ref = Ref;
      Ref += static_cast<uint32_t>(size);
      Bytes += size;
      return ref;
    }
  };
  TTextRoom TextRoom() const {
    if (Text_.Next >= Text_.End) return TTextRoom{Text_.Next, Text_.Next, nullptr};
    return TTextRoom{Text_.Next, Text_.End, Bytes(Text_.Next)};
  }
  // Takes what `room`, a TextRoom() of this arena changed by no other call
  // since, took out of it.
  void UseText(const TTextRoom& room) { Text_.Next = room.Ref; }
  // A T made in the arena, never destroyed: Reset takes its memory back.
  // Objects have their own chunks, so that text needs no padding for them.
  template <class T, class... TArgs>
  uint32_t New(TArgs&&... args) {
    static_assert(alignof(T) <= 8, "chunks are 8-aligned");
    const uint32_t ref = Take(Objects_, sizeof(T), alignof(T));
    new (Bytes(ref)) T(std::forward<TArgs>(args)...);
    return ref;
  }
  template <class T>
  T* At(uint32_t ref) const {
    return std::launder(reinterpret_cast<T*>(Bytes(ref)));
  }

  // Takes back every node and byte.
  void Reset();

  // Every chunk takes 64 KB of the memory arena, so that its blocks hold a
  // whole number of them. A node chunk's kNodeChunk nodes (12 bytes each)
  // have references that step through kNodeSlots, a power of two, the rest
  // unused: finding a node takes a shift and a mask, not a division.
  static constexpr uint32_t kNodeChunk = 5461;
  static constexpr unsigned kNodeSlotBits = 13;
  static constexpr uint32_t kNodeSlots = uint32_t{1} << kNodeSlotBits;
  static_assert(kNodeChunk < kNodeSlots, "a chunk's last slot stays free (see Following)");
  static constexpr unsigned kByteChunkBits = 16;
  static constexpr uint32_t kByteChunk = uint32_t{1} << kByteChunkBits;
  // A piece of more than this gets a place of its own, so that a long memo
  // does not end the current chunk early.
  static constexpr size_t kOwnPlace = kByteChunk / 4;
  // Byte references stay below this, leaving the words above it to string
  // cells, which keep short texts there (see string_cell.h).
  static constexpr uint32_t kByteReferences = 0xFC000000;
  // Node references stay below this, so that a list can tell its own nodes
  // from held values by its top bit.
  static constexpr uint32_t kNodeReferences = uint32_t{1} << 31;

 private:
  // The free part of the current chunk of one kind of piece, as references;
  // none at first. Both stay at most kByteReferences, so that aligning Next
  // cannot wrap: 32-bit sums, which a 32-bit processor makes in one step.
  struct TStream {
    uint32_t Next = 1;
    uint32_t End = 0;
  };

  uint32_t Take(TStream& stream, size_t size, size_t align) {
    const uint32_t start =
        (stream.Next + static_cast<uint32_t>(align) - 1) & ~static_cast<uint32_t>(align - 1);
    if (start <= stream.End && size <= stream.End - start) {
      stream.Next = start + static_cast<uint32_t>(size);
      return start;
    }
    return TakeElsewhere(stream, size);
  }
  void AddNodeChunk();
  uint32_t TakeElsewhere(TStream& stream, size_t size);

  const bool OneListsOwn_;
  const THeldBytes* Held_ = nullptr;
  util::TArena Memory_;
  std::vector<TKListNode*> NodeChunks_;
  uint32_t NextNode_ = kNodeChunk;  // As if a chunk before the first were full.
  // Entry i maps the byte references i * kByteChunk onwards.
  std::vector<unsigned char*> ByteChunks_;
  TStream Text_;
  TStream Objects_;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LISTS_LIST_ARENA_H_
