#include "platform/font_faces.h"

#include <fontconfig/fontconfig.h>

#include <optional>

#include "platform/font_face_cache.h"
#include "platform/platform_error.h"
#include "platform/shared_library.h"

namespace zarvo {
namespace {

// fontconfig is opened with the first font, not linked: `zarvo eval` and
// games without text never read the font configuration.
#define ZARVO_FONTCONFIG_FUNCTIONS(X)                                                                  \
  X(FcInitLoadConfigAndFonts) X(FcConfigDestroy) X(FcConfigSubstitute) X(FcDefaultSubstitute)          \
  X(FcFontMatch) X(FcPatternCreate) X(FcPatternDestroy) X(FcPatternAddString) X(FcPatternGetString)    \
  X(FcPatternGetInteger)

struct FontconfigFunctions {
  ZARVO_FONTCONFIG_FUNCTIONS(ZARVO_LIBRARY_POINTER)
};

const LoadedLibrary<FontconfigFunctions>& FontconfigLibrary() {
  return LoadLibraryOnce<FontconfigFunctions>(
      {"libfontconfig.so.1"},
      [](SharedLibrary& library, FontconfigFunctions& table) { ZARVO_FONTCONFIG_FUNCTIONS(ZARVO_LIBRARY_BIND) });
}

// Its functions, once FontFaces found the library usable.
const FontconfigFunctions& Fc() { return *FontconfigLibrary().functions; }

// Japanese Gothic faces from Debian, best first.
constexpr const char* kDefaultFaces[] = {"IPAGothic", "VL Gothic", "IPAexGothic", "Noto Sans CJK JP",
                                         "TakaoGothic"};

// A script may invent any number of face names; the memo is forgotten
// rather than grown past this.
constexpr size_t kMaxRemembered = 256;

struct PatternDeleter {
  void operator()(FcPattern* p) const { Fc().FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// Family names compare as fontconfig compares them: ASCII letter case and
// blanks do not count ("VL Gothic" is "vlgothic").
bool SameFamily(const char* a, const char* b) {
  auto next = [](const char*& p) {
    while (*p == ' ') ++p;
    char c = *p;
    if (c) ++p;
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  for (;;) {
    char x = next(a), y = next(b);
    if (x != y) return false;
    if (!x) return true;
  }
}

std::optional<FontFile> FileOf(FcPattern* match) {
  FcChar8* file = nullptr;
  if (Fc().FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
  FontFile found;
  found.path = reinterpret_cast<const char*>(file);
  int index = 0;
  if (Fc().FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found.index = index;
  FcChar8* family = nullptr;
  if (Fc().FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family) {
    found.family = reinterpret_cast<const char*>(family);
  }
  return found;
}

}  // namespace

struct FontFaces::Config {
  FcConfig* fc = nullptr;
  ~Config() {
    if (fc) Fc().FcConfigDestroy(fc);
  }

  Pattern Match(FcPattern* wanted) {
    Fc().FcConfigSubstitute(fc, wanted, FcMatchPattern);
    Fc().FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    return Pattern(Fc().FcFontMatch(fc, wanted, &result));
  }

  // The file of a family, only when the installed font really is that
  // family: fontconfig always answers with some font.
  std::optional<FontFile> Family(const std::string& family) {
    Pattern wanted(Fc().FcPatternCreate());
    if (!wanted) return std::nullopt;
    Fc().FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    Pattern match = Match(wanted.get());
    if (!match) return std::nullopt;
    FcChar8* name = nullptr;
    for (int i = 0; Fc().FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      if (SameFamily(reinterpret_cast<const char*>(name), family.c_str())) {
        return FileOf(match.get());
      }
    }
    return std::nullopt;
  }

  // The last resort: whatever fontconfig offers for Japanese sans-serif
  // text (on a machine without Japanese fonts, at least the Latin letters).
  std::optional<FontFile> Japanese() {
    Pattern wanted(Fc().FcPatternCreate());
    if (!wanted) return std::nullopt;
    Fc().FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    Fc().FcPatternAddString(wanted.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    Pattern match = Match(wanted.get());
    return match ? FileOf(match.get()) : std::nullopt;
  }
};

FontFaces::FontFaces(const std::string& kept_face_file) : config_(std::make_unique<Config>()) {
  std::string stamp;
  if (!kept_face_file.empty()) {
    stamp = FontConfigurationStamp();
    if (std::optional<FontFile> kept = ReadKeptFace(kept_face_file, stamp)) {
      default_ = *kept;
      return;
    }
  }
  if (!FontconfigLibrary().functions) {
    throw EPlatformError("cannot read the font configuration: " + FontconfigLibrary().failure);
  }
  if (!LoadConfiguration()) throw EPlatformError("cannot read the font configuration (fontconfig)");
  std::optional<FontFile> chosen;
  for (const char* face : kDefaultFaces) {
    if ((chosen = config_->Family(face))) break;
  }
  if (!chosen) chosen = config_->Japanese();
  if (!chosen) {
    throw EPlatformError("no font found for Japanese text: install fonts-ipafont-gothic or fonts-vlgothic");
  }
  default_ = *chosen;
  if (!kept_face_file.empty()) KeepFace(kept_face_file, stamp, default_);
}

FontFaces::~FontFaces() = default;

bool FontFaces::LoadConfiguration() {
  if (config_->fc) return true;
  if (!FontconfigLibrary().functions) return false;
  config_->fc = Fc().FcInitLoadConfigAndFonts();
  return config_->fc != nullptr;
}

bool FontFaces::ReadConfiguration() const { return config_->fc != nullptr; }

const FontFile& FontFaces::Find(std::string_view utf8_face) {
  if (utf8_face.empty()) return default_;
  std::string face(utf8_face);
  auto known = found_.find(face);
  if (known != found_.end()) return known->second;
  if (found_.size() >= kMaxRemembered) found_.clear();
  // A configuration that cannot be read now finds no face by name: the
  // default stands in, as for a face this machine does not have.
  std::optional<FontFile> file = LoadConfiguration() ? config_->Family(face) : std::nullopt;
  return found_.emplace(face, file ? *file : default_).first->second;
}

}  // namespace zarvo
