// How a catalog's text is shown in the program's own lines: a title that
// names a record, a field's name. The text comes from a file and may hold
// anything, so no control byte reaches the console, and a long text is cut.
#ifndef CVT2CSV_CVT2CSV_SHOWN_TEXT_H_
#define CVT2CSV_CVT2CSV_SHOWN_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace cvt2csv {

// The most characters of a text shown in a line.
constexpr size_t kShownCharacters = 40;

// `text` (UTF-8, or bytes as they are) with each control byte shown as "?",
// cut to kShownCharacters characters, "..." after a cut; a character of
// UTF-8 is never cut in two.
std::string ShownText(std::string_view text);

}  // namespace cvt2csv

#endif  // CVT2CSV_CVT2CSV_SHOWN_TEXT_H_
