#include "qrl2/csv/csv_writer.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "qrl2/csv/run_maker.h"
#include "qrl2/qrl2.h"
#include "qrl2/run_queue.h"
#include "util/progress.h"
#include "util/text_file.h"
#include "util/worker_thread.h"

namespace qrl2 {
namespace {

// More threads than this gain little: the output takes every run in turn.
constexpr unsigned kMostHelpers = 7;

class TFileOutput : public TRunOutput {
 public:
  explicit TFileOutput(util::TTextFile& file) : File_(file) {}
  void Write(std::string_view text) override { File_.Write(text); }

 private:
  util::TTextFile& File_;
};

}  // namespace

TWritePlan TWritePlan::For(int32_t records) {
  TWritePlan plan;
  if (static_cast<size_t>(records) > kRunRecords) plan.Helpers = util::HelpersWanted(kMostHelpers);
  return plan;
}

void WriteCsvTable(const TQrl2& table, util::TTextFile& file, const TCsvFormat& format,
                   const std::string& separator, const TWritePlan& plan) {
  const TKStringList& names = table.FieldNames();
  const TKBaseList& records = table.Records();
  if (format.Bom) file.Write("\xEF\xBB\xBF");
  TRunMaker mine(table.Escaper(), separator, format, names);
  // Names are escaped like values, so a name holding the separator or a line
  // break cannot add a column or a line.
  if (format.Header && names.Count() > 0) {
    mine.MakeLine(names, 0);
    file.Write(mine.Text.View());
  }

  if (table.Progress() != nullptr) {
    table.Progress()->Begin(util::TStage::Writing, records.Count());
  }
  TFileOutput output(file);
  TRunQueue queue(records, output, kRunBytes, kFirstRunRecords, kRunRecords, plan.Helpers + 1,
                  table.Progress());
  // Helpers make and write runs beside this thread. A character set that
  // converts through state of its own keeps to this thread; one made of a
  // table is shared.
  std::vector<TRunMaker> others;
  std::vector<std::unique_ptr<util::TWorkerThread>> helpers;  // Destroyed first.
  const bool shared = format.Charset == nullptr || format.Charset->SharesAmongThreads();
  if (shared && plan.Helpers > 0) {
    helpers = util::StartHelpers(plan.Helpers);
    others.reserve(helpers.size());
    for (size_t i = 0; i < helpers.size(); ++i) {
      others.emplace_back(table.Escaper(), separator, format, names);
    }
  }
  std::vector<TRun*> runs;
  for (TRunMaker& other : others) runs.push_back(&other);
  queue.WorkOn(mine, runs, helpers);
}

TCsvOutput::TCsvOutput(const TCsvFormat& format, std::string separator)
    : Format_(format), Separator_(std::move(separator)) {}

TCsvOutput::~TCsvOutput() = default;

TStatus TCsvOutput::Begin(TOutputPlace& place, const TQrl2& /*table*/) {
  File_ = std::make_unique<util::TTextFile>(std::move(place.Stream));
  return {};
}

TStatus TCsvOutput::Write(const TQrl2& table) {
  WriteCsvTable(table, *File_, Format_, Separator_, TWritePlan::For(table.Records().Count()));
  return {};
}

TStatus TCsvOutput::Finish() {
  File_->Close();
  return {};
}

void TCsvOutput::Abandon() { File_.reset(); }

std::unique_ptr<TOutput> MakeCsvOutput(const TOutputSettings& settings) {
  TCsvFormat format;
  format.Rfc4180 = settings.Rfc4180;
  format.Header = settings.Header;
  format.Charset = settings.Charset;
  format.Bom = settings.Bom;
  std::string separator = settings.Separator.empty()
                              ? std::string(1, SeparatorFor(settings.Rfc4180))
                              : settings.Separator;
  return std::make_unique<TCsvOutput>(format, std::move(separator));
}

}  // namespace qrl2
