#include "qrl2/csv/run_maker.h"

#include <algorithm>

#include "qrl2/value_place.h"
#include "util/shown_text.h"

namespace qrl2 {

TRunMaker::TRunMaker(const TQrl2ParseCSV& escaper, const std::string& separator,
                     const TCsvFormat& format, const TKStringList& fieldNames)
    : Marks_(escaper.Separator, separator),
      Quoter_(separator),
      Separator_(separator),
      After_(std::max<size_t>(separator.size(), 2)),
      Format_(format),
      FieldNames_(fieldNames),
      Fields_(fieldNames.Count()) {
  if (format.Charset != nullptr && format.Charset->KeepsAscii()) {
    AsIs_ = format.Rfc4180 ? Quoter_.QuotedMarks() : &Marks_.Set();
  }
}

void TRunMaker::MakeRun() {
  Text.Clear();
  for (size_t i = 0; i < Records.size(); ++i) {
    MakeLine(*Records[i], First + static_cast<int32_t>(i));
  }
}

void TRunMaker::MakeLine(const TKStringList& values, int32_t record) {
  if (Format_.Charset == nullptr) {
    MakeLineOf<false>(values, record);
  } else {
    MakeLineOf<true>(values, record);
  }
}

template <bool kConverts>
void TRunMaker::MakeLineOf(const TKStringList& values, int32_t record) {
  if (Fields_ == 0) Text.EndLine();
  // The settings and the room are held here, not read from members: as far
  // as the compiler knows, a byte written at `out` could be any of them, and
  // it would read them all again for every value.
  platform::TCharset* const charset = Format_.Charset;
  const bool rfc4180 = Format_.Rfc4180;
  const bool loneField = Fields_ == 1;
  const int32_t last = Fields_ - 1;
  const bool oneByteSeparator = Separator_.size() == 1;
  const char separator = Separator_[0];
  const size_t after = After_;
  const TMarkSet* const asIs = AsIs_;
  char* out = Text.Reserve(0);
  char* roomEnd = Text.RoomEnd();
  int32_t j = 0;
  values.ForEach([&](std::string_view value) {
    bool written = false;
    if constexpr (kConverts) {
      // A short ASCII value that the dialect leaves as it is, as most are,
      // goes out in the same look that finds it so; an empty one may need
      // quotes of its own.
      if (asIs != nullptr && !value.empty() && value.size() < 16 &&
          static_cast<size_t>(roomEnd - out) >= 16 + after &&
          asIs->CopyShortIfClearAscii(value.data(), value.size(), out)) {
        out += value.size();
        written = true;
      } else {
        value = charset->ToUtf8OrThrow(value, Converted_, [this, charset, record, j] {
          return record == 0 ? FieldNamePlace(j)
                             : ValuePlace(record, util::ShownText(FieldNames_.Peek(j), charset));
        });
      }
    }
    if (!written) {
      const size_t room = RoomFor(value.size(), after);
      if (static_cast<size_t>(roomEnd - out) < room) {
        Text.Commit(out);
        out = Text.Reserve(room);
        roomEnd = Text.RoomEnd();
      }
      if (!rfc4180) {
        out = TQrl2ParseCSV::EscapeTo(value, out, Marks_);
      } else if (value.empty() && loneField) {
        // A lone empty value in quotes, so that readers do not take the line for a blank one.
        *out++ = '"';
        *out++ = '"';
      } else {
        out = Quoter_.QuoteTo(value, out);
      }
    }
    if (j == last) {
      *out++ = '\r';
      *out++ = '\n';
    } else if (oneByteSeparator) {
      *out++ = separator;
    } else {
      out = std::copy(Separator_.begin(), Separator_.end(), out);
    }
    ++j;
  });
  Text.Commit(out);
}

}  // namespace qrl2
