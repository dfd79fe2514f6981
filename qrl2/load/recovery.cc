#include "qrl2/load/recovery.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

#include "qrl2/load/record_walk.h"
#include "qrl2/load/zero_runs.h"

namespace qrl2 {
namespace {

// How far before the records it holds a value's text may begin for them to
// be weighed as that value's bytes: room for a short label before an
// export. Any further, misaligned reads of lengths in damaged bytes would
// land on a record's end too often.
constexpr size_t kFramedLead = 64;
// The most records that a value is taken to hold, where records read in a
// damaged record's value or in a value of a record just after damage:
// misaligned reads of lengths point far, and each costs the records up to
// where it points.
constexpr size_t kFramedRecords = 64;

// The records' bytes as a rescue reads them: a record that touches a long
// run of zeros cannot be read, as one with an impossible length cannot.
class TRecordReader {
 public:
  TRecordReader(std::string_view bytes, size_t fieldCount, bool lowFirst, int64_t fileSize)
      : Bytes_(bytes),
        Layout_(fieldCount, lowFirst, fileSize < 0 ? 0 : static_cast<uint64_t>(fileSize)),
        Zeros_(FindZeroRuns(bytes, ShortestZeroRun(fieldCount))) {}

  size_t Size() const { return Bytes_.size(); }
  size_t SmallestRecord() const { return static_cast<size_t>(Layout_.SmallestRecord()); }

  // Reads the record at `at`; its end in `end` when it is whole.
  TRecordShape Read(size_t at, size_t& end) const {
    const TWalked walked = Layout_.Walk(Bytes_.data(), Bytes_.size(), at);
    if (walked.Shape != TRecordShape::Whole) return walked.Shape;
    end = static_cast<size_t>(walked.At);
    return TouchesZeros(at, end) ? TRecordShape::BadLength : TRecordShape::Whole;
  }

  // `at`, or the end of the run of zeros that holds it.
  size_t PastZeros(size_t at) const {
    const auto run = FirstRunEndingAfter(at);
    return run != Zeros_.end() && run->Begin <= at ? run->End : at;
  }

  // Whether reading may go on at `at`: kReadsAgain records read whole from
  // there, or fewer that end the bytes, the last of them ending past
  // `damage`; the end of each in `ends`.
  bool ReadsAgainAt(size_t at, size_t damage, std::vector<size_t>& ends) const {
    ends.clear();
    for (int32_t i = 0; i < kReadsAgain && at < Size(); ++i) {
      size_t end = 0;
      if (Read(at, end) != TRecordShape::Whole) return false;
      ends.push_back(end);
      at = end;
    }
    return !ends.empty() && at > damage;
  }

  // Drops from `starts` each place whose first record holds kReadsAgain
  // records or more of the chain from the place whose chain reads its
  // records soonest (`nearest`), that chain ending where the record ends,
  // and not all of them inside one of its values: such a record is a length
  // that a damaged byte made long, landing on a record's end, and the
  // records inside it are the reading. Records that one value holds may be
  // an export kept in a note, and both readings stay. Returns the places
  // dropped.
  std::vector<size_t> DropOuterRecords(std::vector<size_t>& starts, size_t nearest) const {
    std::vector<std::pair<size_t, size_t>> firsts;  // Each place, and its first record's end.
    size_t farthest = 0;
    for (size_t a : starts) {
      size_t end = 0;
      if (a == nearest || Read(a, end) != TRecordShape::Whole) continue;
      firsts.emplace_back(a, end);
      farthest = std::max(farthest, end);
    }
    // The nearest chain's places, as far as the records that may hold them.
    std::vector<size_t> chain;
    for (size_t at = nearest, end = 0; at <= farthest; at = end) {
      chain.push_back(at);
      if (Read(at, end) != TRecordShape::Whole) break;
    }
    std::vector<size_t> outer;
    for (const auto& [a, end] : firsts) {
      if (!std::binary_search(chain.begin(), chain.end(), end)) continue;
      const auto inside = std::lower_bound(chain.begin(), chain.end(), end) -
                          std::upper_bound(chain.begin(), chain.end(), a);
      const size_t first = *std::upper_bound(chain.begin(), chain.end(), a);
      if (inside >= kReadsAgain && !InOneValue(a, first, end)) outer.push_back(a);
    }
    for (size_t a : outer) starts.erase(std::find(starts.begin(), starts.end(), a));
    return outer;
  }

