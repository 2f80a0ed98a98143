// Any text as Base64: decoded, and the bytes encoded and decoded again.
// Must never crash, and decoding gives at most three bytes for every four
// characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "res/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarvo;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string bytes = DecodeBase64(text);
  if (bytes.size() > (size + 3) / 4 * 3) std::abort();
  const std::string encoded = EncodeBase64(bytes);
  if (encoded.size() % 4 != 0 || DecodeBase64(encoded) != bytes) std::abort();
  // The raw input as bytes, too: encoding then decoding is the identity.
  if (DecodeBase64(EncodeBase64(text)) != text) std::abort();
  return 0;
}
