// Whether bytes are an XML document that any reader takes: a strict check
// of well-formedness for the small parts of a workbook that the workbook
// library writes, so that a workbook no reader opens is never taken for
// done. It checks the form alone: no document type, namespaces or schema.
#ifndef CVT2CSV_QRL2_XLSX_XML_CHECK_H_
#define CVT2CSV_QRL2_XLSX_XML_CHECK_H_

#include <string_view>

namespace qrl2::xlsx {

// Whether `document` is well-formed XML 1.0 in UTF-8: an optional XML
// declaration, then comments, processing instructions and white space
// around one element; elements nest and close by their names, each
// attribute once in its element, its value quoted; every character one
// that XML allows (IsXmlCharacter), in valid UTF-8; "&" only as a reference
// to one of the five predefined entities or a character reference to an
// allowed character; no "<" in an attribute value and no "]]>" in text.
// A document type declaration is refused: the workbook's parts have none.
bool IsWellFormedXml(std::string_view document);

}  // namespace qrl2::xlsx

#endif  // CVT2CSV_QRL2_XLSX_XML_CHECK_H_