  // Drops from `starts` each place whose chain fails just where a value that
  // holds it ends, in a record of another place's chain (see Meet).
  void DropHeldChains(std::vector<size_t>& starts) const {
    std::vector<size_t> held;
    for (size_t i = 0; i < starts.size(); ++i) {
      size_t pos = starts[i];
      size_t end = 0;
      for (size_t n = 0; n < kFramedRecords && Read(pos, end) == TRecordShape::Whole; ++n) {
        pos = end;
      }
      if (pos < Size() && Read(pos, end) != TRecordShape::Whole &&
          EndsAValueOfAnother(starts, i, pos)) {
        held.push_back(starts[i]);
      }
    }
    for (size_t a : held) starts.erase(std::find(starts.begin(), starts.end(), a));
  }

  // Whether one value of the whole record at `at` holds the bytes from
  // `from` to `to`.
  bool InOneValue(size_t at, size_t from, size_t to) const { return to <= ValueEnd(at, from); }

  // The end of the value of the whole record at `at` whose text holds
  // `from`; 0 where none does.
  size_t ValueEnd(size_t at, size_t from) const {
    return Layout_.EndOfValueHolding(Bytes_.data(), Size(), at, from);
  }

  // Whether the record at `at` fails only on a length that runs beyond the
  // whole file: a file cut inside a value longer than what is left of it
  // reads so.
  bool RunsPastTheFile(size_t at) const {
    const TWalked walked = Layout_.Walk(Bytes_.data(), Bytes_.size(), at);
    return walked.Shape == TRecordShape::BadLength &&
           Layout_.Length(Bytes_.data() + walked.At) <= kLongestString;
  }

  // Whether a record starts at `at`: one reads whole there, or the bytes
  // end there or inside it.
  bool StartsARecord(size_t at) const {
    size_t end = 0;
    return at == Size() || Read(at, end) != TRecordShape::BadLength;
  }

  // How many records from `at` read whole to the end of the bytes, up to
  // `most`; more than `most` where they read on or fail before it.
  size_t RecordsToTheEnd(size_t at, size_t most) const {
    size_t n = 0;
    for (size_t end = 0; n <= most && at < Size() && Read(at, end) == TRecordShape::Whole; ++n) {
      at = end;
    }
    return at == Size() ? n : most + 1;
  }

  // Where the record at `at` can no longer be read: past the first length
  // in it that cannot be, or `at` where it fails otherwise (zeros reach it).
  size_t UnreadableFrom(size_t at) const {
    const TWalked walked = Layout_.Walk(Bytes_.data(), Bytes_.size(), at);
    return walked.Shape == TRecordShape::BadLength ? static_cast<size_t>(walked.At) + kLengthSize
                                                   : at;
  }

