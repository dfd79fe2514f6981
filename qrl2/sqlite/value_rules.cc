/*
 * Turns catalog names into SQL identifiers and words the note for a FLOAT field kept as text.
 * Column and table names are compared in folded form but returned in their own case. They come
 * back unquoted, so Quoted still has to be applied before they go into SQL.
 */
#include "qrl2/sqlite/value_rules.h"

#include <unordered_set>

#include "util/shown_text.h"

namespace qrl2::sqlite {
namespace {

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    // Bytes outside A to Z stay as they are, since SQLite ignores case for ASCII letters only.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace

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
    // The insert both tests and reserves the folded name. Each try starts again from base, giving
    // "a_2" then "a_3", not "a_2_3"; a second empty name becomes "Field_2".
    for (int n = 2; !taken.insert(Folded(column)).second; ++n) {
      column = base + "_" + std::to_string(n);
    }
    columns.push_back(column);
  }
  return columns;
}

std::string TableName(std::string_view name) {
  if (name.empty()) return "Table";
  // Both comparisons use the folded name, so kFieldsTable must stay in lower case to match.
  if (Folded(name.substr(0, 7)) == "sqlite_" || Folded(name) == kFieldsTable) {
    return "_" + std::string(name);
  }
  return std::string(name);
}

std::string TextFieldNote(std::string_view name, const TNumberColumn& column,
                          platform::TCharset* charset) {
  auto record = [charset](int32_t number, const std::string& value) {
    return "record " + std::to_string(number) + " holds \"" + util::ShownText(value, charset) +
           "\"";
  };
  std::string note = "Field " + util::ShownText(name, charset) + " is text: ";
  switch (column.Why()) {
    // An empty result, without the prefix, means there is nothing to note.
    case TNumberColumn::TWhy::None:
      return {};
    case TNumberColumn::TWhy::NotANumber:
      return note + record(column.Record(), column.Value()) + ".";
    case TNumberColumn::TWhy::TooManyDigits:
      return note + record(column.Record(), column.Value()) + ", more digits than a number keeps.";
    case TNumberColumn::TWhy::MixedMarks:
      return note + record(column.MarkRecord(), column.MarkValue()) + " and " +
             record(column.Record(), column.Value()) + ", two decimal marks.";
  }
  return {};
}

}  // namespace qrl2::sqlite
