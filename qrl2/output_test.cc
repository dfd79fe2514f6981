#include "qrl2/output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/charset.h"
#include "platform/system.h"
#include "platform/testing/temp_dir.h"
#include "qrl2/output_table.h"
#include "qrl2/qrl2.h"

namespace qrl2 {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the folder holds besides `kept`: a temporary file left behind.
size_t OthersIn(const fs::path& folder, const fs::path& kept) {
  size_t others = 0;
  for (const auto& entry : fs::directory_iterator(folder)) others += entry.path() != kept;
  return others;
}

// A table whose second value has a byte that CP1253 has no character for, so
// that an output converting through it fails once it has begun writing.
void Fill(TQrl2& table) {
  table.SetTableName("Movies");
  table.AddField("Title");
  table.AddRecord();
  table.SetValue(1, "Stalker");
  table.AddRecord();
  table.SetValue(1, "Bad \xAA byte");
}

class WriteOutputRule : public ::testing::Test {
 protected:
  void SetUp() override { Fill(Table_); }

  // Each output this build writes, made for the code page named.
  template <typename TCheck>
  void ForEveryOutput(const char* page, TCheck check) {
    std::unique_ptr<platform::TCharset> charset = platform::TCharset::Open(page);
    ASSERT_NE(charset, nullptr);
    for (const TOutputKind& kind : OutputKinds()) {
      if (!kind.Built) continue;
      TOutputSettings settings;
      settings.Charset = charset.get();
      settings.ReplaceTable = true;  // A database replaces a file that is not one.
      std::unique_ptr<TOutput> output = kind.Make(settings);
      SCOPED_TRACE(kind.Name);
      check(kind, *output);
    }
  }

  TQrl2 Table_;
  platform::testing::TScopedTempDir Temp_;
};

// A failure while writing, a file that must not be replaced, and a folder
// that is not there: the earlier file stays as it was and nothing is left
// beside it, for every output.
TEST_F(WriteOutputRule, AFailedOrRefusedOutputLeavesTheEarlierFileAlone) {
  const fs::path target = Temp_.Path() / "out";
  ForEveryOutput("CP1253", [&](const TOutputKind&, TOutput& output) {
    std::ofstream(target) << "earlier";
    EXPECT_THROW(WriteOutput(Table_, {target.string()}, output), platform::TCharsetError);
    EXPECT_EQ(ReadBytes(target), "earlier");
    EXPECT_EQ(OthersIn(Temp_.Path(), target), 0u);
  });
  ForEveryOutput("CP1252", [&](const TOutputKind&, TOutput& output) {
    std::ofstream(target) << "earlier";
    const TStatus status = WriteOutput(Table_, {target.string(), false}, output);
    EXPECT_EQ(status.Cause, TErrorCause::OutputExists);
    EXPECT_EQ(ReadBytes(target), "earlier");
    EXPECT_EQ(OthersIn(Temp_.Path(), target), 0u);
  });
  ForEveryOutput("CP1252", [&](const TOutputKind&, TOutput& output) {
    const TStatus status = WriteOutput(Table_, {(Temp_.Path() / "none" / "out").string()}, output);
    EXPECT_EQ(status.Cause, TErrorCause::OutputNoFolder);
    EXPECT_NE(status.SystemCode, 0);
  });
}

TEST_F(WriteOutputRule, AWholeOutputReplacesTheEarlierFile) {
  Table_.Clear();
  Table_.AddField("Title");
  Table_.AddRecord();
  Table_.SetValue(1, "Stalker");
  const fs::path target = Temp_.Path() / "out";
  ForEveryOutput("CP1252", [&](const TOutputKind&, TOutput& output) {
    std::ofstream(target) << "earlier";
    EXPECT_TRUE(WriteOutput(Table_, {target.string()}, output).Ok());
    EXPECT_NE(ReadBytes(target), "earlier");
    EXPECT_EQ(OthersIn(Temp_.Path(), target), 0u);
  });
}

// A library that writes by name needs a regular file: a device is refused
// with its own cause, and so is standard output.
TEST_F(WriteOutputRule, AnOutputWrittenByNameRefusesADevice) {
  if (platform::kWindows) GTEST_SKIP() << "no device name to try";
  ForEveryOutput("CP1252", [&](const TOutputKind& kind, TOutput& output) {
    if (!output.ByName()) return;
    EXPECT_EQ(WriteOutput(Table_, {"/dev/null"}, output).Cause, TErrorCause::OutputNotRegular);
    TOutputTarget standard{"-", true, true};
    EXPECT_EQ(WriteOutput(Table_, standard, output).Cause, TErrorCause::OutputNotRegular);
    EXPECT_FALSE(kind.ToStandardOutput);
  });
}

// An output that refuses the table at its end, or fails while it writes,
// leaves nothing: the home removes what it staged.
class TFailing : public TOutput {
 public:
  TFailing(bool byName, bool throws) : ByName_(byName), Throws_(throws) {}
  bool ByName() const override { return ByName_; }
  TStatus Begin(TOutputPlace& place, const TQrl2&) override {
    if (!ByName_) Stream_ = std::move(place.Stream);
    if (!ByName_) Stream_->Write("partial", 7);
    return {};
  }
  TStatus Write(const TQrl2&) override {
    if (Throws_) throw platform::TIoError(EIO);
    return {};
  }
  TStatus Finish() override { return {TErrorCause::WorksheetLimit, 0, "Record 1"}; }
  void Abandon() override { Stream_.reset(); }

 private:
  bool ByName_;
  bool Throws_;
  std::unique_ptr<platform::TOutputFile> Stream_;
};

TEST_F(WriteOutputRule, AnOutputThatFailsLeavesNothingBehind) {
  const fs::path target = Temp_.Path() / "out";
  for (bool byName : {false, true}) {
    for (bool throws : {false, true}) {
      SCOPED_TRACE(std::to_string(byName) + std::to_string(throws));
      TFailing output(byName, throws);
      if (throws) {
        EXPECT_THROW(WriteOutput(Table_, {target.string()}, output), platform::TIoError);
      } else {
        const TStatus status = WriteOutput(Table_, {target.string()}, output);
        EXPECT_EQ(status.Cause, TErrorCause::WorksheetLimit);
        EXPECT_EQ(status.Detail, "Record 1");
      }
      EXPECT_TRUE(fs::is_empty(Temp_.Path()));
    }
  }
}

}  // namespace
}  // namespace qrl2
