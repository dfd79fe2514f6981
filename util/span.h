// A view of an array's elements, for a range-for over a table.
#ifndef CVT2CSV_UTIL_SPAN_H_
#define CVT2CSV_UTIL_SPAN_H_

namespace util {

template <class T>
struct TSpan {
  const T* Begin;
  const T* End;
  const T* begin() const { return Begin; }
  const T* end() const { return End; }
};

}  // namespace util

#endif  // CVT2CSV_UTIL_SPAN_H_
