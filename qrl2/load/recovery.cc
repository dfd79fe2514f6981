#include "qrl2/load/recovery.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <vector>

#include "qrl2/load/record_layout.h"
#include "qrl2/load/record_walk.h"
#include "qrl2/load/zero_runs.h"
#include "util/worker_thread.h"

namespace qrl2 {
namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::max() / 4;
// The places one thread looks at in a row, and how many helpers at most:
// the search is half of a rescue's time on five processors, and each place
// is looked at alone.
constexpr size_t kScanStretch = size_t{1} << 20;
constexpr unsigned kMostScanHelpers = 7;

// The bytes as the rule reads them: where a whole record starts, and ends.
class TWholeRecords {
 public:
  TWholeRecords(std::string_view bytes, size_t fieldCount, bool lowFirst, int64_t fileSize)
      : Bytes_(bytes),
        Layout_(fieldCount, lowFirst, fileSize < 0 ? 0 : static_cast<uint64_t>(fileSize)),
        Blank_(FindZeroRuns(bytes, ShortestZeroRun(fieldCount))) {
    const std::vector<TZeroRun> ff = FindRuns(bytes, '\xFF', kShortestFFRun);
    Blank_.insert(Blank_.end(), ff.begin(), ff.end());
    std::sort(Blank_.begin(), Blank_.end(),
              [](const TZeroRun& a, const TZeroRun& b) { return a.Begin < b.Begin; });
  }

  size_t Size() const { return Bytes_.size(); }
  size_t SmallestRecord() const { return static_cast<size_t>(Layout_.SmallestRecord()); }

  // The end of the whole record that starts at `at`; 0 where none does.
  size_t EndOf(size_t at) const {
    bool text = false;
    const TWalked walked = Layout_.WalkText(Bytes_.data(), Bytes_.size(), at, text);
    if (walked.Shape != TRecordShape::Whole || !text) return 0;
    const auto end = static_cast<size_t>(walked.At);
    const TZeroRun* run = FirstBlankEndingAfter(at);
    return run != nullptr && run->Begin < end ? 0 : end;
  }

  // The start and end of each whole record, as EndOf would give them, in
  // the order of their starts: the places are shared out among this
  // thread and helpers, in stretches of about a megabyte, since every
  // place must be looked at.
  void Records(std::vector<size_t>& starts, std::vector<size_t>& ends) const {
    const size_t smallest = SmallestRecord();
    const size_t places = Bytes_.size() >= smallest ? Bytes_.size() - smallest + 1 : 0;
    const size_t stretches = (places + kScanStretch - 1) / kScanStretch;
    // Made before the helpers, so that they outlive them when a start fails.
    std::vector<std::vector<size_t>> found(2 * stretches);
    std::atomic<size_t> next{0};
    auto scan = [&] {
      for (size_t i; (i = next.fetch_add(1)) < stretches;) {
        ForEachRecordIn(i * kScanStretch, std::min(places, (i + 1) * kScanStretch),
                        [&found, i](size_t p, size_t end) {
                          found[2 * i].push_back(p);
                          found[2 * i + 1].push_back(end);
                        });
      }
    };
    std::vector<std::unique_ptr<util::TWorkerThread>> helpers =
        util::StartHelpers(stretches > 1 ? util::HelpersWanted(kMostScanHelpers) : 0);
    for (auto& helper : helpers) helper->Start(scan);
    scan();
    for (auto& helper : helpers) helper->Wait();
    for (size_t i = 0; i < stretches; ++i) {
      starts.insert(starts.end(), found[2 * i].begin(), found[2 * i].end());
      ends.insert(ends.end(), found[2 * i + 1].begin(), found[2 * i + 1].end());
      found[2 * i] = {};
      found[2 * i + 1] = {};
    }
  }

  // Whether only a blank run, or nothing, follows `at`.
  bool EndsAt(size_t at) const {
    while (at < Bytes_.size()) {
      const TZeroRun* run = FirstBlankEndingAfter(at);
      if (run == nullptr || run->Begin > at) return false;
      at = run->End;
    }
    return true;
  }

  // Whether a blank run ends, or begins, at `at`.
  bool BlankEndsAt(size_t at) const {
    const TZeroRun* run = FirstBlankEndingAfter(at - 1);
    return at > 0 && run != nullptr && run->End == at;
  }
  bool BlankBeginsAt(size_t at) const {
    const TZeroRun* run = FirstBlankEndingAfter(at);
    return run != nullptr && run->Begin == at;
  }

 private:
  const TZeroRun* FirstBlankEndingAfter(size_t at) const {
    const auto run =
        std::upper_bound(Blank_.begin(), Blank_.end(), at,
                         [](size_t offset, const TZeroRun& blank) { return offset < blank.End; });
    return run == Blank_.end() ? nullptr : &*run;
  }

