// Writing a TQrl2 as a delimiter-separated text file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "platform/platform.h"
#include "qrl2/csv/rfc4180quoter.h"
#include "qrl2/qrl2.h"
#include "util/text_file.h"
#include "util/worker_thread.h"

namespace qrl2 {
namespace {

// Records are turned into text in runs of this many; with more than one run,
// helper threads make some of them, and the runs are written in order.
constexpr int32_t kRunRecords = 4096;
// More threads than this gain little: the output takes every line in turn.
constexpr unsigned kMostHelpers = 3;

// A growing piece of text that values are escaped straight into.
class TTextBuffer {
 public:
  // Room for `size` more bytes, to be written in place and committed with their end.
  char* Reserve(size_t size) {
    if (Capacity_ - Size_ < size) Grow(size);
    return Data_.get() + Size_;
  }
  void Commit(const char* end) { Size_ = static_cast<size_t>(end - Data_.get()); }
  void Write(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(Reserve(bytes.size()), bytes.data(), bytes.size());
    Size_ += bytes.size();
  }
  // A separator or a line end, without a call for one or two bytes.
  void WriteShort(std::string_view bytes) {
    if (bytes.size() > 2) return Write(bytes);
    char* out = Reserve(2);
    if (bytes.size() > 0) out[0] = bytes[0];
    if (bytes.size() > 1) out[1] = bytes[1];
    Size_ += bytes.size();
  }
  void EndLine() { WriteShort("\r\n"); }
  std::string_view View() const { return {Data_.get(), Size_}; }
  void Clear() { Size_ = 0; }

 private:
  void Grow(size_t size) {
    size_t capacity = Capacity_ == 0 ? 1 << 16 : Capacity_;
    while (capacity - Size_ < size) {
      if (capacity > SIZE_MAX / 2) throw std::bad_alloc();
      capacity *= 2;
    }
    std::unique_ptr<char[]> data(new char[capacity]);
    if (Size_ > 0) std::memcpy(data.get(), Data_.get(), Size_);
    Data_ = std::move(data);
    Capacity_ = capacity;
  }

  std::unique_ptr<char[]> Data_;
  size_t Size_ = 0;
  size_t Capacity_ = 0;
};

// Makes the lines of runs of records. Each thread has one of its own, with
// its own copies of the settings: aligned, and apart from everything the other
// thread writes, since sharing a cache line made the writing a third slower.
class alignas(128) TRunMaker {
 public:
  TRunMaker(const TQrl2ParseCSV& escaper, const std::string& separator, const TCsvFormat& format,
            const TKStringList& fieldNames)
      : Escaper_(escaper),
        Quoter_(separator),
        Separator_(separator),
        Format_(format),
        FieldNames_(fieldNames),
        Fields_(fieldNames.Count()) {}

  // The run's records and the record number of the first.
  std::vector<const TKStringList*> Records;
  int32_t First = 0;
  TTextBuffer Text;  // The run's lines.

  void MakeRun() {
    Text.Clear();
    for (size_t i = 0; i < Records.size(); ++i)
      MakeLine(*Records[i], First + static_cast<int32_t>(i));
  }

  // Adds one line of `values` to the text; record 0 is the header.
  void MakeLine(const TKStringList& values, int32_t record) {
    if (Fields_ == 0) Text.EndLine();
    for (int32_t j = 0; j < Fields_; ++j) {
      std::string_view value = values.View(j);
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
        Text.Commit(Escaper_.EscapeTo(value, out));
      }
      if (j == Fields_ - 1) {
        Text.EndLine();
      } else {
        Text.WriteShort(Separator_);
      }
    }
  }

 private:
  const TQrl2ParseCSV Escaper_;
  const TRfc4180Quoter Quoter_;
  const std::string Separator_;
  const TCsvFormat Format_;
  // Read only for the text of a character-set failure, made on one thread.
  const TKStringList& FieldNames_;
  const int32_t Fields_;
  std::string Converted_;
  std::string Scratch_;
};

}  // namespace

bool TQrl2::SaveToCSV(const std::string& fileName, const TCsvFormat& format) {
  ClearError();
  std::unique_ptr<util::TTextFile> file = util::TTextFile::Create(fileName);
  if (!file) {
    SetError(kCannotOpen, "1-Unable to open the file for writing");
    return false;
  }
  WriteCSV(*file, format);
  file->Close();
  return true;
}

void TQrl2::WriteCSV(util::TTextFile& file, const TCsvFormat& format) {
  Escaper_->OutputSeparator = Separator_;
  TRunMaker mine(*Escaper_, Separator_, format, *FieldNames_);
  // Names are escaped like values, so a name holding the separator or a line
  // break cannot add a column or a line.
  if (format.Header && FieldNames_->Count() > 0) {
    mine.MakeLine(*FieldNames_, 0);
    file.Write(mine.Text.View());
  }

  const int32_t count = Records_->Count();
  auto gather = [&](TRunMaker& run, int32_t& next) {
    run.Records.clear();
    run.First = next + 1;
    for (; next < count && run.Records.size() < kRunRecords; ++next)
      run.Records.push_back(Records_->Get(next));
  };
  // Helpers, one per spare processor up to a few, each make one run of every
  // round while this thread makes another. A character set converts through
  // state of its own, so it keeps to this thread.
  std::vector<TRunMaker> others;
  std::vector<std::unique_ptr<util::TWorkerThread>> helpers;  // Destroyed first.
  if (format.Charset == nullptr && count > kRunRecords) {
    const unsigned processors = platform::UsableProcessors();
    const unsigned wanted = std::min(processors > 1 ? processors - 1 : 0, kMostHelpers);
    others.reserve(wanted);
    for (unsigned i = 0; i < wanted; ++i) {
      try {
        helpers.push_back(std::make_unique<util::TWorkerThread>());
      } catch (const std::system_error&) {
        break;  // Fewer threads to spare: the runs are shared among those there are.
      }
      others.emplace_back(*Escaper_, Separator_, format, *FieldNames_);
    }
  }
  // Each thread makes its runs in its own text; the output takes them in order.
  for (int32_t next = 0; next < count;) {
    gather(mine, next);
    size_t started = 0;
    for (; started < helpers.size() && next < count; ++started) {
      TRunMaker& other = others[started];
      gather(other, next);
      helpers[started]->Start([&other] { other.MakeRun(); });
    }
    mine.MakeRun();
    file.Write(mine.Text.View());
    for (size_t i = 0; i < started; ++i) {
      helpers[i]->Wait();
      file.Write(others[i].Text.View());
    }
  }
}

}  // namespace qrl2
