/*
 * Loads the SDL2 shared library through LoadLibraryOnce and binds each function listed in
 * ZARVO_SDL_FUNCTIONS. Sdl() hands out the bound table, or throws the load failure as
 * EPlatformError.
 */
#include "platform/sdl_library.h"

#include "platform/platform_error.h"

namespace zarvo {

const LoadedLibrary<SdlFunctions>& SdlLibrary() {
  return LoadLibraryOnce<SdlFunctions>(
      {"libSDL2-2.0.so.0"}, [](SharedLibrary& library, SdlFunctions& table) { ZARVO_SDL_FUNCTIONS(ZARVO_LIBRARY_BIND) });
}

const SdlFunctions& Sdl() {
  const LoadedLibrary<SdlFunctions>& sdl = SdlLibrary();
  if (!sdl.functions) throw EPlatformError(sdl.failure);
  return *sdl.functions;
}

}  // namespace zarvo
