// Writing a TQrl2 as a delimiter-separated text file.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "platform/platform.h"
#include "qrl2/qrl2.h"
#include "qrl2/run_maker.h"
#include "util/text_file.h"
#include "util/worker_thread.h"

namespace qrl2 {
namespace {

// Records are turned into text in runs of about this many bytes, and at most
// this many records; with more than one run, helper threads make some of
// them, and the runs are written in order. The first runs are short, and
// later ones sized after the bytes per record so far, so that a table of
// long memos holds little of its text at a time.
constexpr size_t kRunBytes = size_t{1} << 20;
constexpr size_t kRunRecords = 4096;
constexpr size_t kFirstRunRecords = 16;
// More threads than this gain little: the output takes every line in turn.
constexpr unsigned kMostHelpers = 3;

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
  if (format.Bom) file.Write("\xEF\xBB\xBF");
  TRunMaker mine(*Escaper_, Separator_, format, *FieldNames_);
  // Names are escaped like values, so a name holding the separator or a line
  // break cannot add a column or a line.
  if (format.Header && FieldNames_->Count() > 0) {
    mine.MakeLine(*FieldNames_, 0);
    file.Write(mine.Text.View());
  }

  const int32_t count = Records_->Count();
  size_t runRecords = kFirstRunRecords;
  auto gather = [&](TRunMaker& run, int32_t& next) {
    run.Records.clear();
    run.First = next + 1;
    for (; next < count && run.Records.size() < runRecords; ++next)
      run.Records.push_back(Records_->Get(next));
  };
  // Helpers, one per spare processor up to a few, each make one run of every
  // round while this thread makes another. A character set converts through
  // state of its own, so it keeps to this thread.
  std::vector<TRunMaker> others;
  std::vector<std::unique_ptr<util::TWorkerThread>> helpers;  // Destroyed first.
  if (format.Charset == nullptr && static_cast<size_t>(count) > kRunRecords) {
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
    size_t bytes = mine.Text.View().size();
    size_t records = mine.Records.size();
    for (size_t i = 0; i < started; ++i) {
      helpers[i]->Wait();
      file.Write(others[i].Text.View());
      bytes += others[i].Text.View().size();
      records += others[i].Records.size();
    }
    const size_t perRecord = std::max<size_t>(1, bytes / records);
    runRecords = std::clamp<size_t>(kRunBytes / perRecord, 1, kRunRecords);
  }
}

}  // namespace qrl2
