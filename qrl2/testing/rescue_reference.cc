#include "qrl2/testing/rescue_reference.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "qrl2/load/zero_runs.h"

namespace qrl2::testing {
namespace {

class TReadings {
 public:
  TReadings(std::string_view bytes, size_t fieldCount, bool lowFirst, int64_t fileSize,
            int64_t stretchCost, uint64_t mostSteps)
      : MostSteps_(mostSteps),
        Bytes_(bytes),
        Fields_(fieldCount),
        LowFirst_(lowFirst),
        FileSize_(fileSize),
        StretchCost_(stretchCost),
        Blank_(bytes.size(), false),
        End_(bytes.size() + 1, 0),
        Free_(bytes.size() + 1, false) {
    MarkBlank('\0', ShortestZeroRun(fieldCount));
    MarkBlank('\xFF', kShortestFFRun);
    for (size_t p = 0; p < bytes.size(); ++p) End_[p] = WholeRecordEnd(p);
    // Whether records alone read from each place to the end, at no cost: a
    // reading from anywhere else costs at least one more stretch.
    Free_[bytes.size()] = true;
    for (size_t p = bytes.size(); p-- > 0;) {
      Free_[p] = End_[p] != 0 && Free_[End_[p]];
    }
  }

  // The end of the whole record at `p`, or 0.
  size_t End(size_t p) const { return End_[p]; }
  // Whether every byte from `p` on is blank.
  bool BlankFrom(size_t p) const {
    return std::all_of(Blank_.begin() + static_cast<std::ptrdiff_t>(p), Blank_.end(),
                       [](bool blank) { return blank; });
  }

  // The starts of the records that every reading of least cost holds.
  // Whether there were too many readings to weigh.
  bool TooMany() const { return Tries_ > MostSteps_; }

  std::vector<size_t> Shared() {
    // The readings are tried within a bound that grows until one is found:
    // the readings of least cost are all within it, and few others.
    std::vector<size_t> records;
    for (Bound_ = 0; !Found_ && Tries_ <= MostSteps_;
         Bound_ += std::max<int64_t>(256, Bound_ / 4)) {
      Read(0, false, 0, records);
    }
    return Shared_;
  }

 private:
  void MarkBlank(char byte, size_t shortest) {
    for (size_t i = 0; i < Bytes_.size();) {
      size_t j = i;
      while (j < Bytes_.size() && Bytes_[j] == byte) ++j;
      if (j - i >= shortest)
        std::fill(Blank_.begin() + static_cast<std::ptrdiff_t>(i),
                  Blank_.begin() + static_cast<std::ptrdiff_t>(j), true);
      i = j > i ? j : i + 1;
    }
  }

  uint64_t LengthAt(size_t p) const {
    uint64_t n = 0;
    for (size_t b = 0; b < 4; ++b) {
      const uint64_t byte = static_cast<unsigned char>(Bytes_[p + b]);
      n |= byte << (8 * (LowFirst_ ? b : 3 - b));
    }
    return n;
  }

  // A record: a 4-byte prefix, then per field a 4-byte length and that many
  // bytes; each length fits the bytes, each value's bytes before its last
  // hold no zero, and no byte is blank.
  size_t WholeRecordEnd(size_t p) const {
    const size_t size = Bytes_.size();
    size_t pos = p + 4;
    if (pos > size) return 0;
    for (size_t f = 0; f < Fields_; ++f) {
      if (pos + 4 > size) return 0;
      const uint64_t length = LengthAt(pos);
      if (length > 0x7FFFFFFF || static_cast<int64_t>(length) > FileSize_) return 0;
      pos += 4;
      if (length > size - pos) return 0;
      const auto end = pos + static_cast<size_t>(length);  // Within the bytes, as just checked.
      for (size_t i = pos; i + 1 < end; ++i) {
        if (Bytes_[i] == '\0') return 0;
      }
      pos = end;
    }
    for (size_t i = p; i < pos; ++i) {
      if (Blank_[i]) return 0;
    }
    return pos;
  }

  // Tries every reading of the bytes from `p` on, the piece before a
  // stretch where `afterStretch`, at `cost` so far with `records`; none
  // whose cost passes the least found.
  void Read(size_t p, bool afterStretch, int64_t cost, std::vector<size_t>& records) {
    if (cost + (Free_[p] ? 0 : StretchCost_) > (Found_ ? Best_ : Bound_) || ++Tries_ > MostSteps_) {
      return;
    }
    const size_t size = Bytes_.size();
    if (p == size) {
      // The records between records, or the ends of the bytes or of a blank
      // run (a record that touches one is not whole).
      std::vector<size_t> between;
      for (size_t r = 0; r < records.size(); ++r) {
        const size_t start = records[r];
        const size_t end = End_[start];
        const bool afterOne =
            start == 0 || (r > 0 && End_[records[r - 1]] == start) || (Blank_[start - 1]);
        const bool beforeOne =
            end == size || (r + 1 < records.size() && records[r + 1] == end) || Blank_[end];
        if (afterOne && beforeOne) between.push_back(start);
      }
      if (!Found_ || cost < Best_) {
        Shared_ = between;
      } else {
        std::vector<size_t> both;
        std::set_intersection(Shared_.begin(), Shared_.end(), between.begin(), between.end(),
                              std::back_inserter(both));
        Shared_ = both;
      }
      Found_ = true;
      Best_ = cost;
      return;
    }
    if (End_[p] != 0) {
      records.push_back(p);
      Read(End_[p], false, cost, records);
      records.pop_back();
    }
    if (afterStretch) return;  // Two stretches in a row cost more than one.
    for (size_t q = p + 1; q <= size; ++q) {
      const int64_t withStretch = cost + StretchCost_ + static_cast<int64_t>(q - p);
      if (withStretch > (Found_ ? Best_ : Bound_)) break;
      if (q == size || (End_[q] != 0 && q - p >= 4 + 4 * Fields_)) {
        Read(q, true, withStretch, records);
      }
    }
  }

