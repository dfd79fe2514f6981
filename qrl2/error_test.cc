#include "qrl2/error.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace qrl2 {
namespace {

// Every failure reports a code and a text that begins with a number and a
// hyphen, and a cause whose line is empty is one where the code's text
// already says all that is known.
TEST(TCauseEntry, EveryFailureHasACodeAndATextOfTheNumberedForm) {
  EXPECT_EQ(ErrorCodeOf(TErrorCause::None), kNoError);
  EXPECT_STREQ(ErrorTextOf(TErrorCause::None), "");
  for (int i = 1; i < static_cast<int>(TErrorCause::kCount); ++i) {
    const auto cause = static_cast<TErrorCause>(i);
    const std::string text = ErrorTextOf(cause);
    EXPECT_NE(ErrorCodeOf(cause), kNoError) << i;
    ASSERT_GE(text.size(), 3u) << i;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[0])) && text[1] == '-') << text;
    if (cause != TErrorCause::CannotCreateOutput) {
      EXPECT_STRNE(UserLineOf(cause), "") << i;
    }
  }
  EXPECT_TRUE(OnlyRecordsDamaged(TErrorCause::RecordsCut));
  EXPECT_TRUE(OnlyRecordsDamaged(TErrorCause::RecordBadLength));
  EXPECT_FALSE(OnlyRecordsDamaged(TErrorCause::EndOfFile));
  EXPECT_EQ(ErrorCodeOf(TErrorCause::InputInUse), kCannotOpen);
  EXPECT_EQ(ErrorCodeOf(TErrorCause::OutputNoFolder), kCannotOpen);
}

// The system's reason is told where the cause itself says no more than that
// the file could not be opened or made, and nowhere else.
TEST(TStatus, TheSystemsReasonCompletesOnlyACauseWithoutOne) {
  const std::string reason = platform::IoErrorText(28);
  EXPECT_NE(UserLineOf(TStatus{TErrorCause::CannotCreateOutput, 28, {}}).find(reason),
            std::string::npos);
  EXPECT_NE(UserLineOf(TStatus{TErrorCause::CannotOpenInput, 28, {}}).find(reason),
            std::string::npos);
  EXPECT_EQ(UserLineOf(TStatus{TErrorCause::OutputNoFolder, 2, {}, "a/b.csv"}),
            "The folder of a/b.csv does not exist: check the output's name.");
  EXPECT_EQ(UserLineOf(TStatus{TErrorCause::CannotCreateOutput, 0, {}}), "");
}

// The reason names the file, shown safely; without a name, "the file".
TEST(TStatus, TheReasonNamesTheFile) {
  EXPECT_EQ(UserLineOf(TStatus{TErrorCause::InputMissing, 2, {}, "m\x1b[2J.cvt"}),
            "m\\x1B[2J.cvt does not exist: check its name and folder.");
  EXPECT_EQ(UserLineOf(TStatus{TErrorCause::InputMissing}),
            "The file does not exist: check its name and folder.");
  EXPECT_EQ(UserLineOf(TStatus{TErrorCause::InputDenied}), "Access to the file is denied.");
}

}  // namespace
}  // namespace qrl2
