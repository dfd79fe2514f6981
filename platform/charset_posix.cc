#include <errno.h>
#include <iconv.h>

#include <algorithm>

#include "platform/charset.h"

namespace platform {
namespace {

class TIconvCharset : public TCharset {
 public:
  TIconvCharset(std::string name, iconv_t cd)
      : TCharset(name), Cd_(cd), C1Controls_(HasC1Controls(name)) {}
  ~TIconvCharset() override { ::iconv_close(Cd_); }

  bool ToUtf8(std::string_view text, std::string& out, size_t& badOffset) override {
    out.resize(std::max<size_t>(2 * text.size(), 16));
    Out_ = &out;
    // A converter whose output ran out may have lost its state (TSCII does):
    // the text is converted again from its start into more room.
    while (!ConvertWhole(text, badOffset)) {
      if (!Restart_) return false;
      Grow();
    }
    out.resize(Used_);
    return true;
  }

 private:
  // Converts `text` into *Out_ from a fresh start; false with Restart_ set
  // when the output ran out, or with `badOffset` set when a byte has no
  // character.
  bool ConvertWhole(std::string_view text, size_t& badOffset) {
    ::iconv(Cd_, nullptr, nullptr, nullptr, nullptr);
    std::string& out = *Out_;
    Used_ = 0;
    Restart_ = false;
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
      if (Convert(&in, &inLeft)) continue;
      if (errno == E2BIG) {
        Restart_ = true;
        return false;
      } else if (errno == EILSEQ && C1Controls_ && IsC1Byte(static_cast<unsigned char>(*in))) {
        if (!Flush()) return Failed(text, in, badOffset);
        if (out.size() - Used_ < 2) {
          Restart_ = true;
          return false;
        }
        out[Used_++] = '\xC2';
        out[Used_++] = *in;
        ++in;
        --inLeft;
      } else {
        // No character, or a sequence that the text ends inside of.
        badOffset = static_cast<size_t>(in - text.data());
        return false;
      }
    }
    return Flush() || Failed(text, in, badOffset);
  }

  // A flush that failed: false, and unless it ran out of room, the byte
  // before `in` is the one that has no character.
  bool Failed(std::string_view text, const char* in, size_t& badOffset) const {
    if (!Restart_) badOffset = in > text.data() ? static_cast<size_t>(in - text.data()) - 1 : 0;
    return false;
  }

  // One call of iconv into what is left of the output; false with errno set
  // when it stopped early.
  bool Convert(char** in, size_t* inLeft) {
    char* to = Out_->data() + Used_;
    size_t toLeft = Out_->size() - Used_;
    const size_t result = ::iconv(Cd_, in, inLeft, &to, &toLeft);
    Used_ = Out_->size() - toLeft;
    return result != static_cast<size_t>(-1);
  }
  // Writes out a character that the converter holds back, in case a
  // combining mark follows it; false, with Restart_ set, when there is no room.
  bool Flush() {
    if (Convert(nullptr, nullptr)) return true;
    Restart_ = errno == E2BIG;
    return !Restart_;
  }
  void Grow() { Out_->resize(2 * Out_->size()); }

  iconv_t Cd_;
  const bool C1Controls_;
  std::string* Out_ = nullptr;  // The text being made, and how much of it is made.
  size_t Used_ = 0;
  bool Restart_ = false;
};

}  // namespace

uint16_t SystemAnsiPage() { return 0; }

std::unique_ptr<TCharset> TCharset::OpenSystem(const std::string& name) {
  iconv_t cd = ::iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  // Memory may run out before the object owns the descriptor.
  try {
    return std::make_unique<TIconvCharset>(name, cd);
  } catch (...) {
    ::iconv_close(cd);
    throw;
  }
}

}  // namespace platform
