#include <errno.h>
#include <iconv.h>

#include "platform/charset.h"

namespace platform {
namespace {

class TIconvCharset : public TCharset {
 public:
  TIconvCharset(std::string name, iconv_t cd) : TCharset(std::move(name)), Cd_(cd) {}
  ~TIconvCharset() override { ::iconv_close(Cd_); }

  bool ToUtf8(std::string_view text, std::string& out, size_t& badOffset) override {
    ::iconv(Cd_, nullptr, nullptr, nullptr, nullptr);  // A fresh start for every text.
    // Every byte of an 8-bit code page gives at most four bytes of UTF-8.
    out.resize(text.size() * 4);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* to = out.data();
    size_t toLeft = out.size();
    if (::iconv(Cd_, &in, &inLeft, &to, &toLeft) == static_cast<size_t>(-1)) {
      badOffset = static_cast<size_t>(in - text.data());
      return false;
    }
    out.resize(out.size() - toLeft);
    return true;
  }

 private:
  iconv_t Cd_;
};

}  // namespace

std::unique_ptr<TCharset> TCharset::Open(const std::string& name) {
  iconv_t cd = ::iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return std::make_unique<TIconvCharset>(name, cd);
}

}  // namespace platform
