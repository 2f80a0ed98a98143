#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/game_window.h"
#include "platform/message_catalogue.h"
#include "platform/messages.h"
#include "platform/picture_scaling.h"
#include "platform/platform_error.h"
#include "platform/sdl_library.h"
#include "platform/sdl_subsystem.h"
#include "platform/text_encoding.h"
#include "platform/virtual_keys.h"

namespace zarvo {
namespace {

// Whether the renderer draws through OpenGL that the processor rasterises
// (Mesa's llvmpipe or softpipe: a machine without graphics hardware, a
// virtual machine, a virtual X display).  Its rasteriser threads then cost
// several times what SDL's plain software renderer does.
bool RasterisesInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  const SdlFunctions& sdl = Sdl();
  if (sdl.SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  // The renderer's context is current once it is made.
  using GetString = const unsigned char* (*)(unsigned int);
  const auto get_string = reinterpret_cast<GetString>(sdl.SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
    if (std::strstr(name, software)) return true;
  }
  return false;
}

struct SdlDeleter {
  void operator()(SDL_Window* w) const { Sdl().SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { Sdl().SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { Sdl().SDL_DestroyTexture(t); }
};

class SdlWindow final : public GameWindow {
 public:
  explicit SdlWindow(const WindowOptions& options)
      : GameWindow(options.width, options.height),
        video_(SdlSubsystem::kVideo),
        sdl_(Sdl()),
        caption_(options.cp932_caption),
        auto_scale_(options.scale <= 0),
        scale_(auto_scale_ ? FittingScale(ClientWidth(), ClientHeight()) : ClampScale(options.scale)) {
    uint32_t flags = SDL_WINDOW_HIDDEN | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
    window_.reset(sdl_.SDL_CreateWindow(Cp932ToUtf8(caption_).c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, ClientWidth() * scale_, ClientHeight() * scale_, flags));
    if (!window_) throw EPlatformError(std::string("cannot open a window: ") + sdl_.SDL_GetError());
    // Flags 0: the dummy driver offers only the software renderer, and any
    // driver picks its accelerated one first by itself.
    renderer_.reset(sdl_.SDL_CreateRenderer(window_.get(), -1, 0));
    if (renderer_ && RasterisesInSoftware(renderer_.get())) {
      // Software either way: then the window's own framebuffer (shared
      // memory with the X server), not one emulated through OpenGL.
      renderer_.reset();
      sdl_.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      renderer_.reset(sdl_.SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!renderer_) throw EPlatformError(std::string("cannot draw in the window: ") + sdl_.SDL_GetError());
    id_ = sdl_.SDL_GetWindowID(window_.get());
    const char* driver = sdl_.SDL_GetCurrentVideoDriver();
    dummy_ = driver && std::strcmp(driver, "dummy") == 0;
  }

  void Show() override { sdl_.SDL_ShowWindow(window_.get()); }

  void SetCaption(std::string_view cp932) override {
    caption_ = cp932;
    sdl_.SDL_SetWindowTitle(window_.get(), Cp932ToUtf8(caption_).c_str());
  }
  const std::string& Caption() const override { return caption_; }

  void SetClientSize(int width, int height) override {
    if (!StoreClientSize(width, height)) return;
    if (auto_scale_) scale_ = FittingScale(ClientWidth(), ClientHeight());
    if (!full_screen_) sdl_.SDL_SetWindowSize(window_.get(), ClientWidth() * scale_, ClientHeight() * scale_);
    PostEvent(ResizedEvent());
  }

  void Present(const uint32_t* pixels, int width, int height, int pitch) override {
    if (!pixels || width <= 0 || height <= 0 || pitch < width) return;
    if (!texture_ || texture_width_ != width || texture_height_ != height) {
      // 0x00BBGGRR words are XBGR8888 on a little-endian host: no conversion.
      texture_.reset(sdl_.SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_XBGR8888,
                                       SDL_TEXTUREACCESS_STREAMING, width, height));
      if (!texture_) return;
      sdl_.SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
      texture_width_ = width;
      texture_height_ = height;
    }
    sdl_.SDL_UpdateTexture(texture_.get(), nullptr, pixels, pitch * static_cast<int>(sizeof(uint32_t)));
    ShowPicture();
  }

  // Shows the last picture presented again, as the window's area is now.
  void ShowPicture() {
    if (!texture_) return;
    const int width = texture_width_, height = texture_height_;
    int area_width = 0, area_height = 0;
    sdl_.SDL_GetRendererOutputSize(renderer_.get(), &area_width, &area_height);
    PictureView view = FitPicture(width, height, area_width, area_height);
    SDL_Rect target{view.x, view.y, width * view.factor, height * view.factor};
    // Black borders where the picture does not fill the window.
    if (target.x > 0 || target.y > 0 || target.w < area_width || target.h < area_height) {
      sdl_.SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
      sdl_.SDL_RenderClear(renderer_.get());
    }
    sdl_.SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &target);
    sdl_.SDL_RenderPresent(renderer_.get());
  }

  void SetScale(int factor) override {
    auto_scale_ = false;
    scale_ = ClampScale(factor);
    if (!full_screen_) sdl_.SDL_SetWindowSize(window_.get(), ClientWidth() * scale_, ClientHeight() * scale_);
  }
  int Scale() const override { return scale_; }

  void SetFullScreen(bool on) override {
    if (on == full_screen_) return;
    if (sdl_.SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    full_screen_ = on;
    // Back in a window, the window takes the game's size again rather than
    // whatever size the desktop reports in between.
    if (!on) sdl_.SDL_SetWindowSize(window_.get(), ClientWidth() * scale_, ClientHeight() * scale_);
  }
  bool FullScreen() const override { return full_screen_; }

  bool WaitEvent(WindowEvent& event, int timeout_ms) override {
    if (TakePosted(event)) return true;
    SDL_Event host;
    while (sdl_.SDL_PollEvent(&host)) {
      if (Translate(host, event)) return true;
    }
    if (timeout_ms <= 0) return false;
    const uint64_t deadline = sdl_.SDL_GetTicks64() + static_cast<uint64_t>(timeout_ms);
    for (uint64_t now = sdl_.SDL_GetTicks64(); now < deadline; now = sdl_.SDL_GetTicks64()) {
      if (!sdl_.SDL_WaitEventTimeout(&host, static_cast<int>(deadline - now))) return false;
      if (Translate(host, event)) return true;
    }
    return false;
  }

  bool Active() const override { return active_; }

  ClientPoint CursorPosition() const override {
    int x = 0, y = 0;
    // The dummy driver has no desktop: its mouse lives in the window.
    if (dummy_ || sdl_.SDL_GetMouseFocus() == window_.get()) {
      sdl_.SDL_GetMouseState(&x, &y);
    } else {
      int window_x = 0, window_y = 0;
      sdl_.SDL_GetGlobalMouseState(&x, &y);
      sdl_.SDL_GetWindowPosition(window_.get(), &window_x, &window_y);
      x -= window_x;
      y -= window_y;
    }
    PictureView view = View();
    return {view.ToPictureX(x), view.ToPictureY(y)};
  }

  void MoveCursor(int x, int y) override {
    // Scripts may name any position; beyond this the cursor is off every
    // screen anyway, and the enlarged position stays representable.
    x = std::clamp(x, -kMaxClientSize, 2 * kMaxClientSize);
    y = std::clamp(y, -kMaxClientSize, 2 * kMaxClientSize);
    PictureView view = View();
    // The middle of the enlarged pixel, so reading it back gives (x, y).
    sdl_.SDL_WarpMouseInWindow(window_.get(), view.ToAreaX(x) + view.factor / 2,
                          view.ToAreaY(y) + view.factor / 2);
  }

  void ShowCursor(bool visible) override { sdl_.SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

  void ShowMessageBox(std::string_view cp932_text) override {
    // The dummy driver has no way to show a dialog (and must never fall back
    // to one on a display it was not asked to use).
    if (!dummy_) {
      std::string title = Cp932ToUtf8(caption_.empty() ? std::string_view("Zarvo Player") : caption_);
      if (sdl_.SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(),
                                   Cp932ToUtf8(WithMeaning(cp932_text)).c_str(), window_.get()) == 0) {
        // The dialog may have covered the picture, and a game that stopped
        // (a page that failed to start) draws no new one.
        ShowPicture();
        return;
      }
    }
    WriteMessageLine(cp932_text);
  }

 private:
  // The largest whole factor at which a client area of this size, with a
  // caption bar above it, fits the desktop's usable area (at least 1): a
  // 320x240 game is not a stamp on a large display.
  static int FittingScale(int width, int height) {
    constexpr int kDecoration = 64;  // caption bar and borders, roughly
    SDL_Rect usable{};
    if (Sdl().SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return 1;
    return ClampScale(std::min(usable.w / width, (usable.h - kDecoration) / height));
  }

  PictureView View() const {
    int area_width = 0, area_height = 0;
    sdl_.SDL_GetRendererOutputSize(renderer_.get(), &area_width, &area_height);
    return FitPicture(ClientWidth(), ClientHeight(), area_width, area_height);
  }

  void SetMouse(const SDL_Event& host, int x, int y, WindowEvent& event) {
    PictureView view = View();
    event.x = view.ToPictureX(x);
    event.y = view.ToPictureY(y);
    // The buttons as this event leaves them, not as the device is now: a
    // tap's press and release arrive together, and by the time the press is
    // read the device already says "up".
    if (host.type == SDL_MOUSEMOTION) {
      buttons_ = host.motion.state;
    } else if (host.type == SDL_MOUSEBUTTONDOWN) {
      buttons_ |= SDL_BUTTON(host.button.button);
    } else {
      buttons_ &= ~static_cast<uint32_t>(SDL_BUTTON(host.button.button));
    }
    event.left = (buttons_ & SDL_BUTTON_LMASK) != 0;
    event.right = (buttons_ & SDL_BUTTON_RMASK) != 0;
  }

  // Turns a host event into ours; false for the ones the game does not see.
  bool Translate(const SDL_Event& host, WindowEvent& event) {
    using Kind = WindowEvent::Kind;
    event = WindowEvent{};
    switch (host.type) {
      case SDL_QUIT:
        event.kind = Kind::kClose;
        break;
      case SDL_WINDOWEVENT:
        if (host.window.windowID != id_ || !TranslateWindowEvent(host, event)) return false;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        event.key = VirtualKeyFromScancode(host.key.keysym.scancode);
        if (event.key == 0) return false;
        event.kind = host.type == SDL_KEYDOWN ? Kind::kKeyDown : Kind::kKeyUp;
        event.repeat = host.key.repeat != 0;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (host.button.button == SDL_BUTTON_LEFT) {
          event.button = vk::kLeftButton;
        } else if (host.button.button == SDL_BUTTON_RIGHT) {
          event.button = vk::kRightButton;
        } else {
          return false;
        }
        event.kind = host.type == SDL_MOUSEBUTTONDOWN ? Kind::kMouseDown : Kind::kMouseUp;
        SetMouse(host, host.button.x, host.button.y, event);
        break;
      case SDL_MOUSEMOTION:
        event.kind = Kind::kMouseMove;
        SetMouse(host, host.motion.x, host.motion.y, event);
        break;
      default:
        return false;
    }
    Note(event);
    return true;
  }

  bool TranslateWindowEvent(const SDL_Event& host, WindowEvent& event) {
    using Kind = WindowEvent::Kind;
    switch (host.window.event) {
      case SDL_WINDOWEVENT_CLOSE:
        event.kind = Kind::kClose;
        return true;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        active_ = true;
        event.kind = Kind::kActivated;
        return true;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        active_ = false;
        event.kind = Kind::kDeactivated;
        return true;
      case SDL_WINDOWEVENT_EXPOSED:
        // Uncovered: the window shows its last picture at once, also when
        // no frame will draw a new one (no page running).
        ShowPicture();
        event.kind = Kind::kExposed;
        return true;
      case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // Full screen shows the same client area enlarged; only a window the
        // user resized gives the game a new size.
        if (full_screen_) return false;
        if (!StoreClientSize(host.window.data1 / scale_, host.window.data2 / scale_)) return false;
        event = ResizedEvent();
        return true;
      }
      default:
        return false;
    }
  }

  SdlSubsystem video_;
  const SdlFunctions& sdl_;  // usable once video_ started
  std::string caption_;
  bool auto_scale_;  // the factor follows the client size and the display
  int scale_;
  std::unique_ptr<SDL_Window, SdlDeleter> window_;
  std::unique_ptr<SDL_Renderer, SdlDeleter> renderer_;
  std::unique_ptr<SDL_Texture, SdlDeleter> texture_;
  int texture_width_ = 0, texture_height_ = 0;
  uint32_t id_ = 0;
  uint32_t buttons_ = 0;  // SDL_BUTTON masks, as the events so far left them
  bool dummy_ = false;  // SDL's dummy video driver: no screen, no dialogs
  bool full_screen_ = false;
  bool active_ = true;  // a window that was just shown normally has the focus
};

}  // namespace

std::unique_ptr<GameWindow> OpenSdlWindow(const WindowOptions& options) {
  return std::make_unique<SdlWindow>(options);
}

}  // namespace zarvo
