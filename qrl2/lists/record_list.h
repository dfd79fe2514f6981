// A list of records, indexed from 0. It holds references only: the records
// live in the list arena it is given, whose owner reclaims them.
#ifndef CVT2CSV_QRL2_LISTS_RECORD_LIST_H_
#define CVT2CSV_QRL2_LISTS_RECORD_LIST_H_

#include <cstdint>

#include "qrl2/lists/list.h"
#include "qrl2/lists/string_list.h"

namespace qrl2 {

class TKBaseList {
 public:
  // The list's nodes live in `arena` too.
  explicit TKBaseList(TKListArena& arena) : List_(&arena) {}
  TKBaseList(const TKBaseList&) = delete;
  TKBaseList& operator=(const TKBaseList&) = delete;

  int32_t Count() const { return List_.Count(); }
  // None when out of range.
  TKStringList* Get(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return List_.Arena().At<TKStringList>(List_.GetItem(index + 1));
  }
  // `record` is the arena reference of a record made there.
  void Add(TKItem record) { List_.Append(record); }
  // Adds `count` records, the i-th the reference that `next(i)` gives, in one pass.
  template <class TNext>
  void AddEach(int32_t count, TNext&& next) {
    List_.AddItems(count, next);
  }
  void Clear() { List_.Clear(); }

 private:
  TKList List_;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LISTS_RECORD_LIST_H_
