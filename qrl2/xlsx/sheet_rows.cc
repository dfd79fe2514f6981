/*
 * Turns runs of records into worksheet rows in two passes that judge each value alike. Without
 * styles a run is scanned: widths, formats, extent, shared texts and a bound on the XML's size
 * gather in Scan, and scans of different runs are joined by Merge. With styles the run is written
 * as row elements into Text. Both passes go through CellOf, which leaves a text cell's content in
 * Utf8_ as it is shown and in Cell_ as it is stored; the next text overwrites both.
 */
#include "qrl2/xlsx/sheet_rows.h"

#include <algorithm>
#include <charconv>

#include "qrl2/lists/string_list.h"
#include "qrl2/value_place.h"
#include "qrl2/xlsx/cell_rules.h"
#include "qrl2/xlsx/xml_text.h"
#include "util/shown_text.h"
#include "util/thousands.h"

namespace qrl2::xlsx {
namespace {

// Bytes of a cell's XML beside its text, and of a row's beside its cells.
constexpr uint64_t kCellTags = 96;
constexpr uint64_t kRowTags = 64;
// The most bytes one byte of text takes in the XML: a control character
// becomes "_xHHHH_" (AppendCellXml).
constexpr uint64_t kMostPerByte = 7;

// The number's own digits without leading zeros in its whole part or
// trailing zeros in its fraction: the same number, as a workbook reads it.
// `text` is one that NumberFormatFor takes.
void AppendNumber(std::string_view text, std::string& out) {
  // "-007.50" becomes "-7.5" and "0.00" becomes "0": the whole part keeps its last digit, and the
  // point goes when no fraction is left. The text must not be empty, as its first character is
  // read unasked.
  if (text[0] == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  const size_t point = std::min(text.find('.'), text.size());
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point < text.size() ? text.substr(point + 1) : std::string_view();
  while (whole.size() > 1 && whole[0] == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  out += whole;
  if (!fraction.empty()) {
    out += '.';
    out += fraction;
  }
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Leaves the start tag open, as in <c r="B7" s="3", so that the caller can add a t attribute
// before closing it.
void AppendCellStart(std::string& out, const std::string& column, std::string_view row, int style) {
  out += "<c r=\"";
  out += column;
  out += row;
  out += "\" s=\"";
  char digits[16];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, style).ptr);
  out += '"';
}

}  // namespace

// Takes minima, maxima, sums and flags, so the order in which scans are merged does not change the
// result. The vectors grow first because the two scans may have been made for different numbers of
// fields.
void TRowsScan::Merge(const TRowsScan& other) {
  if (Widest.size() < other.Widest.size()) Widest.resize(other.Widest.size(), 0);
  for (size_t j = 0; j < other.Widest.size(); ++j) Widest[j] = std::max(Widest[j], other.Widest[j]);
  if (Needed.size() < other.Needed.size()) Needed.resize(other.Needed.size(), 0);
  for (size_t j = 0; j < other.Needed.size(); ++j) Needed[j] = std::max(Needed[j], other.Needed[j]);
  if (NumberLikeText.size() < other.NumberLikeText.size()) {
    NumberLikeText.resize(other.NumberLikeText.size(), false);
  }
  for (size_t j = 0; j < other.NumberLikeText.size(); ++j) {
    if (other.NumberLikeText[j]) NumberLikeText[j] = true;
  }
  for (const auto& [format, place] : other.FirstUse) {
    auto [it, added] = FirstUse.emplace(format, place);
    if (!added) it->second = std::min(it->second, place);
  }
  // SIZE_MAX marks a scan that held no cell; passing it to Hold would stretch LastRow to the end
  // of the range. Otherwise two opposite corners are enough to take in the other scan's whole
  // rectangle.
  if (other.FirstRow != SIZE_MAX) {
    Hold(other.FirstRow, other.FirstField);
    Hold(other.LastRow, other.LastField);
  }
  MostBytes += other.MostBytes;
  MergeFirstPlaces(Shared, other.Shared);
}

void TRowsScan::Hold(size_t row, size_t field) {
  FirstRow = std::min(FirstRow, row);
  LastRow = std::max(LastRow, row);
  FirstField = std::min(FirstField, field);
  LastField = std::max(LastField, field);
}

void TRowsScan::Use(const std::string& format, int32_t record, size_t field) {
  const uint64_t place = PlaceOf(record, field);
  auto [it, added] = FirstUse.emplace(format, place);
  if (!added && place < it->second) it->second = place;
}

std::string CellReference(size_t row, size_t column) {
  std::string letters;
  // Letters count from 1 with no zero digit, hence the n - 1 in both places. Column 25 gives "Z";
  // column 27 starts with n = 28, gives 'B', goes on with n = 1, gives 'A', and so reads "AB".
  for (size_t n = column + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters + std::to_string(row + 1);
}

TSheetRows::TSheetRows(const TKStringList& fieldNames, const std::vector<bool>& isFloat,
                       platform::TCharset& charset, size_t perSheet, size_t firstRow,
                       const TStyleIndexes* styles, const std::vector<bool>* commaNumbers,
                       const TSharing* sharing)
    : FieldNames_(fieldNames),
      IsFloat_(isFloat),
      CommaNumbers_(commaNumbers),
      Charset_(charset),
      PerSheet_(perSheet),
      FirstRow_(firstRow),
      Styles_(styles),
      Sharing_(sharing) {
  for (size_t j = 0; j < isFloat.size(); ++j) {
    // Row 0 is written as the single digit "1", so cutting one character leaves the column's
    // letters.
    const std::string reference = CellReference(0, j);
    Columns_.push_back(reference.substr(0, reference.size() - 1));
  }
  Scan.Widest.assign(isFloat.size(), 0);
  Scan.Needed.assign(isFloat.size(), 0);
  Scan.NumberLikeText.assign(isFloat.size(), false);
}

// Records[i] is record First + i, counted from 1. Text starts anew with each run, while Scan goes
// on gathering over the runs.
void TSheetRows::MakeRun() {
  Text.Clear();
  for (size_t i = 0; i < Records.size(); ++i) {
    const int32_t record = First + static_cast<int32_t>(i);
    if (Styles_ == nullptr) {
      ScanRow(*Records[i], record);
    } else {
      WriteRow(*Records[i], record);
    }
  }
}

std::string TSheetRows::Place(int32_t record, int32_t field) const {
  // Records count from 1, which leaves 0 for the header row and -1 for the table name, as
  // HeaderCells and TableTitle pass them.
  if (record < 0) return "Table name";
  return record == 0 ? FieldNamePlace(field)
                     : ValuePlace(record, util::ShownText(FieldNames_.Peek(field), &Charset_));
}

bool TSheetRows::TextOf(std::string_view value, int32_t record, int32_t field) {
  const std::string_view text =
      Charset_.ToUtf8OrThrow(value, Utf8_, [&] { return Place(record, field); });
  // The converted text may already lie in Utf8_; it is copied when it lies elsewhere, so that
  // Utf8_ holds the shown text either way. The escapes go into Cell_ alone, since widths, lines
  // and the length reported to the user are taken from Utf8_.
  if (text.data() != Utf8_.data()) Utf8_.assign(text.data(), text.size());
  if (Utf8_.find('\r') != std::string::npos) Utf8_ = WithWorkbookLineBreaks(Utf8_);
  if (Utf8_.find("_x") == std::string::npos) {
    Cell_ = Utf8_;
  } else {
    Cell_ = KeepLiteralEscapes(Utf8_);
  }
  return !Cell_.empty();
}

// Judges the text now in Cell_, so TextOf must have run last on this field's value. Both passes
// ask here, which is why a value that WriteRow looks up has been entered by ScanRow.
bool TSheetRows::Shares(size_t field) const {
  // A text with escapes stays in its cell, which every reader reads alike.
  return Sharing_ != nullptr && Sharing_->Fields[field] && !HasWorkbookEscapes(Cell_);
}

// Needs the Utf8_ that TextOf left for the same cell. The shown text is counted in UTF-16 units,
// where a character beyond U+FFFF counts as two; the written text, longer once escapes are added,
// is counted in code points. WriteRow does not check again, so records have to be scanned before
// they are written.
void TSheetRows::CheckLength(int32_t record, int32_t field, std::string_view written) const {
  const size_t shown = Utf16Length(Utf8_);
  if (shown > kMaxCellCharacters) {
    throw TWorksheetLimitError(Place(record, field) + ": " + util::Thousands(shown) +
                               " characters, more than a worksheet cell holds (" +
                               util::Thousands(kMaxCellCharacters) + ")");
  }
  if (written.size() != Utf8_.size() && CodePoints(written) > kMaxCellCharacters) {
    throw TWorksheetLimitError(Place(record, field) + ": " + util::Thousands(shown) +
                               " characters, which the workbook writer cannot hold in a cell"
                               " once its \"_x\" sequences are kept as text");
  }
}

void TSheetRows::AppendSharedString(std::string_view value, uint64_t place, std::string& out) {
  // A place holds the record above the low 16 bits and the field in them: 196610 is record 3,
  // field 2. They serve to name the cell in an error. The value must give some text, since front()
  // and back() of Cell_ are read next; shared values come from text cells, which are not empty.
  TextOf(value, static_cast<int32_t>(place >> 16), static_cast<int32_t>(place & 0xFFFF));
  out += IsXmlSpace(Cell_.front()) || IsXmlSpace(Cell_.back()) ? "<si><t xml:space=\"preserve\">"
                                                               : "<si><t>";
  AppendCellXml(Cell_, out);
  out += "</t></si>";
}

std::string TSheetRows::TableTitle(std::string_view name) {
  TextOf(name, -1, 0);
  return Cell_;
}

std::vector<std::string> TSheetRows::HeaderCells() {
  std::vector<std::string> cells;
  for (int32_t j = 0; j < FieldNames_.Count(); ++j) {
    TextOf(FieldNames_.Peek(j), 0, j);
    // The library writes the header's markup, and counts its characters.
    std::string cell = WorkbookText(Cell_);
    CheckLength(0, j, cell);
    const auto field = static_cast<size_t>(j);
    // Scan has an entry for each element of isFloat, so there may be no more field names than
    // that.
    Scan.Widest[field] = std::max(Scan.Widest[field], DisplayWidth(Utf8_) + kFilterButton);
    Scan.Hold(0, field);  // An empty name is a blank bold cell.
    if (ReadsAsNumber(FieldNames_.Peek(j))) Scan.NumberLikeText[field] = true;
    cells.push_back(std::move(cell));
  }
  return cells;
}

TSheetRows::TCell TSheetRows::CellOf(std::string_view value, int32_t record, size_t field) {
  TCell cell;
  if (IsFloat_[field]) {
    if (CommaNumbers_ != nullptr && (*CommaNumbers_)[field]) {
      if (const size_t comma = value.find(','); comma != std::string_view::npos) {
        Pointed_.assign(value);
        Pointed_[comma] = '.';
        value = Pointed_;
      }
    }
    // An empty code means that the value cannot be a number cell, and it is then treated as text
    // even in a float field. For a number TextOf is not run: Utf8_ and Cell_ still hold an earlier
    // text and must not be read.
    cell.Code = NumberFormatFor(value);
    if (!cell.Code.empty()) {
      cell.Kind = TCell::Number;
      cell.Width = DisplayWidth(value);
      return cell;
    }
  }
  if (!TextOf(value, record, static_cast<int32_t>(field))) return cell;
  cell.Kind = TCell::Text;
  cell.Width = DisplayWidth(Utf8_);
  // Lines, and text wider than a column may be, wrap within the cell.
  cell.Wraps = Utf8_.find('\n') != std::string::npos || cell.Width > kWidestOneLine;
  return cell;
}

void TSheetRows::ScanRow(const TKStringList& values, int32_t record) {
  // Rows start over on each sheet: with 1000 records a sheet and FirstRow_ 1, record 1000 is in
  // row 1000 and record 1001 in row 1 again, counted from 0.
  const size_t row = FirstRow_ + static_cast<size_t>(record - 1) % PerSheet_;
  size_t field = 0;
  values.ForEach([&](std::string_view value) {
    if (field >= IsFloat_.size()) return;
    const TCell cell = CellOf(value, record, field);
    if (cell.Kind == TCell::Number) {
      // Plain numbers and one-line text share one style. WriteRow picks its style by the same
      // tests, so a format it asks for has been noted here.
      Scan.Use(cell.Code == kGeneral ? TRowsScan::kTop : cell.Code, record, field);
      // AppendNumber drops characters and adds none, so the value's own size bounds what is
      // written.
      Scan.MostBytes += kCellTags + value.size();
    } else if (cell.Kind == TCell::Text) {
      CheckLength(record, static_cast<int32_t>(field), Cell_);
      Scan.Use(cell.Wraps ? TRowsScan::kWrapped : TRowsScan::kTop, record, field);
      // Text that only a wider column shows whole widens its own.
      if (cell.Wraps) {
        // The search starts from the widest need found so far, so a text that is content with that
        // width leaves it alone.
        const size_t from = std::max(Scan.Needed[field], kMaxColumnWidth);
        const size_t width = WidthToShow(Utf8_, from, kPageWidth);
        if (width > from) Scan.Needed[field] = width;
      }
      if (ReadsAsNumber(value)) Scan.NumberLikeText[field] = true;
      if (Shares(field)) {
        // The key is the value as the record holds it, not Cell_, because WriteRow looks it up in
        // that form.
        Scan.Shared.Add(value, TRowsScan::PlaceOf(record, field));
      }
      // An upper bound: ten bytes of text count as 96 + 70 = 166, and a shared text counts as if
      // it stood in its cell.
      Scan.MostBytes += kCellTags + kMostPerByte * Cell_.size();
    }
    if (cell.Kind != TCell::None) {
      Scan.Widest[field] = std::max(Scan.Widest[field], cell.Width);
      Scan.Hold(row, field);
    }
    ++field;
  });
  Scan.MostBytes += kRowTags;
}

void TSheetRows::WriteRow(const TKStringList& values, int32_t record) {
  const size_t row = FirstRow_ + static_cast<size_t>(record - 1) % PerSheet_;
  char digits[24];
  char number[24];
  const std::string_view rowNumber(
      number,
      static_cast<size_t>(std::to_chars(number, number + sizeof number, row + 1).ptr - number));
  // The cells are gathered before the row's start tag is written, because its height depends on
  // the tallest of them and a row without cells is dropped.
  Cells_.clear();
  size_t lines = 1;
  size_t field = 0;
  values.ForEach([&](std::string_view value) {
    if (field >= IsFloat_.size()) return;
    const TCell cell = CellOf(value, record, field);
    if (cell.Kind == TCell::Number) {
      AppendCellStart(Cells_, Columns_[field], rowNumber,
                      cell.Code == kGeneral ? Styles_->Top : Styles_->Numbers.at(cell.Code));
      Cells_ += "><v>";
      // A comma value's number is the text CellOf made with a point.
      AppendNumber(value.find(',') == std::string_view::npos ? value : Pointed_, Cells_);
      Cells_ += "</v></c>";
    } else if (cell.Kind == TCell::Text) {
      if (cell.Wraps) {
        // Without a width set for the field, the lines are counted at the widest ordinary column.
        const size_t shown =
            LineCount(Utf8_, field < Widths.size() ? Widths[field] : kMaxColumnWidth);
        if (shown > kMostLines) ++LongerThanShown;
        lines = std::max(lines, shown);
      }
      AppendCellStart(Cells_, Columns_[field], rowNumber,
                      cell.Wraps ? Styles_->Wrapped : Styles_->Top);
      if (Shares(field)) {
        Cells_ += " t=\"s\"><v>";
        // IndexOf takes the value to be in the table and does not test for a miss.
        const uint32_t index = Sharing_->Strings.IndexOf(value);
        Cells_.append(digits, std::to_chars(digits, digits + sizeof digits, index).ptr);
        Cells_ += "</v></c>";
      } else {
        // Space at either end is kept only where the element says so.
        Cells_ += IsXmlSpace(Cell_.front()) || IsXmlSpace(Cell_.back())
                      ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                      : " t=\"inlineStr\"><is><t>";
        AppendCellXml(Cell_, Cells_);
        Cells_ += "</t></is></c>";
      }
    }
    ++field;
  });
  // A record without a cell has no row element, as a spreadsheet writes none.
  if (Cells_.empty()) return;
  Text.Write("<row r=\"");
  Text.Write(rowNumber);
  // A row is as tall as its wrapped lines, which not every reader works out:
  // a height found, not one the user set, which a spreadsheet may fit anew.
  if (lines > 1) {
    // The first quote closes the r attribute. The quote written after this block closes ht, or r
    // when the row has one line and no height.
    Text.Write("\" ht=\"");
    const char* end = std::to_chars(digits, digits + sizeof digits, RowHeight(lines)).ptr;
    Text.Write(std::string_view(digits, static_cast<size_t>(end - digits)));
  }
  Text.Write("\">");
  Text.Write(Cells_);
  Text.Write("</row>");
}

}  // namespace qrl2::xlsx