  // Gives `found(at, end)` for each whole record that starts at a place
  // from `from` to before `to`, as EndOf would, in the order of `at`.
  template <class TFound>
  void ForEachRecordIn(size_t from, size_t to, TFound&& found) const {
    const char* const data = Bytes_.data();
    const size_t size = Bytes_.size();
    const size_t smallest = SmallestRecord();
    // The first blank run that ends after the place looked at.
    auto run = static_cast<size_t>(
        std::upper_bound(Blank_.begin(), Blank_.end(), from,
                         [](size_t offset, const TZeroRun& blank) { return offset < blank.End; }) -
        Blank_.begin());
    for (size_t p = from; p < to; ++p) {
      while (run < Blank_.size() && Blank_[run].End <= p) ++run;
      const size_t blank = run < Blank_.size() ? Blank_[run].Begin : size;
      if (blank <= p) {
        p = Blank_[run].End - 1;
        continue;
      }
      // Most places are told apart by their first length, and most others
      // by its value's text, near: a misaligned length points far.
      if (Layout_.FieldCount() > 0) {
        const uint64_t first = Layout_.Length(data + p + kRecordPrefixSize);
        if (first > Layout_.Longest() || first > size - p - smallest) continue;
      }
      bool text = false;
      const TWalked walked = Layout_.WalkText(data, size, p, text);
      if (walked.Shape == TRecordShape::Whole && text && walked.At <= blank) {
        found(p, static_cast<size_t>(walked.At));
      }
    }
  }

