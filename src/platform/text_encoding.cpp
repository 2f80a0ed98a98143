#include "platform/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace zarvo {
namespace {

// How many bytes at `p` (of `left`) one unconvertible character spans.
using BadLength = size_t (*)(const char* p, size_t left);

// iconv is given the text this many bytes at a time: at a character it
// cannot convert, glibc works out where that character began by converting
// again from the start of what it was given, so a whole text given at once
// makes every such character cost the text's length.
constexpr size_t kConvertChunk = 256;

// Converts with iconv, replacing each character that cannot be converted
// and carrying on.
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement, BadLength bad_length, std::size_t* first_bad = nullptr) {
  // CP932 and UTF-8 both keep ASCII as it is (backslash and tilde too), and
  // most texts converted are ASCII paths and names: opening a converter
  // costs far more than such a text, many times in every start.
  if (std::all_of(in.begin(), in.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::string(in);
  }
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
    const size_t chunk = std::min(src_left, kConvertChunk);
    size_t chunk_left = chunk;
    size_t r = iconv(cd, &src, &chunk_left, &dst, &dst_left);
    src_left -= chunk - chunk_left;
    out.append(buffer, dst - buffer);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // A character cut by the end of a piece (not of the text) is read
      // whole with the next piece.
      if (errno == EINVAL && chunk_left < chunk && chunk < src_left + (chunk - chunk_left)) continue;
      // EILSEQ or EINVAL (truncated sequence at the end): iconv stopped at
      // the character's first byte; skip that one character.
      if (first_bad && *first_bad == std::string_view::npos) *first_bad = static_cast<std::size_t>(src - in.data());
      out.append(replacement);
      size_t skip = bad_length(src, src_left);
      if (skip == 0 || skip > src_left) skip = src_left;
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

size_t OneByte(const char*, size_t) { return 1; }

// A character CP932 cannot hold spans its whole UTF-8 sequence; a malformed
// sequence ends at its first byte that is no continuation byte, so a lead
// byte followed by ASCII never takes that ASCII byte with it.
size_t Utf8BadLength(const char* p, size_t left) {
  size_t length = Utf8SequenceLength(static_cast<unsigned char>(p[0]));
  size_t n = 1;
  while (n < length && n < left && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", OneByte);
}

std::string Utf8ToCp932(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, "?", Utf8BadLength); }

std::string Utf8ToCp932Checked(std::string_view utf8, std::size_t& first_bad) {
  first_bad = std::string_view::npos;
  return Convert("CP932", "UTF-8", utf8, "?", Utf8BadLength, &first_bad);
}

}  // namespace zarvo
