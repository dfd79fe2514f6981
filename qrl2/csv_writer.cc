// Writing a TQrl2 as a delimiter-separated text file.
#include <cstring>

#include "platform/text_file.h"
#include "qrl2/csv/rfc4180quoter.h"
#include "qrl2/qrl2.h"

namespace qrl2 {

bool TQrl2::SaveToCSV(const std::string& fileName, const TCsvFormat& format) {
  ClearError();
  std::unique_ptr<platform::TTextFile> file = platform::TTextFile::Create(fileName);
  if (!file) {
    SetError(kCannotOpen, "1-Unable to open the file for writing");
    return false;
  }
  WriteCSV(*file, format);
  file->Close();
  return true;
}

void TQrl2::WriteCSV(platform::TTextFile& file, const TCsvFormat& format) {
  Escaper_->OutputSeparator = Separator_;
  const TRfc4180Quoter quoter(Separator_);
  const int32_t fields = FieldNames_->Count();
  const std::string_view lineEnd = "\r\n";
  std::string converted;
  std::string scratch;  // One quoted or escaped value at a time, its buffer reused.

  // Escapes `value` straight into the output buffer, followed by `after`.
  auto writeEscaped = [&](std::string_view value, std::string_view after) {
    char* out = file.Reserve(TQrl2ParseCSV::MaxEscapedSize(value.size()) + after.size());
    if (out == nullptr) {
      file.Write(Escaper_->Escape(value, scratch));
      file.Write(after);
      return;
    }
    out = Escaper_->EscapeTo(value, out);
    if (!after.empty()) std::memcpy(out, after.data(), after.size());
    file.Commit(out + after.size());
  };

  // Writes one line: `values` escaped or quoted; record 0 is the header.
  auto writeLine = [&](TKStringList& values, int32_t record) {
    if (fields == 0) file.EndLine();
    for (int32_t j = 0; j < fields; ++j) {
      std::string_view value = values.View(j);
      const std::string_view after = j == fields - 1 ? lineEnd : std::string_view(Separator_);
      if (format.Charset != nullptr) {
        format.Charset->ToUtf8OrThrow(value, converted, [&] {
          return record == 0 ? "Field name " + std::to_string(j + 1)
                             : "Record " + std::to_string(record) + ", field " +
                                   std::string(FieldNames_->View(j));
        });
        value = converted;
      }
      if (format.Rfc4180) {
        // A lone empty value in quotes, so that readers do not take the line for a blank one.
        file.Write(value.empty() && fields == 1 ? std::string_view("\"\"")
                                                : quoter.Quote(value, scratch));
        file.Write(after);
      } else {
        writeEscaped(value, after);
      }
    }
  };

  // Names are escaped like values, so a name holding the separator or a line
  // break cannot add a column or a line.
  if (format.Header && fields > 0) writeLine(*FieldNames_, 0);
  for (int32_t r = 0; r < Records_->Count(); ++r) writeLine(*Records_->Get(r), r + 1);
}

}  // namespace qrl2
