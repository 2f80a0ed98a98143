#include "platform/alsa_messages.h"

#include "platform/shared_library.h"

namespace zarvo {
namespace {

// The library's printer type, declared here so that building needs no ALSA
// headers: (file, line, function, error, format, ...).
using AlsaPrinter = void (*)(const char*, int, const char*, int, const char*, ...);
using SetPrinter = int (*)(AlsaPrinter);

void Quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceAlsaMessages() {
  // Opened once for the process, as SDL opens it: the handler stays set.
  static const bool done = [] {
    static SharedLibrary library({"libasound.so.2"});
    SetPrinter set = nullptr;
    library.Bind(set, "snd_lib_error_set_handler");
    if (set) set(&Quiet);
    return true;
  }();
  (void)done;
}

}  // namespace zarvo
