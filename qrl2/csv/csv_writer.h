// Writes a table as delimited text: a header line of field names, then one
// line per record, the records shared out in runs among the processors.
#ifndef CVT2CSV_QRL2_CSV_CSV_WRITER_H_
#define CVT2CSV_QRL2_CSV_CSV_WRITER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "qrl2/csv/csv_format.h"
#include "qrl2/output.h"

namespace util {
class TTextFile;
}

namespace qrl2 {

class TQrl2;

// How a write shares out its runs of records: among this thread and
// `Helpers` more. A code page that converts through state of its own keeps
// every run to this thread whatever the plan.
struct TWritePlan {
  unsigned Helpers = 0;

  // One helper for each further processor the process may use, up to a
  // few, for a table of more records than one run holds; none otherwise.
  static TWritePlan For(int32_t records);
};

// Writes `table` to `file`, which stays open, with `separator` between
// values and its runs shared out as `plan` says. Throws platform::TIoError,
// platform::TCharsetError and std::bad_alloc.
void WriteCsvTable(const TQrl2& table, util::TTextFile& file, const TCsvFormat& format,
                   const std::string& separator, const TWritePlan& plan);

// The CSV output: written as a stream, to a file, a device or standard output.
class TCsvOutput : public TOutput {
 public:
  TCsvOutput(const TCsvFormat& format, std::string separator);
  ~TCsvOutput() override;
  TStatus Begin(TOutputPlace& place, const TQrl2& table) override;
  TStatus Write(const TQrl2& table) override;
  TStatus Finish() override;
  void Abandon() override;

 private:
  TCsvFormat Format_;
  std::string Separator_;
  std::unique_ptr<util::TTextFile> File_;
};

std::unique_ptr<TOutput> MakeCsvOutput(const TOutputSettings& settings);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_CSV_CSV_WRITER_H_