  std::string_view Bytes_;
  TRecordLayout Layout_;
  std::vector<TZeroRun> Blank_;  // Blank runs, in order.
};

// The records that every reading of least cost holds between records or
// the ends of the bytes or of a blank run (see the rule), in order. The places where a piece
// of a reading can begin or end are the nodes of a graph whose paths from
// the first byte to the last are the readings: a record leads from its start
// to its end at no cost, a stretch from any node to any later one a
// smallest record on, or to the end. A forward pass gives the least cost of
// each node from the first byte, a backward one to the last; an edge lies on
// a best path where the two meet in the least cost, and on every one where
// no other such edge overlaps it; a record is then between records where no
// best stretch ends where it starts, nor starts where it ends.
std::vector<TRecordSpan> SharedByEveryBestReading(const TWholeRecords& whole, int64_t stretchCost) {
  const size_t size = whole.Size();
  const size_t smallest = whole.SmallestRecord();
  // The nodes, in order, and the node at the end of the record at each.
  std::vector<size_t> at;
  std::vector<size_t> recordStarts;
  std::vector<size_t> recordEnds;
  whole.Records(recordStarts, recordEnds);
  // The starts come in order, and the ends nearly so.
  std::vector<size_t> ends = recordEnds;
  ends.push_back(0);
  ends.push_back(size);
  std::sort(ends.begin(), ends.end());
  at.resize(recordStarts.size() + ends.size());
  std::merge(recordStarts.begin(), recordStarts.end(), ends.begin(), ends.end(), at.begin());
  ends = {};
  at.erase(std::unique(at.begin(), at.end()), at.end());
  const size_t nodes = at.size();
  constexpr size_t kNone = std::numeric_limits<size_t>::max();
  std::vector<size_t> recordTo(nodes, kNone);
  auto nodeAt = [&at](size_t offset) {
    return static_cast<size_t>(std::lower_bound(at.begin(), at.end(), offset) - at.begin());
  };
  for (size_t r = 0, node = 0; r < recordStarts.size(); ++r) {
    while (at[node] < recordStarts[r]) ++node;
    recordTo[node] = nodeAt(recordEnds[r]);
  }
  recordStarts = {};
  recordEnds = {};
  auto offset = [&at](size_t node) { return static_cast<int64_t>(at[node]); };

  // Least cost from the first byte to each node.
  const size_t last = nodes - 1;
  std::vector<int64_t> from(nodes, kNever);
  std::vector<int64_t> byStretch(nodes, kNever);  // The least cost to each by a stretch.
  from[0] = 0;
  int64_t bestBefore = kNever;  // The least of from[j] - at[j] over the nodes far enough back.
  int64_t bestOfAll = kNever;   // And over every node before: a stretch may end the bytes.
  for (size_t i = 0, j = 0; i < nodes; ++i) {
    for (; j < i && at[j] + smallest <= at[i]; ++j) {
      bestBefore = std::min(bestBefore, from[j] - offset(j));
    }
    const int64_t before = i == last ? bestOfAll : bestBefore;
    if (before < kNever) byStretch[i] = before + stretchCost + offset(i);
    from[i] = std::min(from[i], byStretch[i]);
    bestOfAll = std::min(bestOfAll, from[i] - offset(i));
    if (recordTo[i] != kNone) {
      from[recordTo[i]] = std::min(from[recordTo[i]], from[i]);
    }
  }
  const int64_t best = from[last];

  // Least cost from each node to the last byte, and which edges lie on a
  // best path: the record at each node, and the stretches from it, the
  // farthest of which ends at stretchEnd, and to it.
  std::vector<int64_t> to(nodes, kNever);
  std::vector<char> bestRecord(nodes, 0);
  std::vector<size_t> stretchEnd(nodes, 0);  // 0 where no best stretch starts.
  std::vector<char> stretchArrives(nodes, 0);
  to[last] = 0;
  // The least of to[j] + at[j] over the nodes far enough ahead, and the
  // farthest node where it is.
  int64_t bestAfter = kNever;
  size_t farthest = last;
  for (size_t i = last, j = nodes; i-- > 0;) {
    for (; j > i + 1 && at[j - 1] >= at[i] + smallest; --j) {
      if (to[j - 1] + offset(j - 1) < bestAfter) {
        bestAfter = to[j - 1] + offset(j - 1);
        farthest = j - 1;
      }
    }
    // A stretch to the end of the bytes may be shorter.
    const int64_t toTheEnd = offset(last);
    const size_t end = toTheEnd <= bestAfter ? last : farthest;
    to[i] = std::min(bestAfter, toTheEnd) + stretchCost - offset(i);
    if (from[i] + to[i] == best) stretchEnd[i] = at[end];
    if (recordTo[i] != kNone) {
      to[i] = std::min(to[i], to[recordTo[i]]);
      bestRecord[i] = from[i] + to[recordTo[i]] == best;
    }
    stretchArrives[i] = byStretch[i] + to[i] == best;
  }
  stretchArrives[last] = byStretch[last] == best;
  from = {};
  to = {};
  byStretch = {};

  // How many best stretches, and best records, start before each node.
  std::vector<uint32_t> stretchesBefore(nodes + 1, 0);
  std::vector<uint32_t> recordsBefore(nodes + 1, 0);
  for (size_t i = 0; i < nodes; ++i) {
    stretchesBefore[i + 1] = stretchesBefore[i] + (stretchEnd[i] != 0 ? 1 : 0);
    recordsBefore[i + 1] = recordsBefore[i] + static_cast<uint32_t>(bestRecord[i]);
  }
  std::vector<TRecordSpan> shared;
  size_t stretchReach = 0;  // The farthest end of a best stretch that starts at a node passed.
  size_t recordReach = 0;   // The farthest end of a best record that starts before this node.
  for (size_t i = 0; i < nodes; ++i) {
    stretchReach = std::max(stretchReach, stretchEnd[i]);
    if (bestRecord[i]) {
      const size_t end = recordTo[i];
      const bool alone = stretchReach <= at[i] && recordReach <= at[i] &&
                         stretchesBefore[end] == stretchesBefore[i + 1] &&
                         recordsBefore[end] == recordsBefore[i + 1];
      const bool between = (!stretchArrives[i] || whole.BlankEndsAt(at[i])) &&
                           (stretchEnd[end] == 0 || whole.BlankBeginsAt(at[end]));
      if (alone && between) shared.push_back({at[i], at[end]});
      recordReach = std::max(recordReach, at[end]);
    }
  }
  return shared;
}

// The stretches between the records written, in the bytes' `size`.
std::vector<TDamagedStretch> StretchesBetween(const std::vector<TRecordSpan>& records,
                                              size_t size) {
  std::vector<TDamagedStretch> stretches;
  size_t pos = 0;
  for (size_t r = 0; r <= records.size(); ++r) {
    const size_t next = r < records.size() ? records[r].Begin : size;
    if (next > pos) {
      TDamagedStretch stretch;
      stretch.LastBefore = static_cast<int32_t>(r) - 1;
      stretch.FirstAfter = r < records.size() ? static_cast<int32_t>(r) : -1;
      stretch.From = static_cast<int64_t>(pos);
      stretch.To = static_cast<int64_t>(next);
      stretches.push_back(stretch);
    }
    if (r < records.size()) pos = records[r].End;
  }
  return stretches;
}

// How many of the first records `records` in the bytes' `size` there may be
// for the head's `count`: as many as leave one for each stretch between
// them; all of them where the rest run on from those to the end.
size_t AllowedByTheCount(const std::vector<TRecordSpan>& records, const TWholeRecords& whole,
                         int64_t count) {
  const size_t size = whole.Size();
  size_t allowed = 0;
  int64_t gaps = 0;  // Between the first k records and before them.
  for (size_t k = 1; k <= records.size(); ++k) {
    const size_t before = k == 1 ? 0 : records[k - 2].End;
    if (records[k - 1].Begin > before) ++gaps;
    const int64_t after = records[k - 1].End < size ? 1 : 0;
    if (static_cast<int64_t>(k) + gaps + after <= count) allowed = k;
  }
  if (allowed == records.size() || !whole.EndsAt(records.back().End)) return allowed;
  for (size_t k = allowed; k < records.size(); ++k) {
    if (records[k].Begin != (k == 0 ? 0 : records[k - 1].End)) return allowed;
  }
  return records.size();
}

// The whole records within each stretch, as the rule sets them beside: of
// the choices of records that do not overlap, the one that covers the most
// bytes, and of those the one that takes a record where the others begin
// later.
void SetAside(const TWholeRecords& whole, TRecovered& recovered) {
  const size_t smallest = whole.SmallestRecord();
  for (TDamagedStretch& stretch : recovered.Stretches) {
    const auto from = static_cast<size_t>(stretch.From);
    const auto to = static_cast<size_t>(stretch.To);
    std::vector<TRecordSpan> within;
    for (size_t p = from; p + smallest <= to; ++p) {
      const size_t end = whole.EndOf(p);
      if (end != 0 && end <= to) within.push_back({p, end});
    }
    // The most bytes the records from the k-th on can cover, and whether
    // the k-th is taken for it.
    const size_t n = within.size();
    std::vector<size_t> most(n + 1, 0);
    std::vector<char> taken(n, 0);
    for (size_t k = n; k-- > 0;) {
      const auto after = static_cast<size_t>(
          std::lower_bound(within.begin() + static_cast<std::ptrdiff_t>(k), within.end(),
                           within[k].End,
                           [](const TRecordSpan& r, size_t at) { return r.Begin < at; }) -
          within.begin());
      const size_t take = within[k].End - within[k].Begin + most[after];
      taken[k] = take >= most[k + 1];
      most[k] = taken[k] ? take : most[k + 1];
    }
    for (size_t k = 0; k < n;) {
      if (!taken[k]) {
        ++k;
        continue;
      }
      recovered.SetAside.push_back(within[k]);
      ++stretch.SetAside;
      const size_t end = within[k].End;
      while (k < n && within[k].Begin < end) ++k;
    }
  }
}

}  // namespace

