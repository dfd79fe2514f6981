#include "qrl2/csv/run_maker.h"

namespace qrl2 {

TRunMaker::TRunMaker(const TQrl2ParseCSV& escaper, const std::string& separator,
                     const TCsvFormat& format, const TKStringList& fieldNames)
    : Marks_(escaper.Separator, separator),
      Quoter_(separator),
      Separator_(separator),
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
      Format_.Charset->ToUtf8OrThrow(value, Converted_, [&] {
        return record == 0 ? "Field name " + std::to_string(j + 1)
                           : "Record " + std::to_string(record) + ", field " +
                                 std::string(FieldNames_.View(j));
      });
      value = Converted_;
    }
    if (Format_.Rfc4180) {
      // A lone empty value in quotes, so that readers do not take the line for a blank one.
      Text.Write(value.empty() && Fields_ == 1 ? std::string_view("\"\"")
                                               : Quoter_.Quote(value, Scratch_));
    } else {
      char* out = Text.Reserve(TQrl2ParseCSV::MaxEscapedSize(value.size()));
      Text.Commit(TQrl2ParseCSV::EscapeTo(value, out, Marks_));
    }
    if (j == Fields_ - 1) {
      Text.EndLine();
    } else {
      Text.WriteShort(Separator_);
    }
    ++j;
  });
}

}  // namespace qrl2
