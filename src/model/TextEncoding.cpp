#include "model/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace kaldo {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  }
  ~Converter() { iconv_close(handle_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts the whole input; on an unconvertible sequence either writes `replacement` and
  // skips one input byte, or fails when `replacement` is null.
  std::optional<std::string> Convert(std::string_view in, const char* replacement) {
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

 private:
  iconv_t handle_;
};

}  // namespace

std::string Cp1251ToUtf8(std::string_view cp1251) {
  thread_local Converter converter("UTF-8", "CP1251");
  return *converter.Convert(cp1251, "\xEF\xBF\xBD");
}

std::optional<std::string> TryUtf8ToCp1251(std::string_view utf8) {
  thread_local Converter converter("CP1251", "UTF-8");
  return converter.Convert(utf8, nullptr);
}

std::string Utf8ToCp1251(std::string_view utf8) {
  thread_local Converter converter("CP1251", "UTF-8");
  return *converter.Convert(utf8, "?");
}

}  // namespace kaldo
