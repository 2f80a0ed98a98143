#include "platform/font_service.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/font_faces.h"
#include "platform/platform_error.h"
#include "platform/sdl_library.h"
#include "platform/shared_library.h"
#include "platform/text_encoding.h"

namespace zarvo {
namespace {

// SDL2_ttf is opened with the first font, not linked: it needs FreeType and
// HarfBuzz, and `zarvo eval` or a game without text uses neither.
#define ZARVO_TTF_FUNCTIONS(X)                                                                            \
  X(TTF_Init) X(TTF_Quit) X(TTF_OpenFontIndexDPI) X(TTF_CloseFont) X(TTF_SetFontStyle) X(TTF_FontHeight) \
  X(TTF_MeasureUTF8) X(TTF_RenderUTF8_Blended)

struct TtfFunctions {
  ZARVO_TTF_FUNCTIONS(ZARVO_LIBRARY_POINTER)
};

const LoadedLibrary<TtfFunctions>& TtfLibrary() {
  return LoadLibraryOnce<TtfFunctions>(
      {"libSDL2_ttf-2.0.so.0"},
      [](SharedLibrary& library, TtfFunctions& table) { ZARVO_TTF_FUNCTIONS(ZARVO_LIBRARY_BIND) });
}

// Its functions, once the service found the library usable.
const TtfFunctions& Ttf() { return *TtfLibrary().functions; }

// The games measured text on a 96-dpi Windows canvas.
constexpr unsigned kDotsPerInch = 96;
// Open fonts kept at once (one per file, size and style).
constexpr size_t kMaxOpenFonts = 16;

int StyleBits(FontStyle style) {
  return (style.bold ? TTF_STYLE_BOLD : 0) | (style.italic ? TTF_STYLE_ITALIC : 0) |
         (style.underline ? TTF_STYLE_UNDERLINE : 0);
}

std::string CacheKey(std::string_view face, int size, FontStyle style, std::string_view text) {
  std::string key;
  key.reserve(face.size() + text.size() + 8);
  key.append(face);
  key += '\0';
  key += std::to_string(size);
  key += static_cast<char>('0' + StyleBits(style));
  key += '\0';
  key.append(text);
  return key;
}

// Byte offset of the end of the first `characters` UTF-8 characters.
size_t Utf8Prefix(const std::string& text, int characters) {
  size_t i = 0;
  for (int n = 0; n < characters && i < text.size(); ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

}  // namespace

// TTF fonts opened at one size and style each (changing a font's style
// throws its glyph cache away).
struct FontService::OpenFonts {
  using Key = std::tuple<std::string, int, int, int>;  // path, index, size, style
  std::map<Key, TTF_Font*> fonts;

  ~OpenFonts() { Clear(); }
  void Clear() {
    for (auto& [key, font] : fonts) Ttf().TTF_CloseFont(font);
    fonts.clear();
  }

  TTF_Font* Get(const FontFile& file, int size, int style) {
    Key key{file.path, file.index, size, style};
    auto found = fonts.find(key);
    if (found != fonts.end()) return found->second;
    if (fonts.size() >= kMaxOpenFonts) Clear();
    TTF_Font* font = Ttf().TTF_OpenFontIndexDPI(file.path.c_str(), size, file.index, kDotsPerInch, kDotsPerInch);
    if (!font) return nullptr;
    Ttf().TTF_SetFontStyle(font, style);
    fonts.emplace(key, font);
    return font;
  }
};

FontService::FontService(size_t max_cached_lines, size_t max_cached_bytes)
    : max_lines_(std::max<size_t>(max_cached_lines, 1)), max_bytes_(max_cached_bytes) {}

FontService::~FontService() {
  if (opener_.joinable()) opener_.join();
  fonts_.reset();
  if (opening_.ttf_started) Ttf().TTF_Quit();
}

void FontService::OpenInBackground() {
  if (fonts_ || !failure_.empty() || opening_.done || opener_.joinable()) return;
  opener_ = std::thread([this] { Prepare(); });
}

void FontService::Prepare() {
  opening_.done = true;
  const LoadedLibrary<TtfFunctions>& ttf = TtfLibrary();
  const LoadedLibrary<SdlFunctions>& sdl = SdlLibrary();
  if (!ttf.functions || !sdl.functions) {
    opening_.failure = "cannot start the font renderer: " + (ttf.functions ? sdl.failure : ttf.failure);
    return;
  }
  if (Ttf().TTF_Init() != 0) {
    opening_.failure = std::string("cannot start the font renderer: ") + Sdl().SDL_GetError();
    return;
  }
  opening_.ttf_started = true;
  try {
    opening_.faces = std::make_unique<FontFaces>(kept_face_file_);
  } catch (const EPlatformError& e) {
    opening_.failure = e.what();
  }
}

bool FontService::Open() {
  if (fonts_) return true;
  if (!failure_.empty()) return false;
  if (opener_.joinable()) opener_.join();
  if (!opening_.done) Prepare();
  if (!opening_.failure.empty()) {
    if (opening_.ttf_started) {
      Ttf().TTF_Quit();
      opening_.ttf_started = false;
    }
    return Fail(opening_.failure);
  }
  faces_ = std::move(opening_.faces);
  fonts_ = std::make_unique<OpenFonts>();
  return true;
}

bool FontService::Fail(std::string why) {
  failure_ = std::move(why);
  if (report_) report_(failure_);
  return false;
}

std::string FontService::FontFileOf(std::string_view cp932_face) {
  return Open() ? faces_->Find(Cp932ToUtf8(cp932_face)).path : std::string();
}

std::shared_ptr<const CoverageMask> FontService::Render(std::string_view cp932_face, int point_size,
                                                        FontStyle style, std::string_view cp932_text) {
  point_size = std::clamp(point_size, 1, kMaxPointSize);
  std::string key = CacheKey(cp932_face, point_size, style, cp932_text);
  auto found = index_.find(key);
  if (found != index_.end()) {
    lines_.splice(lines_.begin(), lines_, found->second);
    return found->second->mask;
  }
  std::shared_ptr<const CoverageMask> mask = Rasterise(cp932_face, point_size, style, cp932_text);
  lines_.push_front(CachedLine{std::move(key), mask});
  index_.emplace(lines_.front().key, lines_.begin());
  cached_bytes_ += mask->alpha.size() + lines_.front().key.size();
  while (lines_.size() > 1 && (lines_.size() > max_lines_ || cached_bytes_ > max_bytes_)) {
    CachedLine& oldest = lines_.back();
    cached_bytes_ -= oldest.mask->alpha.size() + oldest.key.size();
    index_.erase(oldest.key);
    lines_.pop_back();
  }
  return mask;
}

TextExtent FontService::Extent(std::string_view cp932_face, int point_size, FontStyle style,
                               std::string_view cp932_text) {
  std::shared_ptr<const CoverageMask> mask = Render(cp932_face, point_size, style, cp932_text);
  return {mask->width, mask->height};
}

std::shared_ptr<const CoverageMask> FontService::Rasterise(std::string_view cp932_face, int point_size,
                                                           FontStyle style, std::string_view cp932_text) {
  ++rasterised_;
  auto mask = std::make_shared<CoverageMask>();
  if (!Open()) return mask;  // no font renderer: text draws nothing
  const FontFile& file = faces_->Find(Cp932ToUtf8(cp932_face));
  TTF_Font* font = fonts_->Get(file, point_size, StyleBits(style));
  if (!font && &file != &faces_->Default()) font = fonts_->Get(faces_->Default(), point_size, StyleBits(style));
  if (!font) return mask;  // an unreadable font file draws nothing
  std::string text = Cp932ToUtf8(cp932_text);
  const SDL_Color white{255, 255, 255, 255};
  // Measuring a line shapes it as drawing does: a line far too short to
  // reach the width limit (two widths of its size a byte) is drawn at once
  // and its picture gives its size.  A longer one, or one whose picture
  // came out wider than the limit after all, is measured and cut first, so
  // that no picture of a huge line is ever made.
  SDL_Surface* rendered = nullptr;
  const bool short_line = text.size() <= static_cast<size_t>(kMaxLineWidth / (2 * point_size));
  if (!text.empty() && short_line) {
    rendered = Ttf().TTF_RenderUTF8_Blended(font, text.c_str(), white);
    if (rendered && rendered->w > kMaxLineWidth) {
      Sdl().SDL_FreeSurface(rendered);
      rendered = nullptr;
    }
  }
  if (!rendered) {
    int width = 0, characters = 0;
    if (!text.empty() && Ttf().TTF_MeasureUTF8(font, text.c_str(), kMaxLineWidth, &width, &characters) == 0) {
      text.resize(Utf8Prefix(text, characters));
    }
    if (text.empty()) {
      mask->height = Ttf().TTF_FontHeight(font);
      return mask;
    }
    rendered = Ttf().TTF_RenderUTF8_Blended(font, text.c_str(), white);
  }
  if (!rendered) return mask;
  SDL_Surface* argb = rendered->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? rendered
                          : Sdl().SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb) {
    mask->width = argb->w;
    mask->height = argb->h;
    mask->pitch = argb->w;
    mask->alpha.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
    Sdl().SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                          static_cast<size_t>(y) * argb->pitch);
      uint8_t* out = mask->alpha.data() + static_cast<size_t>(y) * argb->w;
      for (int x = 0; x < argb->w; ++x) out[x] = static_cast<uint8_t>(row[x] >> 24);
    }
    Sdl().SDL_UnlockSurface(argb);
    if (argb != rendered) Sdl().SDL_FreeSurface(argb);
  }
  Sdl().SDL_FreeSurface(rendered);
  return mask;
}

}  // namespace zarvo
