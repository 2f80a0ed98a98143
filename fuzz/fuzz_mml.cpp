// Any bytes as an MML text: compiled, or refused with a place inside the
// text.  Must never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sound/mml_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    (void)zarvo::CompileMml(text);
  } catch (const zarvo::EMmlError& e) {
    if (e.Place().line < 1 || e.Place().column < 1) std::abort();
  }
  return 0;
}
