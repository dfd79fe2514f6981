/*
 * Escapes values by a table of marked bytes kept in the object and brought up to date at the start
 * of Escape and EscapeTo. Escape hands a value without marks straight back and has EscapeTo write
 * the others into the caller's scratch string. EscapeTo copies clean words whole, then goes byte
 * by byte from the first word that holds a mark.
 */
#include "qrl2/csv/qrl2parsecsv.h"

#include <algorithm>

namespace qrl2 {

std::string TQrl2ParseCSV::EscapeValue(std::string_view value) const {
  std::string scratch;
  return std::string(Escape(value, scratch));
}

bool TQrl2ParseCSV::HasMarkedByte(std::string_view value) const {
  for (char c : value) {
    if (Marked_[static_cast<unsigned char>(c)]) return true;
  }
  return false;
}

void TQrl2ParseCSV::RebuildMarked() const {
  const char separator = MarkOf(Separator);
  const char output = MarkOf(OutputSeparator);
  MarkedValid_ = true;
  MarkedFor_[0] = separator;
  MarkedFor_[1] = output;
  // Cleared first, or bytes of the earlier separators would stay marked.
  Marked_.fill(false);
  MarkedList_ = {'\r', '\n', '\\', static_cast<unsigned char>(separator),
                 static_cast<unsigned char>(output)};
  for (unsigned char c : MarkedList_) Marked_[c] = true;
}

// The result views either `value` or `scratch`, so it is good only while both live unchanged.
std::string_view TQrl2ParseCSV::Escape(std::string_view value, std::string& scratch) const {
  UpdateMarked();
  if (!HasMarkedByte(value)) return value;
  scratch.resize(MaxEscapedSize(value.size()));
  scratch.resize(static_cast<size_t>(EscapeTo(value, scratch.data()) - scratch.data()));
  return scratch;
}

char* TQrl2ParseCSV::EscapeTo(std::string_view value, char* out) const {
  UpdateMarked();
  const char* const begin = value.data();
  const char* const end = begin + value.size();
  const char* p = begin;
  // Words without a marked byte, most of them, are copied whole.
  while (p != end) {
    const size_t size = std::min<size_t>(static_cast<size_t>(end - p), 8);
    const uint64_t word = util::DecodeShortLE(reinterpret_cast<const unsigned char*>(p), size);
    if (WordHasMarkedByte(word)) break;
    // A short last word still writes 8 bytes, while `out` moves by `size` alone; the 8 spare bytes
    // in MaxEscapedSize take the excess.
    util::EncodeFixed64LE(reinterpret_cast<unsigned char*>(out), word);
    out += size;
    p += size;
  }
  for (; p != end; ++p) {
    const char c = *p;
    if (!Marked_[static_cast<unsigned char>(c)]) {
      *out++ = c;
    } else if (c == '\n' && p != begin && p[-1] == '\r') {
      // A CR LF pair gives one mark, its CR's.
    } else {
      *out++ = '\\';
      *out++ = c == '\r' || c == '\n' ? 'n' : c;
    }
  }
  return out;
}

}  // namespace qrl2
