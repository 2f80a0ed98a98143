/*
 * Converts bytes to and from Base64, three bytes to four characters. A 256-entry table built at
 * compile time turns characters back into their 6-bit values.
 */
#include "res/base64.h"

#include <array>
#include <cstdint>

namespace zarvo {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet keep the zero the array starts with, the same value as "A".
constexpr std::array<std::uint8_t, 256> kValues = [] {
  std::array<std::uint8_t, 256> v{};
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  return v;
}();

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  // Each group of three bytes, or fewer at the end, gives four characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // n is 1 to 3; the missing bytes of a last group shift in as zeros.
    const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      // n bytes need n + 1 characters: one byte gives two characters and "==", two bytes give
      // three characters and "=".
      out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
  }
  return out;
}

std::string DecodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const std::string_view group = text.substr(i, 4);
    // The characters that carry bits: those before the first "=".
    std::size_t n = 0;
    std::uint32_t bits = 0;
    for (; n < group.size() && group[n] != '='; ++n) bits |= std::uint32_t{kValues[static_cast<unsigned char>(group[n])]} << (18 - 6 * n);
    // n characters carry 6n bits, which hold n - 1 whole bytes: four give three, two give one, and
    // a lone character gives none.
    for (std::size_t k = 0; k + 1 < n; ++k) out += static_cast<char>((bits >> (16 - 8 * k)) & 0xFF);
  }
  return out;
}

}  // namespace zarvo
