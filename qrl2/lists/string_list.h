// A list of strings that owns copies of them, indexed from 0.
#ifndef CVT2CSV_QRL2_LISTS_STRING_LIST_H_
#define CVT2CSV_QRL2_LISTS_STRING_LIST_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "qrl2/lists/list.h"

namespace qrl2 {

class TKStringList {
 public:
  // With a shared arena the strings live there, and its owner reclaims them.
  explicit TKStringList(TKListArena* sharedArena = nullptr) : List_(sharedArena) {}
  ~TKStringList() { List_.Clear(); }
  TKStringList(const TKStringList&) = delete;
  TKStringList& operator=(const TKStringList&) = delete;

  int32_t Count() const { return List_.Count(); }
  // Empty when out of range.
  std::string Get(int32_t index) const { return List_.GetString(Position(index)); }
  // Like Get, without a copy; valid until the list changes.
  std::string_view View(int32_t index) const { return List_.ViewString(Position(index)); }
  // Like View, without moving the list's cursor: a read that threads may
  // share, walking from the nearer end.
  std::string_view Peek(int32_t index) const { return List_.PeekString(Position(index)); }
  // Calls `visit` with each string in index order; reads without moving the
  // list's cursor. Always inlined, as TKList::ForEachString is.
  template <class TVisit>
  __attribute__((always_inline)) void ForEach(TVisit&& visit) const {
    List_.ForEachString(visit);
  }
  // Does nothing when out of range.
  void Put(int32_t index, std::string_view value) { List_.SetString(Position(index), value); }
  void Add(std::string_view value) { List_.AddString(value); }
  // Appends `count` strings, the i-th the result of `next(i)` (see TKList::AddStrings).
  template <class TNext>
  void AddEach(int32_t count, TNext&& next) {
    List_.AddStrings(count, next);
  }
  // Index of the first equal string, -1 when none is equal.
  int32_t IndexOf(std::string_view value) const { return List_.IndexOfString(value) - 1; }
  void Clear() { List_.Clear(); }
  // Makes this list, empty, read its `count` values in place from its
  // arena's held bytes (see TKList::Refer), until its first change.
  void Refer(uint32_t piece, uint32_t at, int32_t count) { List_.Refer(piece, at, count); }

 private:
  // Position 0 stands for every index out of range.
  int32_t Position(int32_t index) const { return index < 0 || index >= Count() ? 0 : index + 1; }

  TKList List_;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LISTS_STRING_LIST_H_
