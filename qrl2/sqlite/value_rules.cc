/*
 * Decides which texts can be stored as numbers and still come back from SQLite unchanged, and
 * makes names usable in its statements. StoredAs falls back to text whenever the number would show
 * differently. ColumnNames and TableName compare names through Folded, as SQLite ignores ASCII
 * case in them.
 */
#include "qrl2/sqlite/value_rules.h"

#include <charconv>
#include <unordered_set>

namespace qrl2::sqlite {
namespace {

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Changes only A to Z, so the bytes of UTF-8 characters beyond ASCII stay as they are.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace

TStored StoredAs(std::string_view text, int64_t& integer, double& real) {
  // Only one minus is dropped, so "--5", "+5" and the empty text fail the digit check below.
  const std::string_view unsigned_ = text.substr(!text.empty() && text[0] == '-' ? 1 : 0);
  const size_t point = unsigned_.find('.');
  const std::string_view whole = unsigned_.substr(0, point);
  // No leading zero but a lone one.
  if (!IsDigits(whole) || (whole.size() > 1 && whole[0] == '0')) return TStored::Text;
  if (point == std::string_view::npos) {
    // As an integer this would come back as "0".
    if (text == "-0") return TStored::Text;
    const auto end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data(), end, integer);
    // An integer beyond 64 bits, such as 9223372036854775808, fails to parse and stays text.
    return parsed.ec == std::errc() && parsed.ptr == end ? TStored::Integer : TStored::Text;
  }
  const std::string_view fraction = unsigned_.substr(point + 1);
  if (!IsDigits(fraction)) return TStored::Text;
  // SQLite shows a real with at most 15 significant digits, an integral one
  // with ".0", and no other trailing zero.
  if (fraction.back() == '0' && fraction != "0") return TStored::Text;
  const size_t leadingZeros = whole == "0" ? fraction.find_first_not_of('0') : 0;
  if (leadingZeros == std::string_view::npos) return TStored::Text;  // Zero, "-0.0" among them.
  // Zeros before the first nonzero digit do not count: "0.00125" has 3 significant digits, as has
  // "12.5". For "100.0" only the whole part counts, again 3.
  const size_t significant = whole == "0"      ? fraction.size() - leadingZeros
                             : fraction == "0" ? whole.size()
                                               : whole.size() + fraction.size();
  if (significant > 15) return TStored::Text;
  // Below 0.0001 or from 10^15 on it shows with an exponent.
  if (whole == "0" && leadingZeros > 3) return TStored::Text;
  if (whole.size() > 15) return TStored::Text;
  const auto end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), end, real);
  return parsed.ec == std::errc() && parsed.ptr == end ? TStored::Real : TStored::Text;
}

// A quote inside the name is doubled, so it cannot end the identifier early: a"b becomes "a""b".
std::string Quoted(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

std::vector<std::string> ColumnNames(const std::vector<std::string>& names) {
  std::vector<std::string> columns;
  std::unordered_set<std::string> taken;
  for (const std::string& name : names) {
    const std::string base = name.empty() ? "Field" : name;
    std::string column = name.empty() ? base + "_1" : base;
    // Each candidate is tried against all names given so far: "a", "A", "a_2" become "a", "A_2",
    // "a_2_2". Two empty names become "Field_1" and "Field_2".
    for (int n = 2; !taken.insert(Folded(column)).second; ++n) {
      column = base + "_" + std::to_string(n);
    }
    columns.push_back(column);
  }
  return columns;
}

std::string TableName(std::string_view name) {
  if (name.empty()) return "Table";
  // SQLite reserves table names with this prefix in either case, so "SQLite_x" becomes
  // "_SQLite_x".
  if (Folded(name.substr(0, 7)) == "sqlite_") return "_" + std::string(name);
  return std::string(name);
}

}  // namespace qrl2::sqlite
