// How a catalog's text is shown in the program's own lines: a table's or a
// field's name, a title that names a row, a field named in a failure. The
// text comes from a file and may hold anything, so it reaches the console
// in UTF-8 where its code page is known, with no control character and
// nothing that hides or reorders the text around it, and a byte the page
// has no character for never stops it.
#ifndef CVT2CSV_UTIL_SHOWN_TEXT_H_
#define CVT2CSV_UTIL_SHOWN_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {
class TCharset;
}

namespace util {

// The most characters of a text quoted in a message.
constexpr size_t kQuotedCharacters = 60;
// No cut: for lines that scripts read, such as the names --info shows.
constexpr size_t kWhole = static_cast<size_t>(-1);

// `bytes` converted from `charset` to UTF-8 (as they are where it is null),
// each control character (C0, DEL and C1) and each byte the page has no
// character for shown as a visible escape such as \x1B, each format
// character (direction marks and overrides, invisible spaces and joiners,
// the byte order mark) and line or paragraph separator as \u202E or
// \U000E0001, and cut to `most` characters with "..." after a cut; a
// character is never cut in two.
std::string ShownText(std::string_view bytes, platform::TCharset* charset,
                      size_t most = kQuotedCharacters);

}  // namespace util

#endif  // CVT2CSV_UTIL_SHOWN_TEXT_H_
