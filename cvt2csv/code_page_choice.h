// The code page a catalog's text is converted from, and how it was chosen.
#ifndef CVT2CSV_CVT2CSV_CODE_PAGE_CHOICE_H_
#define CVT2CSV_CVT2CSV_CODE_PAGE_CHOICE_H_

#include <memory>
#include <string>

#include "platform/charset.h"
#include "qrl2/qrl2.h"

namespace cvt2csv {

enum class TPageReason {
  Named,   // By --charset.
  Found,   // From the catalog's text.
  System,  // The system's ANSI page, which the text did not plainly contradict.
  Ascii,   // Any: the text is ASCII, which every candidate reads alike.
};

struct TPageChoice {
  std::unique_ptr<platform::TCharset> Charset;
  std::string Name;  // As --charset names it: "CP1251", "UTF-8".
  TPageReason Reason = TPageReason::Named;
  bool Sure = true;
  std::string Other;  // When not sure, the page that read the text next best.
};

// The page of the table's text, found from a sample of it; on Windows the
// system's ANSI page is kept unless the text plainly reads better in
// another, elsewhere CP1252 is taken when the text cannot tell.
TPageChoice ChoosePage(const qrl2::TQrl2& table);

// "Code page: CP1251 (found from the text)", as --info shows it.
std::string PageInfoLine(const TPageChoice& choice);

// What the console says after the outcome of a choice that was not sure:
// the page used and the --charset that would change it; empty when sure.
std::string UnsurePageLine(const TPageChoice& choice);

}  // namespace cvt2csv

#endif  // CVT2CSV_CVT2CSV_CODE_PAGE_CHOICE_H_
