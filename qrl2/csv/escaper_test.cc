/*
 * Holds EscapeValue to expected strings written out by hand, not computed by a second escaper. A
 * table runs the rules on small values, a sweep moves one break, separator or backslash through
 * values of growing length, and a last test reuses one escaper while the separators change between
 * calls.
 */
#include "qrl2/csv/escaper.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace qrl2 {
namespace {

struct TEscapeCase {
  std::string OutputSeparator;
  std::string Value;
  std::string Escaped;
};

// googletest finds this by argument-dependent lookup, so it stays in the namespace of TEscapeCase.
void PrintTo(const TEscapeCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.Value) << " separated by "
      << ::testing::PrintToString(c.OutputSeparator);
}

class TEscape : public ::testing::TestWithParam<TEscapeCase> {};

TEST_P(TEscape, GivesOneLineThatReadsBack) {
  TQrl2ParseCSV escaper;
  EXPECT_EQ(escaper.EscapeValue(GetParam().Value, GetParam().OutputSeparator), GetParam().Escaped);
  // Passing an output separator must leave the member as it was.
  EXPECT_EQ(escaper.Separator, ";");
}

// Each line break counts once: LF CR CR LF LF gives four marks, for the LF, the lone CR, the CR LF
// pair and the last LF.
INSTANTIATE_TEST_SUITE_P(
    Cases, TEscape,
    ::testing::Values(
        TEscapeCase{";", "", ""}, TEscapeCase{";", "a;b", "a\\;b"},
        TEscapeCase{";", ";;", "\\;\\;"}, TEscapeCase{";", "C:\\x", "C:\\\\x"},
        TEscapeCase{";", "one\\ntwo", "one\\\\ntwo"}, TEscapeCase{";", "one\r\ntwo", "one\\ntwo"},
        TEscapeCase{";", "one\rtwo", "one\\ntwo"}, TEscapeCase{";", "one\ntwo", "one\\ntwo"},
        TEscapeCase{";", "\r\n\r\n", "\\n\\n"}, TEscapeCase{";", "\n\r\r\n\n", "\\n\\n\\n\\n"},
        TEscapeCase{";", "end\r\n", "end\\n"}, TEscapeCase{";", "1,5", "1,5"},
        // The output separator is marked, and ";" still is.
        TEscapeCase{",", "1,5;2", "1\\,5\\;2"}, TEscapeCase{"\t", "a\tb c", "a\\\tb c"},
        TEscapeCase{"", "a;b,c", "a\\;b,c"},
        TEscapeCase{";", "\"quoted\" 'x'\t", "\"quoted\" 'x'\t"},
        TEscapeCase{";", std::string("\xE9\0\xFF", 3), std::string("\xE9\0\xFF", 3)}));

TEST(TEscape, MarksABreakOrSeparatorAtEveryPlaceOfAValue) {
  TQrl2ParseCSV escaper;
  // Twenty bytes reach past one 16-byte block: with length 20 and at 17, the first 16 bytes are
  // copied clear and the mark is found among the last four.
  for (size_t length = 1; length <= 20; ++length) {
    for (size_t at = 0; at < length; ++at) {
      const std::string before(at, 'a');
      const std::string after(length - at - 1, 'b');
      EXPECT_EQ(escaper.EscapeValue(before + ";" + after, ","), before + "\\;" + after);
      EXPECT_EQ(escaper.EscapeValue(before + "," + after, ","), before + "\\," + after);
      EXPECT_EQ(escaper.EscapeValue(before + "\r\n" + after, ","), before + "\\n" + after);
      EXPECT_EQ(escaper.EscapeValue(before + "\r" + after, ","), before + "\\n" + after);
      EXPECT_EQ(escaper.EscapeValue(before + "\n" + after, ","), before + "\\n" + after);
      EXPECT_EQ(escaper.EscapeValue(before + "\\" + after, ","), before + "\\\\" + after);
    }
    EXPECT_EQ(escaper.EscapeValue(std::string(length, '\xBB')), std::string(length, '\xBB'));
  }
}

// Nothing of one call stays for the next.
TEST(TEscape, MarksOnlyTheSeparatorsOfEachCall) {
  TQrl2ParseCSV escaper;
  EXPECT_EQ(escaper.EscapeValue("a,b|c", ","), "a\\,b|c");
  EXPECT_EQ(escaper.EscapeValue("a,b|c", "|"), "a,b\\|c");
  EXPECT_EQ(escaper.EscapeValue("1,5"), "1,5");
  // Both separators are now the zero byte, so ";" goes through bare; explicit lengths keep the
  // zero inside the literals.
  escaper.Separator = std::string(1, '\0');
  EXPECT_EQ(escaper.EscapeValue(std::string("x\0;\r", 4), std::string(1, '\0')),
            std::string("x\\\0;\\n", 6));
}

}  // namespace
}  // namespace qrl2
