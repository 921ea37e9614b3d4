#include "model/TextEncoding.h"

#include <iconv.h>

#include <cerrno>

namespace kaldo {
namespace {

// One direction of conversion for one thread. Opening it may fail when memory has run out (the
// conversion modules are loaded then); it is tried again at the next use, and meanwhile the text
// keeps its ASCII characters and the others become `replacement` (or the conversion fails).
class Converter {
 public:
  Converter(const char* to, const char* from) : to_(to), from_(from) { Open(); }
  ~Converter() {
    if (Opened()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts the whole input; on an unconvertible sequence either writes `replacement` and
  // skips one input byte, or fails when `replacement` is null.
  std::optional<std::string> Convert(std::string_view in, const char* replacement) {
    if (!Open()) return AsciiOnly(in, replacement);
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.reserve(in.size() * 2 + 4);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[4096];
    while (srcLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      size_t rc = iconv(handle_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (rc != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      if (!replacement) return std::nullopt;
      out += replacement;
      ++src;
      --srcLeft;
    }
    return out;
  }

  bool Open() {
    if (!Opened()) handle_ = iconv_open(to_, from_);
    return Opened();
  }

 private:
  bool Opened() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  static std::optional<std::string> AsciiOnly(std::string_view in, const char* replacement) {
    std::string out;
    for (char c : in) {
      if (static_cast<unsigned char>(c) < 0x80) {
        out += c;
      } else if (replacement == nullptr) {
        return std::nullopt;
      } else {
        out += replacement;
      }
    }
    return out;
  }

  const char* to_;
  const char* from_;
  iconv_t handle_ = reinterpret_cast<iconv_t>(-1);
};

Converter& ToUtf8() {
  thread_local Converter converter("UTF-8", "CP1251");
  return converter;
}

Converter& ToCp1251() {
  thread_local Converter converter("CP1251", "UTF-8");
  return converter;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view cp1251) { return *ToUtf8().Convert(cp1251, "\xEF\xBF\xBD"); }

std::optional<std::string> TryUtf8ToCp1251(std::string_view utf8) { return ToCp1251().Convert(utf8, nullptr); }

std::string Utf8ToCp1251(std::string_view utf8) { return *ToCp1251().Convert(utf8, "?"); }

bool OpenTextConverters() { return ToUtf8().Open() && ToCp1251().Open(); }

}  // namespace kaldo
