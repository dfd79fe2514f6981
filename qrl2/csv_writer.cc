// Writing a TQrl2 as a delimiter-separated text file.
#include "platform/text_file.h"
#include "qrl2/qrl2.h"

namespace qrl2 {

bool TQrl2::SaveToCSV(const std::string& fileName) {
  ClearError();
  std::unique_ptr<platform::TTextFile> file = platform::TTextFile::Create(fileName);
  if (!file) {
    SetError(kCannotOpen, "1-Unable to open the file for writing");
    return false;
  }
  Escaper_->OutputSeparator = Separator_;
  const int32_t fields = FieldNames_->Count();
  std::string scratch;  // One escaped value at a time, its buffer reused.
  auto writeValue = [&](std::string_view value, bool last) {
    file->Write(Escaper_->Escape(value, scratch));
    if (last) {
      file->EndLine();
    } else {
      file->Write(Separator_);
    }
  };

  // Names are escaped like values, so a name holding the separator or a line
  // break cannot add a column or a line.
  for (int32_t i = 0; i < fields; ++i) writeValue(FieldNames_->View(i), i == fields - 1);
  for (int32_t r = 0; r < Records_->Count(); ++r) {
    TKStringList* record = Records_->Get(r);
    if (fields == 0) file->EndLine();
    for (int32_t j = 0; j < fields; ++j) writeValue(record->View(j), j == fields - 1);
  }
  file->Close();
  return true;
}

}  // namespace qrl2
