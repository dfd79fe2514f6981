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
    ::iconv(Cd_, nullptr, nullptr, nullptr, nullptr);  // A fresh start for every text.
    out.resize(std::max<size_t>(2 * text.size(), 16));
    Out_ = &out;
    Used_ = 0;
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
      if (Convert(&in, &inLeft)) continue;
      if (errno == E2BIG) {
        Grow();
      } else if (errno == EILSEQ && C1Controls_ && IsC1Byte(static_cast<unsigned char>(*in))) {
        Flush();
        if (out.size() - Used_ < 2) Grow();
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
    Flush();
    out.resize(Used_);
    return true;
  }

 private:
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
  // combining mark follows it.
  void Flush() {
    while (!Convert(nullptr, nullptr) && errno == E2BIG) Grow();
  }
  void Grow() { Out_->resize(2 * Out_->size()); }

  iconv_t Cd_;
  const bool C1Controls_;
  std::string* Out_ = nullptr;  // The text being made, and how much of it is made.
  size_t Used_ = 0;
};

}  // namespace

std::unique_ptr<TCharset> TCharset::Open(const std::string& name) {
  iconv_t cd = ::iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return std::make_unique<TIconvCharset>(name, cd);
}

}  // namespace platform
