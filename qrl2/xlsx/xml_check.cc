/*
 * Moves one cursor, At_, over the bytes from front to back and reports whether they form a
 * well-formed document. Document sets the order: declaration, surrounding matter, one element,
 * surrounding matter again. The grammar methods start at the cursor, step past what they accept
 * and return false at the first breach, which fails the whole check, so none of them puts the
 * cursor back. Peek decodes a character and leaves its length in Size_ for the caller to step by.
 * Names and values are views into the input, which must outlive the checker.
 */
#include "qrl2/xlsx/xml_check.h"

#include <cstdint>
#include <vector>

#include "qrl2/xlsx/xml_text.h"

namespace qrl2::xlsx {
namespace {

bool IsSpace(uint32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The ranges leave out U+00D7, U+00F7 and U+037E, which are signs and not letters. Digits, "-" and
// "." are added by IsNameCharacter alone, so "a1" is a name and "1a" is not.
bool IsNameStart(uint32_t c) {
  return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameCharacter(uint32_t c) {
  return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

class TChecker {
 public:
  explicit TChecker(std::string_view text) : Text_(text) {}

  bool Document() {
    Take("\xEF\xBB\xBF");  // The mark of UTF-8, which a reader skips.
    // "<?xml-stylesheet" begins with the same five bytes but is an ordinary instruction, so the
    // byte after them decides; what does not match here is left to Misc. "<?xml?>" does go to
    // Declaration, which refuses it for want of a version.
    if (Starts("<?xml") && At_ + 5 < Text_.size() &&
        (IsSpace(static_cast<unsigned char>(Text_[At_ + 5])) || Starts("<?xml?>"))) {
      if (!Declaration()) return false;
    }
    if (!Misc()) return false;
    if (!Element()) return false;
    // Misc also succeeds when it stops at something it does not know, so only the cursor's place
    // tells a finished document from "<a/>text" or "<a/><b/>".
    return Misc() && At_ == Text_.size();
  }

 private:
  // substr throws when At_ is past the end, so every step must keep At_ at or below Text_.size().
  // At the end itself the view is empty and matches no token.
  bool Starts(std::string_view s) const { return Text_.substr(At_, s.size()) == s; }
  bool Take(std::string_view s) {
    if (!Starts(s)) return false;
    At_ += s.size();
    return true;
  }

  // The character at the cursor, which must be one XML allows; sets Size_.
  bool Peek(uint32_t& c) {
    if (At_ >= Text_.size()) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(Text_.data()) + At_;
    const size_t left = Text_.size() - At_;
    const unsigned char lead = p[0];
    // 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could only start one written too long,
    // and 0xF5 and up would pass U+10FFFF; all of them get size 0.
    size_t size = lead < 0x80                    ? 1
                  : lead >= 0xC2 && lead <= 0xDF ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
    if (size == 0 || size > left) return false;
    // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for two, three or four bytes. For E4
    // B8 AD, c goes from 0x4 to 0x138 to 0x4E2D.
    c = size == 1 ? lead : lead & (0x7Fu >> size);
    for (size_t k = 1; k < size; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
      c = (c << 6) | (p[k] & 0x3Fu);
    }
    // Written no longer than it needs.
    const uint32_t least = size == 1 ? 0 : size == 2 ? 0x80 : size == 3 ? 0x800 : 0x10000;
    if (c < least || !IsXmlCharacter(c)) return false;
    Size_ = size;
    return true;
  }
  bool Next(uint32_t& c) {
    if (!Peek(c)) return false;
    At_ += Size_;
    return true;
  }

  void Spaces() {
    uint32_t c = 0;
    while (Peek(c) && IsSpace(c)) At_ += Size_;
  }
  // White space, at least one.
  bool Space() {
    const size_t before = At_;
    Spaces();
    return At_ > before;
  }

  bool Name(std::string_view& name) {
    const size_t start = At_;
    uint32_t c = 0;
    if (!Peek(c) || !IsNameStart(c)) return false;
    At_ += Size_;
    while (Peek(c) && IsNameCharacter(c)) At_ += Size_;
    name = Text_.substr(start, At_ - start);
    return true;
  }

  // Allowed characters up to `end`, which is taken too.
  bool Through(std::string_view end) {
    // A search by bytes is enough, since the ASCII of `end` never occurs inside a UTF-8 character.
    // A character cut short before `end` makes Next fail, so the loop cannot step over `found`.
    const size_t found = Text_.find(end, At_);
    if (found == std::string_view::npos) return false;
    uint32_t c = 0;
    while (At_ < found) {
      if (!Next(c)) return false;
    }
    At_ += end.size();
    return true;
  }

  // "version", then "encoding" and "standalone", each where it is given.
  bool Declaration() {
    At_ += 5;
    const char* const names[] = {"version", "encoding", "standalone"};
    // Index of the first name still allowed. After "version" it is 1; "standalone" then skips
    // "encoding" and leaves 3, after which any further attribute, late or repeated, is refused.
    size_t next = 0;
    for (;;) {
      const bool spaced = Space();
      if (Take("?>")) return next > 0;
      std::string_view name, value;
      if (!spaced || !Name(name)) return false;
      while (next < 3 && name != names[next]) {
        // Nothing may be skipped before "version", which is required and comes first.
        if (next == 0) return false;
        ++next;
      }
      if (next == 3 || !Equals() || !Quoted(value, false)) return false;
      const bool valid =
          next == 0 ? value.size() > 2 && value.substr(0, 2) == "1." &&
                          value.find_first_not_of("0123456789", 2) == std::string_view::npos
          : next == 1 ? !value.empty() &&
                            ((value[0] >= 'A' && value[0] <= 'Z') ||
                             (value[0] >= 'a' && value[0] <= 'z')) &&
                            value.find_first_not_of(
                                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                "0123456789._-") == std::string_view::npos
                      : value == "yes" || value == "no";
      if (!valid) return false;
      ++next;
    }
  }

  bool Equals() {
    Spaces();
    if (!Take("=")) return false;
    Spaces();
    return true;
  }

  // A quoted value, its references checked where `references` (an
  // attribute's), without "<".
  bool Quoted(std::string_view& value, bool references) {
    if (At_ >= Text_.size() || (Text_[At_] != '"' && Text_[At_] != '\'')) return false;
    const char quote = Text_[At_++];
    const size_t start = At_;
    for (uint32_t c = 0; Peek(c);) {
      if (c == static_cast<unsigned char>(quote)) {
        value = Text_.substr(start, At_ - start);
        ++At_;
        return true;
      }
      if (c == '<' || (c == '&' && (!references || !Reference()))) return false;
      // Reference has already moved the cursor past ";", and reading an entity's name overwrites
      // Size_, so a step here would skip bytes of the value.
      if (c != '&') At_ += Size_;
    }
    return false;
  }

  // At "&": a reference to a predefined entity or to an allowed character.
  bool Reference() {
    ++At_;
    if (Take("#")) {
      // Only a small "x" marks hexadecimal: "&#X41;" stops at "X" without a digit and fails.
      const bool hex = Take("x");
      uint32_t code = 0;
      size_t digits = 0;
      for (; At_ < Text_.size(); ++At_, ++digits) {
        const char d = Text_[At_];
        uint32_t value = 0;
        if (d >= '0' && d <= '9') {
          value = static_cast<uint32_t>(d - '0');
        } else if (hex && d >= 'a' && d <= 'f') {
          value = static_cast<uint32_t>(d - 'a' + 10);
        } else if (hex && d >= 'A' && d <= 'F') {
          value = static_cast<uint32_t>(d - 'A' + 10);
        } else {
          break;
        }
        code = code * (hex ? 16 : 10) + value;
        // Keeps the next multiplication within 32 bits. Without it "&#x100000041;" would wrap
        // round to 0x41 and pass as "A". Leading zeros do no harm, as code stays 0 through them.
        if (code > 0x10FFFF) code = 0x110000;  // Too large, however many digits follow.
      }
      return digits > 0 && Take(";") && IsXmlCharacter(code);
    }
    std::string_view name;
    if (!Name(name) || !Take(";")) return false;
    return name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
  }

  // Comments, processing instructions and white space.
  bool Misc() {
    for (;;) {
      Spaces();
      if (Starts("<!--")) {
        if (!Comment()) return false;
      } else if (Starts("<?")) {
        if (!Instruction()) return false;
      } else {
        return true;
      }
    }
  }

  // At "<!--": no "--" before its end.
  bool Comment() {
    At_ += 4;
    // The first "--" must already be the end. In "<!-- a --->" it is followed by "-", so the
    // comment is refused, while "<!---->" is an empty one.
    const size_t end = Text_.find("--", At_);
    if (end == std::string_view::npos || Text_.substr(end, 3) != "-->") return false;
    return Through("-->");
  }

  // At "<?": a target that is not "xml" in any case, then its text.
  bool Instruction() {
    At_ += 2;
    std::string_view target;
    if (!Name(target)) return false;
    // Setting bit 0x20 folds ASCII capitals to small letters. A declaration that is not at the
    // very start arrives here and is refused by this test.
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
        (target[2] | 0x20) == 'l') {
      return false;
    }
    if (Take("?>")) return true;
    return Space() && Through("?>");
  }

  // At "<": a start tag; true at its end, with `empty` for "/>".
  bool StartTag(std::string_view& name, bool& empty) {
    ++At_;
    if (!Name(name)) return false;
    std::vector<std::string_view>& names = Attributes_;
    // Names must differ within one tag only. The vector is a member so that its memory serves the
    // next tag too.
    names.clear();
    for (;;) {
      // Space is optional before ">" and "/>" but required before an attribute, so its result is
      // kept until it is known which follows.
      const bool spaced = Space();
      if (Take("/>")) {
        empty = true;
        return true;
      }
      if (Take(">")) {
        empty = false;
        return true;
      }
      std::string_view attribute, value;
      if (!spaced || !Name(attribute) || !Equals() || !Quoted(value, true)) return false;
      for (std::string_view seen : names) {
        if (seen == attribute) return false;
      }
      names.push_back(attribute);
    }
  }

  // One element and all it holds, at "<"; the open elements are kept on a
  // stack of their own, so that no depth of nesting runs out of the
  // thread's stack.
  bool Element() {
    std::string_view root;
    bool empty = false;
    if (!Starts("<") || Starts("<!") || Starts("</") || !StartTag(root, empty)) return false;
    if (empty) return true;
    // Never empty inside the loop, because the pop that empties it returns at once; back() relies
    // on that.
    std::vector<std::string_view> open = {root};
    for (;;) {
      // The longer openings are tried before the bare "<" that they all share, or StartTag would
      // be given comments and end tags.
      if (Starts("</")) {
        At_ += 2;
        std::string_view name;
        if (!Name(name) || name != open.back()) return false;
        Spaces();
        if (!Take(">")) return false;
        open.pop_back();
        if (open.empty()) return true;
      } else if (Starts("<!--")) {
        if (!Comment()) return false;
      } else if (Starts("<![CDATA[")) {
        At_ += 9;
        if (!Through("]]>")) return false;
      } else if (Starts("<?")) {
        if (!Instruction()) return false;
      } else if (Starts("<")) {
        std::string_view name;
        if (Starts("<!") || !StartTag(name, empty)) return false;
        if (!empty) open.push_back(name);
      } else if (Starts("&")) {
        if (!Reference()) return false;
      } else {
        // "]]>" is looked for only in plain text; the end of a CDATA section has been taken by
        // Through. At the end of the input no branch above matches and Next fails, which refuses
        // an element left open.
        if (Starts("]]>")) return false;
        uint32_t c = 0;
        if (!Next(c)) return false;
      }
    }
  }

  std::string_view Text_;
  size_t At_ = 0;
  // Meaningful only straight after a Peek that succeeded; a failed one leaves the old value.
  size_t Size_ = 0;
  std::vector<std::string_view> Attributes_;
};

}  // namespace

bool IsWellFormedXml(std::string_view document) { return TChecker(document).Document(); }

}  // namespace qrl2::xlsx
