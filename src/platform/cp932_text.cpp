#include "platform/cp932_text.h"

#include <cstdint>

namespace zarvo {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares the first n bytes of a and b (n <= both sizes), folding only
// single-byte letters.  Both texts must agree on character boundaries, which
// they do while their bytes agree.
bool SamePrefix(std::string_view a, std::string_view b, size_t n) {
  size_t i = 0;
  while (i < n) {
    size_t len = Cp932CharLength(a, i);
    if (len == 2) {
      if (i + 1 >= n || a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
    } else if (LowerAscii(a[i]) != LowerAscii(b[i])) {
      return false;
    }
    i += len;
  }
  return true;
}

}  // namespace

bool SameTextCp932(std::string_view a, std::string_view b) {
  return a.size() == b.size() && SamePrefix(a, b, a.size());
}

bool StartsWithTextCp932(std::string_view text, std::string_view prefix) {
  return prefix.size() <= text.size() && SamePrefix(text, prefix, prefix.size());
}

std::string LowerCaseCp932(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size();) {
    size_t len = Cp932CharLength(out, i);
    if (len == 1) out[i] = LowerAscii(out[i]);
    i += len;
  }
  return out;
}

std::size_t FoldedHashCp932(std::string_view text) {
  // FNV-1a over the folded bytes.
  std::uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < text.size();) {
    const size_t len = Cp932CharLength(text, i);
    h = (h ^ static_cast<unsigned char>(len == 1 ? LowerAscii(text[i]) : text[i])) * 1099511628211ull;
    if (len == 2) h = (h ^ static_cast<unsigned char>(text[i + 1])) * 1099511628211ull;
    i += len;
  }
  // FNV's low bits depend only on the low bits of the bytes: mix the high
  // ones down, since tables take the low bits.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return static_cast<std::size_t>(h);
}

size_t FindLastCharCp932(std::string_view text, char c) {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < text.size(); i += Cp932CharLength(text, i)) {
    if (text[i] == c) found = i;
  }
  return found;
}

}  // namespace zarvo
