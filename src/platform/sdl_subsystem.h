#pragma once

#include <cstdint>

namespace zarvo {

// Holds one part of SDL initialised for as long as it lives.  SDL counts the
// initialisations of each part, so the window and the joystick may each keep
// their own.  Throws EPlatformError when the part cannot be started (for
// video: no display).
class SdlSubsystem {
 public:
  enum Part : std::uint32_t { kVideo = 1, kJoystick = 2 };
  explicit SdlSubsystem(Part part);
  ~SdlSubsystem();
  SdlSubsystem(const SdlSubsystem&) = delete;
  SdlSubsystem& operator=(const SdlSubsystem&) = delete;

 private:
  std::uint32_t flags_;
};

}  // namespace zarvo
