/*
 * Writes a converted table to its target and then tells the console how that went. Save runs the
 * output that the chosen kind makes and, where the table has records set aside that this kind does
 * not hold within its own output, writes them to a second file named by UnsureName. The TSaved it
 * returns carries the status, the parts and the place of the set-aside records to Report, which
 * prints the lines and turns them into the exit code.
 */
#include "cvt2csv/save.h"

#include <algorithm>
#include <memory>
#include <string>

#include "cvt2csv/outcomes.h"
#include "platform/files.h"
#include "util/shown_text.h"
#include "util/thousands.h"

namespace cvt2csv {

// Puts the suffix before the extension, so "sub/out.csv" becomes "sub/out", the suffix, then
// ".csv".
std::string UnsureName(const std::string& output) {
  const size_t folder = platform::FolderOf(output).size();
  const size_t dot = output.rfind('.');
  // A dot inside the folder ("a.b/out") or at the very start of the name (".csv") begins no
  // extension: the suffix then goes at the end.
  const size_t stem = dot == std::string::npos || dot <= folder ? output.size() : dot;
  return output.substr(0, stem) + std::string(qrl2::kSetAsideSuffix) + output.substr(stem);
}

// A failure of the second file becomes the status of the whole save, though the first has already
// been written by then. Parts describes the first output only.
TSaved Save(const qrl2::TQrl2& table, const TSave& save) {
  std::unique_ptr<qrl2::TOutput> output = save.Kind->Make(save.Settings);
  TSaved saved;
  saved.Status = qrl2::WriteOutput(table, save.Target, *output);
  saved.Parts = output->Parts();
  saved.SetAsideIn = saved.Parts.SetAside;
  const qrl2::TQrl2* aside = table.SetAside();
  // Standard output has no name to put a second file beside, so nothing more is written there.
  if (!saved.Status.Ok() || aside == nullptr || save.Kind->SetAsideWithin ||
      save.Target.StandardOutput) {
    return saved;
  }
  qrl2::TOutputTarget beside = save.Target;
  beside.Name = UnsureName(save.Target.Name);
  std::unique_ptr<qrl2::TOutput> unsure = save.Kind->Make(save.Settings);
  saved.Status = qrl2::WriteOutput(*aside, beside, *unsure);
  if (saved.Status.Ok())
    saved.SetAsideIn = beside.Name.substr(platform::FolderOf(beside.Name).size());
  return saved;
}

std::string WrittenLine(const qrl2::TQrl2& table, const TSaved& saved, const TSave& save) {
  const auto records = static_cast<uint64_t>(table.Records().Count());
  // Both arms convert to a temporary string, which the reference keeps alive until the function
  // returns.
  const std::string& output = save.Target.StandardOutput ? "standard output" : save.Target.Name;
  const std::string name = output.substr(platform::FolderOf(output).size());
  std::string line =
      util::Thousands(records) + (records == 1 ? " record" : " records") + " went into ";
  if (!saved.Parts.Table.empty()) {
    line += "table \"" + util::ShownText(saved.Parts.Table, nullptr, util::kWhole) + "\" of ";
  }
  line += util::ShownText(name, nullptr, util::kWhole);
  if (saved.Parts.Count > 1) {
    line += " (" + std::to_string(saved.Parts.Count) + " " + save.Kind->PartName + "s)";
  }
  return line + ".";
}

int Report(const qrl2::TQrl2& table, const TSaved& saved, const TSave& save,
           const TConsole& console) {
  if (!saved.Status.Ok()) {
    console.Line(std::string("Cannot write ") + save.Kind->Name + " file.");
    if (!saved.Status.Detail.empty()) console.Line(saved.Status.Detail);
    const std::string why = qrl2::UserLineOf(saved.Status);
    if (!why.empty()) console.Line(why);
    return kExitFailure;
  }
  // Made before any line is told, so that running out of memory for it
  // never follows a line that says all went well.
  const std::string summary =
      save.Summary && !save.Quiet ? WrittenLine(table, saved, save) : std::string();
  // What a rescue lost is told even with --quiet, as failures are, and so
  // is a tail of zeros.
  int code = PrintRecovery(table, save.Shown, console, saved.SetAsideIn);
  if (saved.Parts.Count > 1 && !save.Quiet) {
    console.Line(std::string("The ") + save.Kind->Name + " holds " +
                 std::to_string(saved.Parts.Count) + " " + save.Kind->PartName + "s, " +
                 util::Thousands(saved.Parts.RecordsInEach) + " records in each but the last.");
  }
  // Withheld when PrintRecovery returned another code.
  if (code == kExitSuccess && !save.Quiet) console.Line("Conversion complete.");
  if (!save.Quiet) {
    for (const std::string& note : saved.Parts.Notes) console.Line(note);
    if (const size_t cut = saved.Parts.CutOnPaper; cut > 0) {
      console.Line(util::Thousands(cut) +
                   (cut == 1 ? " value is longer than a printed cell shows; the CSV holds it whole."
                             : " values are longer than a printed cell shows; the CSV holds them "
                               "whole."));
    }
  }
  PrintZeroTail(table, console);
  // The larger code wins, so a later success cannot hide an earlier problem.
  code = std::max(code, PrintUncounted(table, console));
  // Empty also when no summary was wanted or under --quiet.
  if (!summary.empty()) console.Line(summary);
  return code;
}

}  // namespace cvt2csv