  // The places on the chain from `at`, past its first record, where a value
  // whose length lies in [from, to) would end: the records up to there may
  // be that value's bytes (a note may hold an export) in a record that
  // damage made unreadable, rather than records of their own, and reading
  // may go on at such a place as well.
  std::vector<size_t> FramedEnds(size_t from, size_t to, size_t at) const {
    std::vector<size_t> ends;
    to = std::min(to, at);
    from = std::max(from, at - std::min(at, kLengthSize + kFramedLead));
    for (size_t p = from; p < to && at - p >= kLengthSize; ++p) {
      p = PastZeros(p);
      if (p >= to || at - p < kLengthSize) break;
      const uint32_t length = Layout_.Length(Bytes_.data() + p);
      const uint64_t end = uint64_t{p} + kLengthSize + length;
      if (end >= at + SmallestRecord() && end <= Size()) {
        ends.push_back(static_cast<size_t>(end));
      } else if (end > Size() && length <= Layout_.Longest()) {
        // A value that the end of the bytes cuts holds all the chain after it.
        ends.push_back(Size());
      }
    }
    std::sort(ends.begin(), ends.end());
    std::vector<size_t> framed;
    size_t walked = 0;
    for (size_t pos = at, end = 0; !ends.empty() && pos <= ends.back() && walked++ < kFramedRecords;
         pos = end) {
      if (pos != at && std::binary_search(ends.begin(), ends.end(), pos)) framed.push_back(pos);
      const TRecordShape shape = Read(pos, end);
      if (shape == TRecordShape::Whole) continue;
      // So does one that holds a chain that the end of the bytes cuts.
      if (shape == TRecordShape::Cut && pos < Size() && ends.back() == Size()) {
        framed.push_back(Size());
      }
      break;
    }
    return framed;
  }

  // Follows the chains that start at `starts` until they have all met:
  // chains meet where one reaches a place another stands on (every chain
  // that ends the bytes meets the others there). Gives the place where they
  // last met, and the earliest of their starts. Where a chain cannot go on
  // before they have met, the bytes hold two readings up to there, and
  // neither is taken: that place is given, with the earliest start, and in
  // `rivals` where the others stand, readings that the search after that
  // place must weigh.
  void Meet(const std::vector<size_t>& starts, size_t& meet, size_t& earliest,
            std::vector<size_t>& rivals) const {
    rivals.clear();
    earliest = *std::min_element(starts.begin(), starts.end());
    meet = earliest;
    // Where each chain not yet met stands, and how many records it read;
    // the one that stands first goes on.
    std::vector<size_t> at = starts;
    std::vector<size_t> read(at.size(), 0);
    std::vector<size_t> from = starts;  // Where each chain not yet met started.
    auto drop = [&](size_t i) {
      at.erase(at.begin() + static_cast<std::ptrdiff_t>(i));
      read.erase(read.begin() + static_cast<std::ptrdiff_t>(i));
      from.erase(from.begin() + static_cast<std::ptrdiff_t>(i));
    };
    while (at.size() > 1) {
      const auto next = std::min_element(at.begin(), at.end());
      const auto i = static_cast<size_t>(next - at.begin());
      size_t end = 0;
      if (Read(*next, end) != TRecordShape::Whole) {
        // A chain that fails just where a value that holds it ends, in a
        // record of another chain, read that value's bytes (an export kept
        // in a note): it is no reading of its own. Nor is one that fails
        // once another has read kReadsAgain records whole to the end of the
        // bytes: that one needs no further stretch. A lone record that ends
        // the bytes is no such chain: a misaligned length may land there.
        bool ended = false;
        for (size_t j = 0; j < at.size(); ++j) ended |= at[j] == Size() && read[j] >= kReadsAgain;
        if (EndsAValueOfAnother(from, i, *next) || ended) {
          drop(i);
          continue;
        }
        meet = *next;
        // A lone record that runs far is no chain to weigh.
        for (size_t j = 0; j < at.size(); ++j) {
          if (j != i && read[j] >= kReadsAgain) rivals.push_back(at[j]);
        }
        return;
      }
      ++read[i];
      const auto met = std::find(at.begin(), at.end(), end);
      if (met != at.end()) {
        meet = end;
        const auto m = static_cast<size_t>(met - at.begin());
        read[m] = std::max(read[m], read[i]);
        drop(i);  // It goes on as the chain it met.
      } else {
        *next = end;
      }
    }
  }

