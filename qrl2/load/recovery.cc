#include "qrl2/load/recovery.h"

#include <algorithm>

#include "qrl2/load/record_walk.h"

namespace qrl2 {
namespace {

class TRecordReader {
 public:
  TRecordReader(std::string_view bytes, size_t fieldCount, bool lowFirst, int64_t fileSize)
      : Bytes_(bytes),
        Layout_(fieldCount, lowFirst, fileSize < 0 ? 0 : static_cast<uint64_t>(fileSize)) {}

  // Walks the record at `at`; its end in `end` when it is whole.
  TRecordShape Read(size_t at, size_t& end) const {
    const TWalked walked = Layout_.Walk(Bytes_.data(), Bytes_.size(), at);
    if (walked.Shape == TRecordShape::Whole) end = static_cast<size_t>(walked.At);
    return walked.Shape;
  }

  bool AllZero(const TRecordSpan& span) const {
    return std::all_of(Bytes_.begin() + static_cast<std::ptrdiff_t>(span.Begin),
                       Bytes_.begin() + static_cast<std::ptrdiff_t>(span.End),
                       [](char c) { return c == 0; });
  }

  // Whether `count` records read whole from `at`, none of them all zeros;
  // the end of the first in `firstEnd`, of the last in `runEnd`.
  bool Run(size_t at, int32_t count, size_t& firstEnd, size_t& runEnd) const {
    for (int32_t i = 0; i < count; ++i) {
      size_t end = 0;
      if (Read(at, end) != TRecordShape::Whole || AllZero({at, end})) return false;
      if (i == 0) firstEnd = end;
      at = end;
    }
    runEnd = at;
    return true;
  }

  // Whether reading may go on at `at`: `count` records read whole from
  // there, ending the bytes when `mustEnd`, and the first does not swallow
  // another place where they do. A
  // length found in the damage may make bytes of the records after it look
  // like one record, which then runs on into true ones: the true start lies
  // within it, and that record was never in the file.
  bool ReadsAgainAt(size_t at, int32_t count, bool mustEnd) const {
    size_t firstEnd = 0;
    size_t runEnd = 0;
    if (!Run(at, count, firstEnd, runEnd) || (mustEnd && runEnd != Bytes_.size())) return false;
    size_t ignored = 0;
    for (size_t inside = at + 1; inside < firstEnd; ++inside) {
      if (Run(inside, count, ignored, ignored)) return false;
    }
    return true;
  }

  size_t Size() const { return Bytes_.size(); }

 private:
  std::string_view Bytes_;
  TRecordLayout Layout_;
};

// How many records in a row must read whole for reading to go on there.
constexpr int32_t kReadsAgain = 4;

}  // namespace

TRecovered RecoverRecords(std::string_view bytes, int32_t recordCount, size_t fieldCount,
                          bool lowFirst, int64_t fileSize, bool moreTables) {
  TRecovered recovered;
  std::vector<TRecordSpan>& kept = recovered.Records;
  const TRecordReader reader(bytes, fieldCount, lowFirst, fileSize);
  const int32_t expected = std::max(recordCount, 0);
  // Records surely lost in damaged stretches: those dropped beside one that
  // could not be read, which the search never finds again; the head's count
  // leaves no room for them. (The one that could not be read may be found
  // again, and zero records are bytes of the damage, not records.) No more
  // records are taken than the count leaves, so that reading never runs on
  // into what follows the table.
  int32_t passed = 0;
  auto allowed = [&] { return expected - static_cast<int32_t>(kept.size()) - passed; };
  // The records that a told stretch names, which stay: the last one where
  // reading went on again, and the records before it.
  size_t settled = 0;
  size_t resumedAt = 0;  // Where reading went on last; the next search starts after it.
  size_t at = 0;
  while (allowed() > 0) {
    size_t end = 0;
    const TRecordShape read = reader.Read(at, end);
    if (read == TRecordShape::Whole) {
      kept.push_back({at, end});
      at = end;
      continue;
    }
    // Records lost in a stretch already told leave the count short: the
    // bytes ending after a whole record is no further damage.
    if (at == reader.Size() && !recovered.Stretches.empty()) break;
    // The record at `at` is damaged, and so may be the ones just before it.
    int32_t dropped = 0;
    if (read == TRecordShape::BadLength && kept.size() > settled) {
      kept.pop_back();
      ++dropped;
    }
    int32_t zeros = 0;
    while (kept.size() > settled && reader.AllZero(kept.back())) {
      kept.pop_back();
      ++zeros;
    }
    if (zeros > 0 && kept.size() > settled) {
      kept.pop_back();
      ++dropped;
    }
    passed += dropped;
    TDamagedStretch stretch;
    stretch.LastBefore = static_cast<int32_t>(kept.size()) - 1;
    stretch.From = static_cast<int64_t>(kept.empty() ? 0 : kept.back().End);
    stretch.To = static_cast<int64_t>(reader.Size());
    // Fewer suffice where they are the last the head's count leaves room
    // for, and then they must end the table's bytes: the file's end, where no
    // further table follows. None is looked for where the count has no room.
    const bool mustEnd = allowed() < kReadsAgain;
    const int32_t needed =
        mustEnd && moreTables ? 0 : std::min(kReadsAgain, std::max(allowed(), 0));
    // From just after the start of the first record passed over: a record
    // dropped for a length that may have grown may hide the true start of
    // the next one within it.
    const size_t from = std::max(static_cast<size_t>(stretch.From), resumedAt) + 1;
    for (size_t p = from; needed > 0 && p < reader.Size(); ++p) {
      if (reader.ReadsAgainAt(p, needed, mustEnd)) {
        stretch.To = static_cast<int64_t>(p);
        stretch.FirstAfter = static_cast<int32_t>(kept.size());
        break;
      }
    }
    recovered.Stretches.push_back(stretch);
    if (stretch.FirstAfter < 0) break;
    at = resumedAt = static_cast<size_t>(stretch.To);
    settled = kept.size() + 1;
  }
  return recovered;
}

}  // namespace qrl2
