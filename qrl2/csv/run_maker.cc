#include "qrl2/csv/run_maker.h"

#include <algorithm>

namespace qrl2 {

TRunMaker::TRunMaker(const TQrl2ParseCSV& escaper, const std::string& separator,
                     const TCsvFormat& format, const TKStringList& fieldNames)
    : Marks_(escaper.Separator, separator),
      Quoter_(separator),
      Separator_(separator),
      After_(std::max<size_t>(separator.size(), 2)),
      Format_(format),
      FieldNames_(fieldNames),
      Fields_(fieldNames.Count()) {}

void TRunMaker::MakeRun() {
  Text.Clear();
  for (size_t i = 0; i < Records.size(); ++i) {
    MakeLine(*Records[i], First + static_cast<int32_t>(i));
  }
}

void TRunMaker::MakeLine(const TKStringList& values, int32_t record) {
  if (Fields_ == 0) Text.EndLine();
  int32_t j = 0;
  values.ForEach([&](std::string_view value) {
    if (Format_.Charset != nullptr) {
      value = Format_.Charset->ToUtf8OrThrow(value, Converted_, [&] {
        return record == 0 ? "Field name " + std::to_string(j + 1)
                           : "Record " + std::to_string(record) + ", field " +
                                 std::string(FieldNames_.View(j));
      });
    }
    char* out = Text.Reserve(RoomFor(value.size()));
    if (!Format_.Rfc4180) {
      out = TQrl2ParseCSV::EscapeTo(value, out, Marks_);
    } else if (value.empty() && Fields_ == 1) {
      // A lone empty value in quotes, so that readers do not take the line for a blank one.
      *out++ = '"';
      *out++ = '"';
    } else {
      out = Quoter_.QuoteTo(value, out);
    }
    if (j == Fields_ - 1) {
      *out++ = '\r';
      *out++ = '\n';
    } else if (Separator_.size() == 1) {
      *out++ = Separator_[0];
    } else {
      out = std::copy(Separator_.begin(), Separator_.end(), out);
    }
    Text.Commit(out);
    ++j;
  });
}

}  // namespace qrl2
