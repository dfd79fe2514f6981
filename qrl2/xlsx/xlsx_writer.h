// The workbook output: a table written as a workbook, through libxlsxwriter
// when the build has it.
#ifndef CVT2CSV_QRL2_XLSX_XLSX_WRITER_H_
#define CVT2CSV_QRL2_XLSX_XLSX_WRITER_H_

#include <memory>

#include "qrl2/output.h"
#include "qrl2/xlsx/xlsx_format.h"

namespace qrl2 {

// Whether this build writes workbooks.
bool CanWriteXlsx();

// Written by the library by name. Begin refuses more fields than a
// worksheet has columns, and Write a value longer than a cell holds, with
// WorksheetLimit and the place beyond the limit in the status's Detail,
// before anything is written; Finish reads the workbook back whole. Throws
// platform::TIoError, platform::TCharsetError and std::bad_alloc.
class TXlsxOutput : public TOutput {
 public:
  explicit TXlsxOutput(const TXlsxFormat& format);
  ~TXlsxOutput() override;
  bool ByName() const override { return true; }
  TStatus Begin(TOutputPlace& place, const TQrl2& table) override;
  TStatus Write(const TQrl2& table) override;
  TStatus Finish() override;
  void Abandon() override { Place_ = nullptr; }
  // The worksheets, once Begin has planned them.
  TParts Parts() const override;

 private:
  struct TWork;

  TXlsxFormat Format_;
  TOutputPlace* Place_ = nullptr;
  std::unique_ptr<TWork> Work_;
};

std::unique_ptr<TOutput> MakeXlsxOutput(const TOutputSettings& settings);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_XLSX_XLSX_WRITER_H_
