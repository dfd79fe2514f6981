#include "qrl2/csv/escaper.h"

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

}  // namespace qrl2
