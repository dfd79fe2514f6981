#include "qrl2/csv/escaper.h"

#include <cstdint>

namespace qrl2 {
namespace {

// Only a one-byte separator is marked; CR, marked anyway, stands in for one that is not.
unsigned char MarkOf(std::string_view separator) {
  return static_cast<unsigned char>(separator.size() == 1 ? separator[0] : '\r');
}

}  // namespace

TQrl2ParseCSV::TMarks::TMarks(std::string_view separator, std::string_view outputSeparator) {
  for (unsigned char c :
       {static_cast<unsigned char>('\r'), static_cast<unsigned char>('\n'),
        static_cast<unsigned char>('\\'), MarkOf(separator), MarkOf(outputSeparator)}) {
    Set_.Add(c);
  }
}

std::string TQrl2ParseCSV::EscapeValue(std::string_view value,
                                       std::string_view outputSeparator) const {
  std::string escaped(MaxEscapedSize(value.size()), '\0');
  const char* end = EscapeTo(value, escaped.data(), TMarks(Separator, outputSeparator));
  escaped.resize(static_cast<size_t>(end - escaped.data()));
  return escaped;
}

char* TQrl2ParseCSV::EscapeTo(std::string_view value, char* out, const TMarks& marks) {
  const char* const begin = value.data();
  const char* const end = begin + value.size();
  const char* p = begin;
  auto mark = [&](const char* at) {
    const char c = *at;
    if (c == '\n' && at != begin && at[-1] == '\r')
      return;  // A CR LF pair gives one mark, its CR's.
    *out++ = '\\';
    *out++ = c == '\r' || c == '\n' ? 'n' : c;
  };
  // Sixteen bytes copied at a time, room for them being there: the output
  // has twice the bytes left of the value.
  while (end - p >= 16) {
    const uint32_t marked = marks.Set().Copy16(p, out);
    if (marked == 0) {
      p += 16;
      out += 16;
      continue;
    }
    const auto before = static_cast<size_t>(__builtin_ctz(marked));
    out += before;
    p += before;
    mark(p++);
  }
  const auto rest = static_cast<size_t>(end - p);
  if (marks.Set().CopyShortIfClear(p, rest, out)) return out + rest;
  // The few bytes left hold a mark.
  for (; p != end; ++p) {
    if (marks.Has(static_cast<unsigned char>(*p))) {
      mark(p);
    } else {
      *out++ = *p;
    }
  }
  return out;
}

}  // namespace qrl2
