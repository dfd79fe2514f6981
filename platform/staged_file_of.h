// The staged file that each system's implementation hands out, over that
// system's own staging of a file under a temporary name. For the
// implementations only.
#ifndef CVT2CSV_PLATFORM_STAGED_FILE_OF_H_
#define CVT2CSV_PLATFORM_STAGED_FILE_OF_H_

#include <memory>
#include <string>
#include <utility>

#include "platform/files.h"

namespace platform {

// Opens a file for reading, letting others delete it meanwhile; null when it
// cannot be opened, and then `failure` says why.
std::unique_ptr<TByteSource> OpenDeletableInput(const std::string& name, TFileFailure& failure);

// `TStaging` gives Commit(bool replace); `path` and `folder` are the names
// of its temporary file and of the folder in the forms a library takes.
template <class TStaging>
class TStagedFileOf final : public TStagedFile {
 public:
  TStagedFileOf(std::unique_ptr<TStaging> staging, std::string path, std::string folder,
                bool replace)
      : Staging_(std::move(staging)),
        Path_(std::move(path)),
        Folder_(std::move(folder)),
        Replace_(replace) {}
  const std::string& Path() const override { return Path_; }
  const std::string& Folder() const override { return Folder_; }
  std::unique_ptr<TByteSource> ReadBack() const override {
    TFileFailure failure;
    std::unique_ptr<TByteSource> file = OpenDeletableInput(Path_, failure);
    if (!file) ThrowIoError(failure.Code);
    return file;
  }
  void Commit() override { Staging_->Commit(Replace_); }

 private:
  std::unique_ptr<TStaging> Staging_;
  std::string Path_;
  std::string Folder_;
  bool Replace_;
};

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_STAGED_FILE_OF_H_