 private:
  // Whether a value of a whole record on another chain of those that start
  // at `from` begins before the i-th chain's start and ends at `to`.
  bool EndsAValueOfAnother(const std::vector<size_t>& from, size_t i, size_t to) const {
    for (size_t j = 0; j < from.size(); ++j) {
      if (from[j] >= from[i]) continue;
      size_t pos = from[j];
      size_t end = 0;
      while (Read(pos, end) == TRecordShape::Whole && end <= from[i]) pos = end;
      if (pos < from[i] && end >= to && Read(pos, end) == TRecordShape::Whole &&
          ValueEnd(pos, from[i]) == to) {
        return true;
      }
    }
    return false;
  }

  std::vector<TZeroRun>::const_iterator FirstRunEndingAfter(size_t at) const {
    return std::upper_bound(Zeros_.begin(), Zeros_.end(), at,
                            [](size_t offset, const TZeroRun& run) { return offset < run.End; });
  }
  bool TouchesZeros(size_t begin, size_t end) const {
    const auto run = FirstRunEndingAfter(begin);
    return run != Zeros_.end() && run->Begin < end;
  }

  std::string_view Bytes_;
  TRecordLayout Layout_;
  std::vector<TZeroRun> Zeros_;
};

// A damaged stretch of bytes, as the records are read.
struct TGap {
  size_t From;
  size_t To;
  size_t Holds;  // The fewest records it held.
};

// The search for where reading goes on after damage found at `damage`:
// places where a chain that passes the damage starts, from inside the last
// kReadsAgain records read since `segment` (the first record read after the
// last stretch) on, but never before `notBefore`, just after where reading
// last went on, nor at a place that the records read, or a chain found, reach,
// nor at a place passed over.
class TSearch {
 public:
  TSearch(const TRecordReader& reader, const std::vector<TRecordSpan>& kept, size_t segment,
          size_t damage, size_t notBefore, const std::vector<size_t>& passedOver)
      : Reader_(reader), Damage_(damage), PassedOver_(passedOver) {
    const size_t back = kept.size() - std::min<size_t>(kReadsAgain, kept.size() - segment);
    Next_ = std::max((back < kept.size() ? kept[back].Begin : damage) + 1, notBefore);
    Unreadable_ = reader.UnreadableFrom(damage);
    for (size_t i = back; i < kept.size(); ++i) Reached_.push_back(kept[i].End);
  }

  // Looks for places up to `until`, and no further than where the nearest
  // of the chains found reads its kReadsAgain records: a place inside the
  // damage may start a record that runs far, whose chain ends far.
  void LookUpTo(size_t until) {
    std::vector<size_t> ends;
    for (size_t& p = Next_; p < std::min({until, Nearest_, Reader_.Size()}); ++p) {
      p = Reader_.PastZeros(p);
      if (p >= std::min({until, Nearest_, Reader_.Size()})) break;
      if (std::find(Reached_.begin(), Reached_.end(), p) != Reached_.end()) continue;
      if (std::binary_search(PassedOver_.begin(), PassedOver_.end(), p)) continue;
      if (OnAChain(p)) continue;
      if (!Reader_.ReadsAgainAt(p, Damage_, ends)) continue;
      if (HoldsTheRecordsRead(p, ends.front())) continue;
      Starts_.push_back(p);
      ChainEnds_.push_back(ends.back());
      Nearest_ = std::min(Nearest_, ends.back());
      // A chain is followed from its first record's end on.
      Frontiers_.push({ends.front(), Starts_.size() - 1});
    }
  }
  // Takes `places` as places found too, each where its chain passes the
  // damage; or, where `framed`, each where a value would end on a chain
  // found and a record starts, however few read on after it: the chain's
  // records before it are then that value's bytes in one reading.
  void Add(const std::vector<size_t>& places, bool framed = false) {
    std::vector<size_t> ends;
    for (size_t p : places) {
      if (std::find(Starts_.begin(), Starts_.end(), p) != Starts_.end()) continue;
      const bool reads = Reader_.ReadsAgainAt(p, Damage_, ends);
      if (!reads && !(framed && Reader_.StartsARecord(p))) continue;
      Starts_.push_back(p);
      ChainEnds_.push_back(reads ? ends.back() : p);
      if (reads) Nearest_ = std::min(Nearest_, ends.back());
    }
  }
  // Takes as places found, for each place found, where a value that lies in
  // the damage would end on its chain (see FramedEnds).
  void AddFramed() {
    const size_t found = Starts_.size();
    for (size_t i = Framed_; i < found; ++i) {
      Add(Reader_.FramedEnds(Unreadable_, Starts_[i], Starts_[i]), true);
      // Or a length just where the chain failed: a chain that read the
      // records of a value before it fails where the next value begins.
      if (Unreadable_ != Damage_) Add(Reader_.FramedEnds(Damage_, Damage_ + 1, Starts_[i]), true);
    }
    Framed_ = Starts_.size();  // The places it added are not looked at again.
  }
  size_t LookedTo() const { return Next_; }
  // Of `starts`, places found, the one whose kReadsAgain records end soonest.
  size_t NearestOf(const std::vector<size_t>& starts) const {
    return *std::min_element(starts.begin(), starts.end(),
                             [&](size_t a, size_t b) { return ChainEnd(a) < ChainEnd(b); });
  }
  const std::vector<size_t>& Starts() const { return Starts_; }
  // Where the kReadsAgain records of the chain found at `start` end.
  size_t ChainEnd(size_t start) const {
    return ChainEnds_[static_cast<size_t>(std::find(Starts_.begin(), Starts_.end(), start) -
                                          Starts_.begin())];
  }

