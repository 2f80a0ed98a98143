#include "platform/sdl_subsystem.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/platform_error.h"

namespace zarvo {

SdlSubsystem::SdlSubsystem(Part part) : flags_(part == kVideo ? SDL_INIT_VIDEO : SDL_INIT_JOYSTICK) {
  if (part == kJoystick) {
    // Scripts poll the joystick whether or not the window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  }
  if (part == kVideo && !std::getenv("SDL_VIDEODRIVER")) {
    // Without a display SDL would fall back by itself to a driver that
    // shows nothing; a player asked for a window must say there is none
    // instead of playing unseen.  A driver named in SDL_VIDEODRIVER (the
    // tests' "dummy") is taken as asked.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland,kmsdrm");
  }
  if (SDL_InitSubSystem(flags_) != 0) {
    std::string reason = SDL_GetError();
    if (part == kVideo) {
      throw EPlatformError("cannot open a window: no display available (" + reason +
                           "); run with --headless to play without one");
    }
    throw EPlatformError("cannot start the joystick service: " + reason);
  }
}

SdlSubsystem::~SdlSubsystem() {
  SDL_QuitSubSystem(flags_);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace zarvo