TRecovered RecoverRecords(std::string_view bytes, int32_t recordCount, size_t fieldCount,
                          bool lowFirst, int64_t fileSize, bool moreTables, int64_t stretchCost) {
  const TWholeRecords whole(bytes, fieldCount, lowFirst, fileSize);
  const size_t size = bytes.size();
  const int64_t count = std::max(recordCount, 0);
  TRecovered recovered;
  if (moreTables) {
    size_t pos = 0;
    for (size_t end = 0; static_cast<int64_t>(recovered.Records.size()) < count && pos < size &&
                         (end = whole.EndOf(pos)) != 0;
         pos = end) {
      recovered.Records.push_back({pos, end});
    }
    if (static_cast<int64_t>(recovered.Records.size()) < count) {
      recovered.Stretches = StretchesBetween(recovered.Records, size);
    }
  } else {
    recovered.Records = SharedByEveryBestReading(whole, stretchCost);
    recovered.Records.resize(AllowedByTheCount(recovered.Records, whole, count));
    recovered.Stretches = StretchesBetween(recovered.Records, size);
    SetAside(whole, recovered);
  }
  const auto written = static_cast<int64_t>(recovered.Records.size());
  if (recovered.Stretches.empty() && written < count) {
    TDamagedStretch end;
    end.LastBefore = static_cast<int32_t>(written) - 1;
    end.From = end.To = static_cast<int64_t>(size);
    recovered.Stretches.push_back(end);
  }
  if (recovered.Stretches.size() == 1 && written < count) {
    recovered.Stretches[0].Lost = static_cast<int32_t>(count - written);
  }
  uint64_t recordBytes = 0;
  for (const TRecordSpan& span : recovered.Records) recordBytes += span.End - span.Begin;
  for (TDamagedStretch& stretch : recovered.Stretches) {
    if (stretch.Lost >= 0 || written == 0 || recordBytes == 0) continue;
    const double mean = static_cast<double>(recordBytes) / static_cast<double>(written);
    stretch.About =
        static_cast<int32_t>(static_cast<double>(stretch.To - stretch.From) / mean + 0.5);
  }
  return recovered;
}

}  // namespace qrl2