 private:
  // Whether the first record at `at`, which ends at `end`, holds
  // kReadsAgain of the records read whole before the damage: a misaligned
  // length around them, whose values would stand for theirs.
  bool HoldsTheRecordsRead(size_t at, size_t end) const {
    const auto held = std::count_if(Reached_.begin(), Reached_.end(),
                                    [&](size_t e) { return at < e && e <= end; });
    return held >= kReadsAgain;
  }

  // Whether a chain found reaches `at`: a place on it starts no reading of
  // its own. Each chain is followed only as far as the search has come, the
  // one that has come least first.
  bool OnAChain(size_t at) {
    while (!Frontiers_.empty() && Frontiers_.top().first < at) {
      auto [frontier, chain] = Frontiers_.top();
      Frontiers_.pop();
      size_t end = 0;
      if (Reader_.Read(frontier, end) == TRecordShape::Whole) Frontiers_.push({end, chain});
    }
    return !Frontiers_.empty() && Frontiers_.top().first == at;
  }

  const TRecordReader& Reader_;
  const size_t Damage_;
  const std::vector<size_t>& PassedOver_;  // Places passed over, in order.
  size_t Unreadable_;  // Where the damaged record's bytes can no longer be read.
  size_t Framed_ = 0;  // How many of the places found had their framed ends added.
  size_t Next_;
  std::vector<size_t> Reached_;  // The ends of the records read before the damage.
  std::vector<size_t> Starts_;
  std::vector<size_t> ChainEnds_;
  size_t Nearest_ = SIZE_MAX;  // The nearest end of a chain found's kReadsAgain records.
  // How far each chain found is followed, the nearest on top.
  std::priority_queue<std::pair<size_t, size_t>, std::vector<std::pair<size_t, size_t>>,
                      std::greater<>>
      Frontiers_;
};

// The fewest records a chain that goes on after damage must read before
// further damage for any of them to be taken.
constexpr size_t kTrusted = 2 * kReadsAgain;

// How often a search widens to take in the records that the chain it goes
// on with first reads, before it settles.
constexpr int kWidenings = 8;

// How many times a search starts again without the places it passed over,
// so that places on their chains are looked at.
constexpr int kSearches = 8;

// The fewest records the stretches held, all told.
size_t HeldBy(const std::vector<TGap>& gaps) {
  size_t held = 0;
  for (const TGap& gap : gaps) held += gap.Holds;
  return held;
}

// Where reading goes on after damage found at `damage` (see TSearch), the
// places in `rivals` weighed too: the place `meet` where the chains of the
// places found meet, and the earliest of those places; in `rivals`, where
// the chains that had not met stood, where one could not go on before they
// met. False when there is none.
bool GoOn(const TRecordReader& reader, const std::vector<TRecordSpan>& kept, size_t segment,
          size_t damage, size_t notBefore, size_t& meet, size_t& earliest,
          std::vector<size_t>& rivals) {
  std::vector<size_t> passedOver;  // Places whose first record holds the reading, in order.
  std::vector<size_t> next;
  for (int search = 0; search < kSearches; ++search) {
    TSearch places(reader, kept, segment, damage, notBefore, passedOver);
    places.LookUpTo(reader.Size());
    places.Add(rivals);
    places.AddFramed();
    if (places.Starts().empty()) return false;
    std::vector<size_t> starts = places.Starts();
    reader.DropHeldChains(starts);
    const std::vector<size_t> outer = reader.DropOuterRecords(starts, places.NearestOf(starts));
    if (!outer.empty() && search + 1 < kSearches) {
      // Again without them: places on their chains were not looked at.
      passedOver.insert(passedOver.end(), outer.begin(), outer.end());
      std::sort(passedOver.begin(), passedOver.end());
      continue;
    }
    // Alternatives are looked for among the records that the chain reading
    // goes on with first reads: where chains meet, or one drops out, that
    // chain may start later than the window first taken in.
    for (int i = 0; i < kWidenings; ++i) {
      meet = earliest = starts.front();
      next.clear();
      if (starts.size() > 1) reader.Meet(starts, meet, earliest, next);
      const size_t needed = std::max(places.ChainEnd(earliest), meet);
      if (needed <= places.LookedTo()) break;
      places.LookUpTo(needed);
      places.AddFramed();
      starts = places.Starts();
    }
    rivals = next;
    return true;
  }
  return false;
}

}  // namespace

// How a rescue reads the records, and why.
//
// The records are read in a chain, each after the one before. Where the
// chain cannot go on, a damaged stretch begins:
// - where the bytes end inside a record, that record is cut and the rescue
//   ends there, whatever its bytes hold; so does a length beyond the whole
//   file (a value longer than what a cut left), where the reading vouches
//   for its record (the table's first, or after eight records read on), at
//   most 64 records read whole after it to the end, and the head's count
//   leaves room for what a cut took;
// - a record that holds a length that cannot be (negative, or beyond the
//   whole file), or any of whose bytes lie in a run of zeros of
//   ShortestZeroRun or more, cannot be read: such a run reads as empty
//   records, which are no evidence, and blanks the values of the record in
//   which it begins or ends.
// Reading then goes on at a place, from inside the last kReadsAgain records
// read on, where kReadsAgain records read whole in a chain that passes the
// damage (or fewer that end the bytes). Where several such places lie
// within the first of their chains, the chains are followed until they meet;
// the records of any of them before the place where they meet are left out:
// the bytes cannot tell which reading is true, and a record they cannot
// vouch for is never taken; nor are the records of a chain that start
// before the damage, which the records read up to it explain as well.
// Where a length in the damaged record (past its impossible length, or
// just where a chain read before failed), at most 64 bytes before such a
// place, would end a value on that place's chain (or run past the end of
// the bytes, where the chain reaches it), that end is weighed too, however
// few records read on after it: the records up to it may be that value's
// (an export kept in a note). Where one cannot go on before they meet, the
// search after that place weighs the others too. A place whose first record
// holds such a chain is passed over for it, unless one of its values holds
// that chain (a note may hold an export): then both are left out. Where
// other tables follow, reading never goes on after damage, since this
// table's end is not known. Each stretch holds at least one record, and the
// records read whole in it that the reading left out, so no more records are
// taken than the head's count less what the stretches held: where a reading
// holds more, as many records just after each stretch are left out (a value
// that holds records reads as records there). Where the bytes end after a
// whole record and the head promised more records than the stretches are
// likely to have held, in records of the size of the smallest read, the end
// is a stretch too. The cost grows with the size of the damage, a run of
// zeros passed in one step.
TRecovered RecoverRecords(std::string_view bytes, int32_t recordCount, size_t fieldCount,
                          bool lowFirst, int64_t fileSize, bool moreTables) {
  const TRecordReader reader(bytes, fieldCount, lowFirst, fileSize);
  const size_t size = reader.Size();
  const size_t expected = static_cast<size_t>(std::max(recordCount, 0));
  // Where other tables follow, this one's records end at its count.
  const size_t most = moreTables ? expected : SIZE_MAX;
  std::vector<TRecordSpan> kept;
  std::vector<TGap> gaps;
  size_t pos = 0;
  size_t segment = 0;          // The first record read since reading last went on.
  std::vector<size_t> rivals;  // Readings that the next search weighs.
  for (;;) {
    TRecordShape shape = TRecordShape::Whole;
    size_t end = 0;
    while (kept.size() < most && (shape = reader.Read(pos, end)) == TRecordShape::Whole) {
      kept.push_back({pos, end});
      pos = end;
    }
    if (kept.size() >= most) break;
    if (pos == size) {
      // The bytes end after a whole record: damage there too where the head
      // promised more than the stretches are likely to have held, in
      // records of the size of the smallest read (a file cut at a record's
      // end looks whole).
      size_t recordSize = kept.empty() ? reader.SmallestRecord() : SIZE_MAX;
      for (const TRecordSpan& record : kept) {
        recordSize = std::min(recordSize, record.End - record.Begin);
      }
      recordSize = std::max(recordSize, reader.SmallestRecord());
      size_t likelyHeld = 0;
      for (size_t g = 0, covered = 0; g < gaps.size(); ++g) {
        // Stretches found one after another at the same damage overlap.
        const size_t from = std::max(gaps[g].From, covered);
        if (gaps[g].To <= from) continue;
        likelyHeld += (gaps[g].To - from) / recordSize + 1;
        covered = gaps[g].To;
      }
      if (kept.size() + likelyHeld < expected) gaps.push_back({size, size, 1});
      break;
    }
    // A chain that went on after damage and reads fewer than kTrusted
    // records before more damage vouches for none of them: such chains
    // start in values that hold records and in misaligned bytes.
    const bool resumed = !gaps.empty();  // Every stretch so far was gone on from.
    const size_t read = kept.size();
    if (resumed && kept.size() - segment < kTrusted) kept.resize(segment);
    // A cut is a cut: nothing inside it is looked at. Where another table
    // follows, nothing after damage is this table's for sure.
    if (shape == TRecordShape::Cut || moreTables) {
      gaps.push_back({pos, size, 1});
      break;
    }
    size_t meet = 0;
    size_t earliest = 0;
    const size_t notBefore = resumed ? gaps.back().To + 1 : 0;
    if (!GoOn(reader, kept, segment, pos, notBefore, meet, earliest, rivals)) {
      gaps.push_back({pos, size, 1});
      break;
    }
    // A length that runs beyond the whole file, in a record that the
    // reading vouches for, with no more than a value's worth of records
    // after it to the end, is read as a cut too, where the head's count
    // leaves room for what a cut would have taken: the file may end inside
    // that value, and the records may be its bytes. The records read that
    // the reading going on after the damage does not hold are still left
    // out: a length too long in the last of them reads the same.
    bool cut = false;
    if ((!resumed || read - segment >= kTrusted) && reader.RunsPastTheFile(pos)) {
      const size_t after = reader.RecordsToTheEnd(meet, kFramedRecords);
      cut = after <= kFramedRecords && kept.size() + HeldBy(gaps) + 1 + after < expected;
    }
    // A reading that goes on before the damage holds none of the records
    // read up to it, which, with the same chain taken on past the damage,
    // explain the bytes as well (a length too long in the last of them, or
    // a misaligned record run long across the damage): the records of
    // neither before the damage are written.
    for (size_t next = 0; meet < pos && reader.Read(meet, next) == TRecordShape::Whole;) {
      meet = next;
    }
    // A reading that goes on at `earliest` does not hold the records read
    // on past it; and where less than a record would lie between the last
    // of them and the place where reading goes on, that record's own length
    // was too short: it is damaged.
    // The record read last is the damaged one where reading goes on inside
    // it or just after it; otherwise the damage began at a record of its own.
    const bool lastDamaged = kept.size() > segment && kept.back().Begin < earliest &&
                             earliest < kept.back().End + reader.SmallestRecord();
    while (kept.size() > segment && kept.back().End > earliest) kept.pop_back();
    if (kept.size() > segment && earliest - kept.back().End < reader.SmallestRecord()) {
      kept.pop_back();
    }
    const size_t from = kept.empty() ? 0 : std::min(kept.back().End, pos);
    if (cut) {
      gaps.push_back({from, size, 1});
      break;
    }
    // The stretch held the records left out of the reading, for one reading
    // holds them, and the damaged record.
    gaps.push_back({from, meet, std::max<size_t>(read - kept.size() + (lastDamaged ? 0 : 1), 1)});
    pos = meet;
    segment = kept.size();
  }

  // A reading that holds more than the head's count leaves room for, after
  // what the stretches held, may hold records written into a value just
  // after a stretch, or the head may count fewer records than the file
  // holds: both readings explain the bytes, so as many records just after
  // each stretch, and those past the count, are left out alike.
  const size_t held = HeldBy(gaps);
  const size_t room = expected > held ? expected - held : 0;
  const size_t excess = kept.size() > room ? kept.size() - room : 0;
  const bool countKnown = excess == 0;
  std::vector<bool> drop(kept.size(), false);
  for (size_t i = room; i < kept.size(); ++i) drop[i] = true;
  for (size_t g = 0, i = 0; g < gaps.size(); ++g) {
    while (i < kept.size() && kept[i].Begin < gaps[g].To) ++i;
    for (size_t left = excess; i < kept.size() && left > 0; ++i, --left) {
      if (g + 1 < gaps.size() && kept[i].Begin >= gaps[g + 1].To) break;
      drop[i] = true;
    }
  }

  // The records kept and the stretches between them: those with no record
  // kept between them are one, and a record left out belongs to the stretch
  // before it.
  TRecovered recovered;
  std::vector<TDamagedStretch>& stretches = recovered.Stretches;
  bool open = false;  // The last stretch has no record after it yet.
  auto extend = [&](size_t from, size_t to) {
    if (!open) {
      TDamagedStretch stretch;
      stretch.LastBefore = static_cast<int32_t>(recovered.Records.size()) - 1;
      stretch.From = static_cast<int64_t>(from);
      stretches.push_back(stretch);
      open = true;
    }
    stretches.back().To = std::max(stretches.back().To, static_cast<int64_t>(to));
  };
  size_t g = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    for (; g < gaps.size() && gaps[g].To <= kept[i].Begin; ++g) extend(gaps[g].From, gaps[g].To);
    if (drop[i]) {
      extend(kept[i].Begin, kept[i].End);
      continue;
    }
    if (open) stretches.back().FirstAfter = static_cast<int32_t>(recovered.Records.size());
    open = false;
    recovered.Records.push_back(kept[i]);
  }
  for (; g < gaps.size(); ++g) extend(gaps[g].From, gaps[g].To);
  if (recovered.Stretches.size() == 1 && countKnown) {
    recovered.Stretches[0].Lost = static_cast<int32_t>(expected - recovered.Records.size());
  }
  return recovered;
}

}  // namespace qrl2
