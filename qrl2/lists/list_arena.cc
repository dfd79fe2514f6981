#include "qrl2/lists/list_arena.h"

#include <algorithm>

namespace qrl2 {
namespace {
constexpr uint64_t kReferences = uint64_t{1} << 32;
}  // namespace

void TKListArena::AddNodeChunk() {
  // After the last reference, NextNode_ has wrapped round to 0 again.
  if (NodeChunks_.size() == kReferences / kNodeChunk) throw std::bad_alloc();
  NodeChunks_.reserve(NodeChunks_.size() + 1);
  void* chunk = Memory_.Allocate(sizeof(TKListNode) * kNodeChunk, alignof(TKListNode));
  NodeChunks_.push_back(static_cast<TKListNode*>(chunk));
  if (NextNode_ == 0) NextNode_ = 1;  // Reference 0 is none.
}

uint32_t TKListArena::NewBytesElsewhere(size_t size, size_t align) {
  // The first chunk starts after reference 0, at the largest alignment.
  const uint64_t lead = ByteChunks_.empty() ? 8 : 0;
  const bool ownPlace = size > kOwnPlace;
  const uint64_t entries = ownPlace ? (lead + size + kByteChunk - 1) / kByteChunk : 1;
  const uint64_t base = uint64_t{ByteChunks_.size()} * kByteChunk;
  if (size > kReferences || entries > (kReferences - base) / kByteChunk) throw std::bad_alloc();
  ByteChunks_.reserve(ByteChunks_.size() + entries);
  auto* memory = static_cast<unsigned char*>(
      Memory_.Allocate(ownPlace ? lead + size : kByteChunk, std::max<size_t>(align, 8)));
  for (uint64_t i = 0; i < entries; ++i) ByteChunks_.push_back(memory + i * kByteChunk);
  // A place of its own leaves the current chunk's free part to later pieces.
  if (!ownPlace) {
    NextByte_ = base + lead + size;
    ByteEnd_ = base + kByteChunk;
  }
  return static_cast<uint32_t>(base + lead);
}

void TKListArena::Reset() {
  Memory_.Reset();
  NodeChunks_.clear();
  NextNode_ = 0;
  ByteChunks_.clear();
  NextByte_ = 1;
  ByteEnd_ = 0;
}

}  // namespace qrl2