  const uint64_t MostSteps_;
  std::string_view Bytes_;
  size_t Fields_;
  bool LowFirst_;
  int64_t FileSize_;
  int64_t StretchCost_;
  std::vector<bool> Blank_;
  std::vector<size_t> End_;
  std::vector<bool> Free_;
  uint64_t Tries_ = 0;
  int64_t Bound_ = 0;  // No reading that costs more is tried while none is found.
  bool Found_ = false;
  int64_t Best_ = 0;
  std::vector<size_t> Shared_;
};

}  // namespace

std::optional<TRecovered> ReferenceRescue(std::string_view bytes, int32_t recordCount,
                                          size_t fieldCount, bool lowFirst, int64_t fileSize,
                                          bool moreTables, int64_t stretchCost,
                                          uint64_t mostSteps) {
  TReadings readings(bytes, fieldCount, lowFirst, fileSize, stretchCost, mostSteps);
  const int64_t count = recordCount < 0 ? 0 : recordCount;
  const size_t size = bytes.size();
  TRecovered out;
  if (moreTables) {
    // The table's records follow one another from the first byte up to its count.
    for (size_t p = 0;
         static_cast<int64_t>(out.Records.size()) < count && p < size && readings.End(p) != 0;
         p = readings.End(p)) {
      out.Records.push_back({p, readings.End(p)});
    }
  } else {
    for (size_t p : readings.Shared()) out.Records.push_back({p, readings.End(p)});
    if (readings.TooMany()) return std::nullopt;
    const std::vector<TRecordSpan> all = out.Records;
    // The first records, as many as the count leaves after one for each
    // stretch between them.
    while (!out.Records.empty()) {
      int64_t stretches = 0;
      size_t pos = 0;
      for (const TRecordSpan& r : out.Records) {
        stretches += r.Begin != pos;
        pos = r.End;
      }
      stretches += pos != size;
      if (static_cast<int64_t>(out.Records.size()) + stretches <= count) break;
      out.Records.pop_back();
    }
    // Unless the rest run on from them, one after another, to the end of
    // the bytes or of a blank run that ends them.
    bool runOn = out.Records.size() < all.size() && readings.BlankFrom(all.back().End);
    for (size_t k = out.Records.size(); runOn && k < all.size(); ++k) {
      runOn = all[k].Begin == (k == 0 ? 0 : all[k - 1].End);
    }
    if (runOn) out.Records = all;
  }
  const auto written = static_cast<int64_t>(out.Records.size());
  const bool toldAtAll = !moreTables || written < count;
  size_t pos = 0;
  for (size_t r = 0; toldAtAll && r <= out.Records.size(); ++r) {
    const size_t next = r < out.Records.size() ? out.Records[r].Begin : size;
    if (next != pos) {
      out.Stretches.push_back({static_cast<int32_t>(r) - 1,
                               r < out.Records.size() ? static_cast<int32_t>(r) : -1,
                               static_cast<int64_t>(pos), static_cast<int64_t>(next), -1, 0, -1});
    }
    if (r < out.Records.size()) pos = out.Records[r].End;
  }
  // In each stretch, the records that cover the most of its bytes, no two
  // overlapping, and of several such choices the one that takes the first
  // record where they differ: weighed from each place to the stretch's end.
  for (TDamagedStretch& stretch : out.Stretches) {
    if (moreTables) break;
    const auto from = static_cast<size_t>(stretch.From);
    const auto to = static_cast<size_t>(stretch.To);
    if (to <= from) continue;
    // cover[p]: the most bytes records from p on, ending within, can cover.
    std::vector<size_t> cover(to - from + 1, 0);
    auto fits = [&](size_t p) { return readings.End(p) != 0 && readings.End(p) <= to; };
    for (size_t p = to; p-- > from;) {
      cover[p - from] = cover[p - from + 1];
      if (fits(p)) {
        const size_t end = readings.End(p);
        cover[p - from] = std::max(cover[p - from], end - p + cover[end - from]);
      }
    }
    for (size_t p = from; p < to;) {
      if (fits(p) && readings.End(p) - p + cover[readings.End(p) - from] == cover[p - from]) {
        out.SetAside.push_back({p, readings.End(p)});
        ++stretch.SetAside;
        p = readings.End(p);
      } else {
        ++p;
      }
    }
  }
  if (out.Stretches.empty() && written < count) {
    out.Stretches.push_back({static_cast<int32_t>(written) - 1, -1, static_cast<int64_t>(size),
                             static_cast<int64_t>(size), -1, 0, -1});
  }
  if (out.Stretches.size() == 1 && written < count) {
    out.Stretches[0].Lost = static_cast<int32_t>(count - written);
  }
  return out;
}

std::string Difference(const TRecovered& rescue, const TRecovered& reference) {
  auto spans = [](const TRecovered& r) {
    std::string s;
    for (const TRecordSpan& span : r.Records) {
      s += " " + std::to_string(span.Begin) + "-" + std::to_string(span.End);
    }
    s += " |";
    for (const TDamagedStretch& d : r.Stretches) {
      s += " [" + std::to_string(d.From) + "," + std::to_string(d.To) + ") after " +
           std::to_string(d.LastBefore) + " before " + std::to_string(d.FirstAfter) + " lost " +
           std::to_string(d.Lost);
    }
    return s;
  };
  const std::string a = spans(rescue);
  const std::string b = spans(reference);
  return a == b ? std::string() : "rescue:" + a + "\nreference:" + b;
}

}  // namespace qrl2::testing
