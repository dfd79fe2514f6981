// Writing a TQrl2 as a delimiter-separated text file.
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/text_file.h"
#include "platform/worker_thread.h"
#include "qrl2/csv/rfc4180quoter.h"
#include "qrl2/qrl2.h"

namespace qrl2 {
namespace {

// Records are turned into text in runs of this many; with more than one run,
// a second thread makes every other run, and the runs are written in order.
constexpr int32_t kRunRecords = 4096;

// A growing piece of text that values are escaped straight into.
class TTextBuffer {
 public:
  // Room for `size` more bytes, to be written in place and committed with their end.
  char* Reserve(size_t size) {
    if (Capacity_ - Size_ < size) Grow(size);
    return Data_.get() + Size_;
  }
  void Commit(const char* end) { Size_ = static_cast<size_t>(end - Data_.get()); }
  void Append(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(Reserve(bytes.size()), bytes.data(), bytes.size());
    Size_ += bytes.size();
  }
  std::string_view View() const { return {Data_.get(), Size_}; }
  void Clear() { Size_ = 0; }

 private:
  void Grow(size_t size) {
    size_t capacity = Capacity_ == 0 ? 1 << 16 : Capacity_;
    while (capacity - Size_ < size) capacity *= 2;
    std::unique_ptr<char[]> data(new char[capacity]);
    if (Size_ > 0) std::memcpy(data.get(), Data_.get(), Size_);
    Data_ = std::move(data);
    Capacity_ = capacity;
  }

  std::unique_ptr<char[]> Data_;
  size_t Size_ = 0;
  size_t Capacity_ = 0;
};

}  // namespace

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
  Escaper_->PrepareMarks();
  const TRfc4180Quoter quoter(Separator_);
  const int32_t fields = FieldNames_->Count();
  const std::string_view separator = Separator_;

  // Makes one line of `values` in `text`; record 0 is the header. Without a
  // character set it touches nothing but `values` and its own arguments, so two
  // threads may make lines of different records at once.
  auto makeLine = [&](const TKStringList& values, int32_t record, TTextBuffer& text,
                      std::string& converted, std::string& scratch) {
    if (fields == 0) text.Append("\r\n");
    for (int32_t j = 0; j < fields; ++j) {
      std::string_view value = values.View(j);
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
        text.Append(value.empty() && fields == 1 ? std::string_view("\"\"")
                                                 : quoter.Quote(value, scratch));
      } else {
        char* out = text.Reserve(TQrl2ParseCSV::MaxEscapedSize(value.size()));
        text.Commit(Escaper_->EscapeTo(value, out));
      }
      text.Append(j == fields - 1 ? std::string_view("\r\n") : separator);
    }
  };

  // One run of records, and the scratch space of the thread that makes it.
  // Aligned so that the two runs, each written all the time by its own
  // thread, never share a cache line: sharing one made the writing a third slower.
  struct alignas(128) TRun {
    std::vector<const TKStringList*> Records;
    int32_t First = 0;  // The record number of Records[0].
    TTextBuffer Text;
    std::string Converted;
    std::string Scratch;
  };
  auto makeRun = [&](TRun& run) {
    run.Text.Clear();
    for (size_t i = 0; i < run.Records.size(); ++i) {
      makeLine(*run.Records[i], run.First + static_cast<int32_t>(i), run.Text, run.Converted,
               run.Scratch);
    }
  };
  const int32_t count = Records_->Count();
  auto gather = [&](TRun& run, int32_t& next) {
    run.Records.clear();
    run.First = next + 1;
    for (; next < count && run.Records.size() < kRunRecords; ++next)
      run.Records.push_back(Records_->Get(next));
  };

  // Names are escaped like values, so a name holding the separator or a line
  // break cannot add a column or a line.
  TRun mine;
  if (format.Header && fields > 0) {
    makeLine(*FieldNames_, 0, mine.Text, mine.Converted, mine.Scratch);
    file.Write(mine.Text.View());
  }
  // A character set converts through state of its own, so it keeps to one thread.
  TRun other;
  std::unique_ptr<platform::TWorkerThread> helper;  // Destroyed first: it may still use `other`.
  if (format.Charset == nullptr && count > kRunRecords) {
    try {
      helper = std::make_unique<platform::TWorkerThread>();
    } catch (const std::system_error&) {
      // Without a second thread every run is made on this one.
    }
  }
  for (int32_t next = 0; next < count;) {
    gather(mine, next);
    if (helper) {
      gather(other, next);
      if (!other.Records.empty()) helper->Start([&] { makeRun(other); });
    }
    makeRun(mine);
    file.Write(mine.Text.View());
    if (helper && !other.Records.empty()) {
      helper->Wait();
      file.Write(other.Text.View());
    }
  }
}

}  // namespace qrl2
