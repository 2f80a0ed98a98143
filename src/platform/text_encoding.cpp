#include "platform/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace zarvo {
namespace {

// Converts with iconv, replacing what cannot be converted and carrying on.
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement, size_t bad_unit) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::unique_ptr<void, int (*)(iconv_t)> guard(cd, iconv_close);

  std::string out;
  out.reserve(in.size() * 2);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char buffer[1024];
  while (src_left > 0) {
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(buffer, dst - buffer);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (truncated sequence at the end): skip one unit.
      out.append(replacement);
      size_t skip = bad_unit < src_left ? bad_unit : src_left;
      src += skip;
      src_left -= skip;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* dst = buffer;
  size_t dst_left = sizeof buffer;
  iconv(cd, nullptr, nullptr, &dst, &dst_left);
  out.append(buffer, dst - buffer);
  return out;
}

size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", 1);
}

std::string Utf8ToCp932(std::string_view utf8) {
  // iconv reports the failing character at its first byte; skip the whole
  // sequence so one unknown character gives one '?'.
  std::string out;
  size_t start = 0;
  while (start < utf8.size()) {
    std::string part = Convert("CP932", "UTF-8", utf8.substr(start), "\x01", 1);
    size_t marker = part.find('\x01');
    if (marker == std::string::npos) {
      out += part;
      break;
    }
    out.append(part, 0, marker);
    out += '?';
    // Find where the bad character started: convert back what was written.
    std::string done = Convert("UTF-8", "CP932", std::string_view(part).substr(0, marker), "", 1);
    start += done.size();
    start += Utf8SequenceLength(static_cast<unsigned char>(utf8[start < utf8.size() ? start : 0]));
  }
  return out;
}

}  // namespace zarvo
