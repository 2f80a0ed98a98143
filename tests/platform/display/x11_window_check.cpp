// Opens a real window on the X display of the environment (a virtual one
// under tests/support/xvfb-run-test), presents a picture enlarged twice and
// takes a screenshot of the whole display from outside, with ImageMagick's
// `import`: the window must show the picture's colours where they belong.
// Exit status 0 when it does, 1 when not, 77 (skipped) without `import`.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/game_window.h"

namespace {

// The colour of one pixel of the display, as 0x00BBGGRR.
long ScreenPixel(int x, int y) {
  std::string command = "import -window root -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                        " -depth 8 rgb:- | od -An -tu1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  int r = -1, g = -1, b = -1;
  int read = std::fscanf(pipe, "%d %d %d", &r, &g, &b);
  pclose(pipe);
  if (read != 3) return -1;
  return (long{b} << 16) | (long{g} << 8) | r;
}

}  // namespace

int main() {
  if (std::system("command -v import >/dev/null 2>&1") != 0) {
    std::fprintf(stderr, "x11_window_check: ImageMagick's import is not installed\n");
    return 77;
  }
  auto window = zarvo::OpenSdlWindow({.cp932_caption = "x11 check", .width = 40, .height = 20, .scale = 2});
  window->Show();
  // Left half blue-ish, right half orange-ish (0x00BBGGRR).
  std::vector<uint32_t> picture(40 * 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) picture[y * 40 + x] = x < 20 ? 0x00FF8040u : 0x002080F0u;
  }
  // Let the window appear and settle, presenting all along.
  for (int i = 0; i < 50; ++i) {
    zarvo::WindowEvent event;
    while (window->PollEvent(event)) {
    }
    window->Present(picture.data(), 40, 20, 40);
    usleep(10000);
  }
  // The 80x40 window is centred on the 1024x768 display.
  const struct {
    int x, y;
    long colour;
  } checks[] = {{512 - 30, 384, 0x00FF8040}, {512 + 30, 384, 0x002080F0}};
  int failures = 0;
  for (const auto& check : checks) {
    long shown = ScreenPixel(check.x, check.y);
    if (shown != check.colour) {
      std::fprintf(stderr, "x11_window_check: (%d, %d) shows %06lx, expected %06lx\n", check.x, check.y, shown,
                   check.colour);
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
