/*
 * Turns what a load or a rescue found into console lines and exit codes. The functions keep no
 * state: they read the table's status, recovery report and records, so a load has to come first.
 * For a rescue, PrintRecovery asks Rescued whether there is anything to tell, then has StretchLine
 * word each damaged stretch, with Row naming the rows around it. PrintHintFor and MessageOf work
 * instead on the exception that ended a conversion.
 */
#include "cvt2csv/outcomes.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string_view>

#include "cvt2csv/options.h"
#include "platform/charset.h"
#include "util/shown_text.h"
#include "util/thousands.h"

namespace cvt2csv {
namespace {

// A row of the output as the user knows it: its number and its first
// field's value, shown safely.
std::string Row(const qrl2::TQrl2& table, int32_t index, platform::TCharset* charset) {
  // Indexes count from 0 and rows from 1, so index 2 is shown as row 3. Widening before the
  // addition keeps the largest int32_t from overflowing.
  std::string named = util::Thousands(static_cast<uint64_t>(index) + 1);
  const qrl2::TKStringList* record = table.Records().Get(index);
  // Without a first field there is nothing to quote, so the number stands alone.
  if (record == nullptr || record->Count() == 0) return named;
  return named + " (\"" + util::ShownText(record->View(0), charset) + "\")";
}

// Where a damaged stretch lies among the rows of the output.
std::string StretchLine(const qrl2::TQrl2& table, const qrl2::TDamagedStretch& stretch,
                        platform::TCharset* charset, const std::string& setAsideIn) {
  // With a head that counts 7 and a file that ends after 3 records, LastBefore is 2 and Lost is 4:
  // "after row 3", "4 more records". A negative Lost is raised to 0, as the unsigned cast would
  // turn it into a huge number.
  if (stretch.From == stretch.To && stretch.FirstAfter < 0 && stretch.LastBefore >= 0) {
    // No byte is damaged: the file ends after a whole record, where its
    // head counts more.
    return "The catalog ends after row " + Row(table, stretch.LastBefore, charset) +
           " of the output, at byte " + util::Thousands(static_cast<uint64_t>(stretch.To)) +
           ", where its head counts " +
           util::Thousands(static_cast<uint64_t>(std::max(stretch.Lost, 0))) +
           (stretch.Lost == 1 ? " more record" : " more records") +
           ": it was cut short, or its count is damaged.";
  }
  std::string line = "Damaged ";
  // A negative index means that no record was read on that side. Both sides are tested first,
  // since each later branch looks at one side and passes the other to Row as a valid index.
  if (stretch.LastBefore < 0 && stretch.FirstAfter < 0) {
    line += "throughout, no record could be read";
  } else if (stretch.LastBefore < 0) {
    line += "before row " + Row(table, stretch.FirstAfter, charset) + " of the output";
  } else if (stretch.FirstAfter < 0) {
    line += "after row " + Row(table, stretch.LastBefore, charset) +
            " of the output, to the end of the catalog";
  } else {
    line += "between rows " + Row(table, stretch.LastBefore, charset) + " and " +
            Row(table, stretch.FirstAfter, charset) + " of the output";
  }
  line += ": bytes " + util::Thousands(static_cast<uint64_t>(stretch.From)) + " to " +
          util::Thousands(static_cast<uint64_t>(stretch.To));
  // A negative Lost means that the exact number is not known, and the estimate in About takes its
  // place.
  const int32_t lost = stretch.Lost >= 0 ? stretch.Lost : stretch.About;
  // An exact 0 is still told, as "0 records lost", while an estimate of 0 or less is left out.
  // Lost -1 with About 12 gives ", about 12 records lost".
  if (lost > 0 || stretch.Lost == 0) {
    line += std::string(", ") + (stretch.Lost >= 0 ? "" : "about ") +
            util::Thousands(static_cast<uint64_t>(lost)) +
            (lost == 1 ? " record lost" : " records lost");
  }
  if (stretch.SetAside > 0) {
    const std::string aside = util::Thousands(static_cast<uint64_t>(stretch.SetAside));
    if (lost == 1) {
      line += ", it";  // The one record lost is the one set aside.
    } else {
      // "of them" needs a number of lost records before it to refer to: 3 lost and 2 set aside
      // read ", 3 records lost, 2 of them". Where none was told, or 0, the noun is written out.
      line += ", " + aside +
              (lost > 1                ? " of them"
               : stretch.SetAside == 1 ? " record"
                                       : " records");
    }
    line += setAsideIn.empty()
                ? " unsure and not written"
                : " set aside in " + util::ShownText(setAsideIn, nullptr, util::kWhole);
  }
  return line + ".";
}

}  // namespace

void PrintBanner(const TConsole& console) {
  console.Line("CVT2CSV database converter.");
  console.Line("Version " CVT2CSV_VERSION ", free software under the MIT License.");
  console.Line("This program was made to easily convert Cinevault databases to CSV files,");
  console.Line("but it can be used to convert any Quorlin file.");
  console.Line("");
}

bool Load(qrl2::TQrl2& table, const std::string& name, const TConsole& console, bool recover) {
  if (table.LoadFromFile(name, recover)) return true;
  PrintLoadFailure(table, console);
  return false;
}

void PrintLoadFailure(const qrl2::TQrl2& table, const TConsole& console) {
  console.Line("Cannot load database.");
  console.Line(qrl2::UserLineOf(table.Status()));
}

bool Rescued(const qrl2::TQrl2& table) {
  // The stretches alone are not enough: a head that counts 2 before five whole records gives no
  // stretch, yet the catalog is damaged.
  return !table.Recovery().Damage.empty() || table.Records().Count() > table.Recovery().Expected;
}

int PrintRecovery(const qrl2::TQrl2& table, platform::TCharset* charset, const TConsole& console,
                  const std::string& setAsideIn) {
  const qrl2::TRecovery& recovery = table.Recovery();
  if (!Rescued(table)) return kExitSuccess;
  const int32_t written = table.Records().Count();
  // "5 of 2 records" would make no sense, so a surplus has its own wording. The test also keeps
  // the difference positive for the unsigned cast.
  if (written > recovery.Expected) {
    console.Line("Recovered " + util::Thousands(static_cast<uint64_t>(written)) + " records, " +
                 util::Thousands(static_cast<uint64_t>(written - recovery.Expected)) +
                 " more than its head counts; the catalog is damaged.");
  } else {
    console.Line("Recovered " + util::Thousands(static_cast<uint64_t>(written)) + " of " +
                 util::Thousands(static_cast<uint64_t>(recovery.Expected)) +
                 " records; the catalog is damaged.");
  }
  for (const qrl2::TDamagedStretch& stretch : recovery.Damage) {
    console.Line(StretchLine(table, stretch, charset, setAsideIn));
  }
  // Damage decides the code, not loss: a rescue that read more records than the head counts ends
  // here too.
  return kExitRecovered;
}

void PrintZeroTail(const qrl2::TQrl2& table, const TConsole& console) {
  const int32_t zeros = table.Recovery().ZeroTail;
  if (zeros <= 0) return;
  console.Line("The last " + util::Thousands(static_cast<uint64_t>(zeros)) +
               (zeros == 1 ? " record is" : " records are") +
               " empty and the file ends in zeros: the catalog may be damaged, and --recover "
               "leaves such records out.");
}

int PrintUncounted(const qrl2::TQrl2& table, const TConsole& console) {
  const qrl2::TRecovery& recovery = table.Recovery();
  if (recovery.Uncounted <= 0) return kExitSuccess;
  const std::string more = util::Thousands(static_cast<uint64_t>(recovery.Uncounted));
  const std::string counted = util::Thousands(static_cast<uint64_t>(recovery.Expected));
  // Records with as many fields as the catalog has names are taken for its own, and the line says
  // that a rescue reads them. With another number of fields it promises less and tells that
  // number.
  if (recovery.UncountedFields == static_cast<size_t>(table.FieldNames().Count())) {
    console.Line("The catalog holds " + more + " more " +
                 (recovery.Uncounted == 1 ? "record" : "records") + " than its head counts (" +
                 counted + "), left out here: the head is damaged, and --recover reads them.");
  } else {
    console.Line("After the " + counted + " records its head counts, the catalog holds " + more +
                 " records of " + std::to_string(recovery.UncountedFields) +
                 " fields, left out here: it is damaged, and --recover tells what it can read.");
  }
  // Unlike a tail of zeros, whose records are still written, this changes the exit code.
  return kExitRecovered;
}

void PrintHintFor(const std::exception& failure, const TConsole& console) {
  // The pointer form of the cast gives null for any other kind of failure, which then gets no
  // hint.
  const auto* charset = dynamic_cast<const platform::TCharsetError*>(&failure);
  if (charset == nullptr) return;
  const std::string names =
      std::string("--charset names the code page the catalog's bytes are in (") + kCatalogCodePage +
      " in the catalog application)";
  // A page that is an output encoding is a mistake wherever the conversion failed, so it is tested
  // before the position of the byte.
  if (platform::IsOutputEncoding(charset->Page())) {
    console.Line(names + ", not the encoding wanted out: the output is UTF-8 with any --charset.");
  } else if (charset->FirstBeyondAscii()) {
    console.Line(names + ": the catalog's first byte beyond ASCII has no character in " +
                 charset->Page() + ", so its bytes may be in another page.");
  }
}

bool FailsAtFirstBeyondAscii(const qrl2::TQrl2& table, bool header, platform::TCharset& charset) {
  auto firstBeyond = [](std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      // Where char is signed, 0xE9 is negative and would never reach 0x80 without the cast.
      if (static_cast<unsigned char>(text[i]) >= 0x80) return i;
    }
    return std::string_view::npos;
  };
  // The first text beyond ASCII, as the writers meet the texts: the names,
  // then each record's values.
  auto fails = [&](std::string_view text, bool& found) {
    const size_t at = firstBeyond(text);
    if (at == std::string_view::npos) return false;
    // Set whether or not the conversion fails, so that the loops below stop at this text. In
    // "Caf\xE9" the byte is at 3, and only a failure at exactly 3 counts.
    found = true;
    std::string out;
    size_t bad = 0;
    return !charset.ToUtf8(text, out, bad) && bad == at;
  };
  bool found = false;
  const qrl2::TKStringList& names = table.FieldNames();
  for (int32_t j = 0; header && j < names.Count() && !found; ++j) {
    if (fails(names.View(j), found)) return true;
  }
  const qrl2::TKBaseList& records = table.Records();
  for (int32_t r = 0; r < records.Count() && !found; ++r) {
    const qrl2::TKStringList& values = *records.Get(r);
    for (int32_t j = 0; j < values.Count() && !found; ++j) {
      if (fails(values.View(j), found)) return true;
    }
  }
  // Reached when all the text is ASCII, or when the first text beyond it did not fail at its first
  // such byte; later texts are not tried.
  return false;
}

const char* MessageOf(const std::exception& failure) {
  // A length_error comes from a string or container asked to grow past its largest size, so it is
  // told as a lack of memory too.
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr ||
      dynamic_cast<const std::length_error*>(&failure) != nullptr) {
    return "Out of memory";
  }
  // This text belongs to the exception, so the pointer must be used while `failure` is alive.
  return failure.what();
}

}  // namespace cvt2csv
