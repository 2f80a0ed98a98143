#pragma once

namespace zarvo {

// The system whose games this player runs, and our own release.
inline constexpr const char* kSystemVersion = "1.09";
inline constexpr const char* kPlayerVersion = "0.1.0";

}  // namespace zarvo
