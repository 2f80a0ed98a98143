#pragma once

#include <SDL.h>

#include "platform/shared_library.h"

namespace zarvo {

// Every SDL2 function the platform layer calls.  SDL2 is opened on the
// first use of a window, the sound card, a joystick or a font, not linked:
// it needs the X11, Wayland, PulseAudio and ALSA client libraries, and
// `zarvo eval` or a headless run uses none of them.
#define ZARVO_SDL_FUNCTIONS(X)                                                                              \
  X(SDL_GetError) X(SDL_SetHint) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_WasInit) X(SDL_Quit)         \
  X(SDL_GetTicks64)                                                                                           \
  /* the window and its renderer */                                                                           \
  X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_ShowWindow) X(SDL_GetWindowID) X(SDL_SetWindowTitle)         \
  X(SDL_SetWindowSize) X(SDL_SetWindowFullscreen) X(SDL_GetWindowPosition) X(SDL_GetDisplayUsableBounds)      \
  X(SDL_GetCurrentVideoDriver) X(SDL_ShowSimpleMessageBox) X(SDL_CreateRenderer) X(SDL_DestroyRenderer)       \
  X(SDL_GetRendererInfo) X(SDL_GetRendererOutputSize) X(SDL_GL_GetProcAddress) X(SDL_CreateTexture)           \
  X(SDL_DestroyTexture) X(SDL_SetTextureScaleMode) X(SDL_UpdateTexture) X(SDL_SetRenderDrawColor)             \
  X(SDL_RenderClear) X(SDL_RenderCopy) X(SDL_RenderPresent)                                                   \
  /* events, keyboard, mouse and joystick */                                                                  \
  X(SDL_PollEvent) X(SDL_WaitEventTimeout) X(SDL_GetKeyboardState) X(SDL_GetMouseState)                       \
  X(SDL_GetGlobalMouseState) X(SDL_GetMouseFocus) X(SDL_WarpMouseInWindow) X(SDL_ShowCursor)                  \
  X(SDL_JoystickUpdate) X(SDL_NumJoysticks) X(SDL_JoystickOpen) X(SDL_JoystickClose)                          \
  X(SDL_JoystickGetAttached) X(SDL_JoystickNumAxes) X(SDL_JoystickGetAxis) X(SDL_JoystickNumButtons)          \
  X(SDL_JoystickGetButton)                                                                                    \
  /* the sound card */                                                                                        \
  X(SDL_OpenAudioDevice) X(SDL_PauseAudioDevice) X(SDL_CloseAudioDevice)                                      \
  /* surfaces of rendered text */                                                                             \
  X(SDL_ConvertSurfaceFormat) X(SDL_FreeSurface) X(SDL_LockSurface) X(SDL_UnlockSurface)

struct SdlFunctions {
  ZARVO_SDL_FUNCTIONS(ZARVO_LIBRARY_POINTER)
};

// SDL2, opened on the first call: its functions, or why it cannot be used.
const LoadedLibrary<SdlFunctions>& SdlLibrary();

// SDL2's functions, for code that runs only once SdlLibrary() was found
// usable (inside a window, a joystick, an open sound card or a font).
// Throws EPlatformError naming the library when it is not.
const SdlFunctions& Sdl();

}  // namespace zarvo
