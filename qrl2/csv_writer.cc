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
#include "qrl2/run_queue.h"
#include "util/text_file.h"
#include "util/worker_thread.h"

namespace qrl2 {
namespace {

// Records are turned into text in runs of about this many bytes, and at most
// this many records; the first runs are short, so that a table of long memos
// holds little of its text at a time.
constexpr size_t kRunBytes = size_t{1} << 18;
constexpr size_t kRunRecords = 4096;
constexpr size_t kFirstRunRecords = 16;
// More threads than this gain little: the output takes every run in turn.
constexpr unsigned kMostHelpers = 7;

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

  TRunQueue queue(*Records_, file, kRunBytes, kFirstRunRecords, kRunRecords);
  // Helpers, one per spare processor up to a few, make and write runs beside
  // this thread. A character set converts through state of its own, so it
  // keeps to this thread.
  std::vector<TRunMaker> others;
  std::vector<std::unique_ptr<util::TWorkerThread>> helpers;  // Destroyed first.
  if (format.Charset == nullptr && static_cast<size_t>(Records_->Count()) > kRunRecords) {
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
  // Nothing is in flight and the task fits in the function object, so this cannot throw.
  for (size_t i = 0; i < helpers.size(); ++i) {
    helpers[i]->Start([&queue, &other = others[i]] { queue.Work(other); });
  }
  try {
    queue.Work(mine);
  } catch (...) {
    // The helpers stop after the run in hand; their own failures add nothing.
    for (auto& helper : helpers) {
      try {
        helper->Wait();
      } catch (...) {
      }
    }
    throw;
  }
  for (auto& helper : helpers) helper->Wait();
}

}  // namespace qrl2
