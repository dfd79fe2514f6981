#include "qrl2/output.h"

namespace qrl2 {

TStatus WriteOutput(const TQrl2& table, const TOutputTarget& target, TOutput& output) {
  // A file that exists is not touched without leave; one that appears later
  // is refused when the output takes its name.
  if (!target.Replace && !target.StandardOutput && platform::FileExists(target.Name)) {
    return {TErrorCause::OutputExists, 0, {}, target.Name};
  }
  TOutputPlace place;
  place.TargetName = target.Name;
  platform::TFileFailure failure;
  if (!target.StandardOutput && output.InPlace(target.Name)) {
    // Nothing staged: the output's transaction keeps the file whole.
  } else if (output.ByName()) {
    if (target.StandardOutput) return {TErrorCause::OutputNotRegular, 0, {}, "-"};
    place.Staged = platform::StageFile(target.Name, target.Replace, failure);
    if (!place.Staged) return OutputFailure(failure, target.Name);
  } else {
    place.Stream = target.StandardOutput
                       ? platform::StandardOutput()
                       : platform::CreateOutputFile(target.Name, target.Replace, failure);
    if (!place.Stream) return OutputFailure(failure, target.Name);
  }
  TStatus status;
  try {
    status = output.Begin(place, table);
    if (status.Ok()) status = output.Write(table);
    if (status.Ok()) status = output.Finish();
    // A stream took its name as it closed.
    if (status.Ok() && place.Staged) place.Staged->Commit();
  } catch (...) {
    output.Abandon();
    throw;
  }
  if (!status.Ok()) output.Abandon();
  return status;
}

}  // namespace qrl2
