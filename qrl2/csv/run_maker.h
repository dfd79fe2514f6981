// Makes the text of a run of records, in either dialect. Each writing thread
// has one of its own, with its own copies of the settings.
#ifndef CVT2CSV_QRL2_CSV_RUN_MAKER_H_
#define CVT2CSV_QRL2_CSV_RUN_MAKER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "qrl2/csv/csv_format.h"
#include "qrl2/csv/escaper.h"
#include "qrl2/csv/rfc4180_quoter.h"
#include "qrl2/lists/string_list.h"
#include "qrl2/run_queue.h"
#include "util/text_buffer.h"

namespace qrl2 {

// Aligned, and apart from everything another thread writes, since sharing a
// cache line made the writing a third slower.
class alignas(128) TRunMaker : public TRun {
 public:
  TRunMaker(const TQrl2ParseCSV& escaper, const std::string& separator, const TCsvFormat& format,
            const TKStringList& fieldNames);

  // Replaces Text with the lines of Records.
  void MakeRun() override;
  // Adds one line of `values` to Text; record 0 is the header.
  void MakeLine(const TKStringList& values, int32_t record);

 private:
  // MakeLine with a code page to convert through, or none: apart, so that
  // the line without one takes no step for it.
  template <bool kConverts>
  void MakeLineOf(const TKStringList& values, int32_t record);
  // The most bytes a value of `size` bytes takes in either dialect, with the
  // `after` bytes of the separator or line end after it. Throws
  // std::bad_alloc past any room.
  static size_t RoomFor(size_t size, size_t after) {
    // No sum may wrap, where size_t has 32 bits and a value 2 GB.
    if (size > (SIZE_MAX - after) / 2 - 1) throw std::bad_alloc();
    return std::max(TQrl2ParseCSV::MaxEscapedSize(size), TRfc4180Quoter::MaxQuotedSize(size)) +
           after;
  }

  const TQrl2ParseCSV::TMarks Marks_;
  const TRfc4180Quoter Quoter_;
  // With a code page that keeps ASCII: the bytes that make the dialect change
  // a value, which an ASCII value without them leaves as it is; else null.
  const TMarkSet* AsIs_ = nullptr;
  const std::string Separator_;
  const size_t After_;  // Room for the separator or the line end.
  const TCsvFormat Format_;
  // Read only for the text of a character-set failure, without moving the
  // list's cursor: every writing thread may read it at once.
  const TKStringList& FieldNames_;
  const int32_t Fields_;
  std::string Converted_;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_CSV_RUN_MAKER_H_
