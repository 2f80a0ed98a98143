#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "platform/coverage_mask.h"

namespace zarvo {

class FontFaces;

struct FontStyle {
  bool bold = false, italic = false, underline = false;
  friend bool operator==(const FontStyle&, const FontStyle&) = default;
};

struct TextExtent {
  int width = 0, height = 0;
  friend bool operator==(const TextExtent&, const TextExtent&) = default;
};

// Rasterises lines of CP932 text into coverage masks (through SDL2_ttf and
// fontconfig; no display needed, so a headless run draws the same text as a
// window).  Sizes are in points on a 96-dpi screen, as the games' own canvas
// measured them, and are kept within 1..kMaxPointSize; a line is cut at
// kMaxLineWidth pixels.  Bytes that are not CP932 show as replacement
// characters; a face this machine does not have is the default face.
//
// The font renderer and the font configuration are opened with the first
// line (a run that shows no text never loads them), or ahead of it on a
// thread of their own (OpenInBackground).  When they cannot be,
// the reason goes to the failure report once and every line is empty (no
// width, no height): a machine without fonts still plays.
//
// Rendered lines are kept (by face, size, style and text; the least recently
// used are dropped beyond the bounds), so text drawn again every frame is
// not rasterised again.
class FontService {
 public:
  static constexpr int kMaxPointSize = 256;
  static constexpr int kMaxLineWidth = 16384;

  explicit FontService(size_t max_cached_lines = 1024, size_t max_cached_bytes = 64u << 20);
  ~FontService();
  FontService(const FontService&) = delete;
  FontService& operator=(const FontService&) = delete;

  // An empty face name is the default face.  Masks have pitch = width; the
  // mask of an empty text has width 0 and the font's line height.
  std::shared_ptr<const CoverageMask> Render(std::string_view cp932_face, int point_size, FontStyle style,
                                             std::string_view cp932_text);
  // The size of the rendered line.
  TextExtent Extent(std::string_view cp932_face, int point_size, FontStyle style, std::string_view cp932_text);

  // The file a face name resolves to (after the fallback to the default).
  std::string FontFileOf(std::string_view cp932_face);

  // Starts opening the renderer and the font configuration on a thread of
  // their own, for a caller that knows text will come (a game's first
  // frame most often measures text): loading the libraries and reading
  // the configuration then overlap the caller's own start-up, and the
  // first line waits only for what is left.  Without it they are opened
  // with the first line.
  void OpenInBackground();

  // Keeps the default face in `file` between runs (font_face_cache.h), so
  // that text in the default face needs no reading of the font
  // configuration; before the service is opened.
  void KeepDefaultFaceIn(std::string file) { kept_face_file_ = std::move(file); }

  // Where the reason goes when the fonts cannot be opened.
  void ReportFailureTo(std::function<void(const std::string&)> report) { report_ = std::move(report); }
  // Why there are no fonts; empty while there are (or none was asked for).
  const std::string& Failure() const { return failure_; }

  // Lines rasterised so far (not served from the cache).
  uint64_t RasterisedLines() const { return rasterised_; }

 private:
  struct OpenFonts;
  // Opens the renderer and the fonts the first time; false when they
  // cannot be.
  bool Open();
  bool Fail(std::string why);
  // The part of opening that reports nothing and touches nothing but
  // `opening_`: what OpenInBackground runs on its thread.
  void Prepare();
  std::shared_ptr<const CoverageMask> Rasterise(std::string_view cp932_face, int point_size, FontStyle style,
                                                std::string_view cp932_text);

  std::unique_ptr<FontFaces> faces_;
  std::unique_ptr<OpenFonts> fonts_;  // set once Open() succeeded
  // What Prepare found: the faces, or why there are none, and whether the
  // renderer was started; and the thread running it, if any.
  struct Opening {
    std::unique_ptr<FontFaces> faces;
    std::string failure;
    bool ttf_started = false;
    bool done = false;
  };
  Opening opening_;
  std::thread opener_;
  std::string kept_face_file_;
  std::string failure_;
  std::function<void(const std::string&)> report_;

  struct CachedLine {
    std::string key;
    std::shared_ptr<const CoverageMask> mask;
  };
  std::list<CachedLine> lines_;  // most recently used first
  std::unordered_map<std::string_view, std::list<CachedLine>::iterator> index_;
  size_t max_lines_, max_bytes_, cached_bytes_ = 0;
  uint64_t rasterised_ = 0;
};

}  // namespace zarvo
