/*
 * Grows the arena when the inline calls find too little room in the current chunk. A reference
 * encodes its chunk's index in a table, so entries keep their places until Reset; text and objects
 * share one byte table.
 */
#include "qrl2/lists/list_arena.h"

#include <algorithm>
#include <cstdint>

namespace qrl2 {
namespace {
constexpr uint64_t kByteLimit = TKListArena::kByteReferences;
}  // namespace

void TKListArena::AddNodeChunk() {
  const size_t index = NodeChunks_.size();
  if (index == kNodeReferences / kNodeSlots) throw std::bad_alloc();
  // Reserved first, so that push_back cannot throw once the chunk's memory is taken.
  NodeChunks_.reserve(index + 1);
  void* chunk = Memory_.Allocate(sizeof(TKListNode) * kNodeChunk, alignof(TKListNode));
  NodeChunks_.push_back(static_cast<TKListNode*>(chunk));
  // Reference 0 is none.
  NextNode_ = index == 0 ? 1 : static_cast<uint32_t>(index << kNodeSlotBits);
}

uint32_t TKListArena::TakeElsewhere(TStream& stream, size_t size) {
  // The first chunk starts after reference 0, at the largest alignment.
  const size_t lead = ByteChunks_.empty() ? 8 : 0;
  if (size > kByteLimit - lead || size > SIZE_MAX - lead) throw std::bad_alloc();
  const bool ownPlace = size > kOwnPlace;
  // Rounds up to whole table entries: 100000 bytes with no lead take 2, and the references past
  // the last byte go unused.
  const size_t entries =
      ownPlace ? static_cast<size_t>((lead + uint64_t{size} + kByteChunk - 1) / kByteChunk) : 1;
  const uint64_t base = uint64_t{ByteChunks_.size()} * kByteChunk;
  if (entries > (kByteLimit - base) / kByteChunk) throw std::bad_alloc();
  ByteChunks_.reserve(ByteChunks_.size() + entries);
  auto* memory =
      static_cast<unsigned char*>(Memory_.Allocate(ownPlace ? lead + size : kByteChunk, 8));
  for (size_t i = 0; i < entries; ++i) ByteChunks_.push_back(memory + i * kByteChunk);
  // A place of its own leaves the current chunk's free part to later pieces.
  if (!ownPlace) {
    stream.Next = static_cast<uint32_t>(base + lead + size);
    stream.End = static_cast<uint32_t>(base + kByteChunk);
  }
  return static_cast<uint32_t>(base + lead);
}

void TKListArena::Reset() {
  Memory_.Reset();
  NodeChunks_.clear();
  // Makes the next NewNode add a chunk, which at index 0 starts the references at 1 again.
  NextNode_ = kNodeChunk;
  ByteChunks_.clear();
  Text_ = TStream();
  Objects_ = TStream();
}

}  // namespace qrl2
