#include "platform/sdl_subsystem.h"

#include <cstdlib>
#include <string>

#include "platform/platform_error.h"
#include "platform/sdl_library.h"

namespace zarvo {

SdlSubsystem::SdlSubsystem(Part part) : flags_(part == kVideo ? SDL_INIT_VIDEO : SDL_INIT_JOYSTICK) {
  const std::string what = part == kVideo ? "cannot open a window: " : "cannot start the joystick service: ";
  const std::string instead = part == kVideo ? "; run with --headless to play without one" : "";
  const LoadedLibrary<SdlFunctions>& library = SdlLibrary();
  if (!library.functions) throw EPlatformError(what + library.failure + instead);
  const SdlFunctions& sdl = *library.functions;
  if (part == kJoystick) {
    // Scripts poll the joystick whether or not the window has the focus.
    sdl.SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  }
  if (part == kVideo && !std::getenv("SDL_VIDEODRIVER")) {
    // Without a display SDL would fall back by itself to a driver that
    // shows nothing; a player asked for a window must say there is none
    // instead of playing unseen.  A driver named in SDL_VIDEODRIVER (the
    // tests' "dummy") is taken as asked.
    sdl.SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland,kmsdrm");
  }
  if (sdl.SDL_InitSubSystem(flags_) != 0) {
    std::string reason = sdl.SDL_GetError();
    if (part == kVideo) reason = "no display available (" + reason + ")";
    throw EPlatformError(what + reason + instead);
  }
}

SdlSubsystem::~SdlSubsystem() {
  const SdlFunctions& sdl = Sdl();
  sdl.SDL_QuitSubSystem(flags_);
  if (sdl.SDL_WasInit(SDL_INIT_EVERYTHING) == 0) sdl.SDL_Quit();
}

}  // namespace zarvo
