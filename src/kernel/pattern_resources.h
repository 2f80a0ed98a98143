#pragma once

#include <memory>
#include <string>
#include <vector>

#include "res/resource.h"

namespace zarvo {

struct ScreenState;

// The system path, from the system directory, of the picture shown in place
// of a pattern image whose file is missing.
inline constexpr std::string_view kMissingPatternImage = "Kernel\\images\\404.bmp";

// A pattern image of the resource tree (a "cpattern" element): its name is
// the global that receives the number of the image's first pattern, its
// source the bitmap file.  Initialising the tree does not apply it: the
// pattern list is rebuilt in order by ReloadPatterns, so that the numbers
// do not depend on how many passes the initialisation takes.
class TCPat : public TResource {
 public:
  // Evaluates "NAME=N;" (N: the patterns in the screen's list so far),
  // then appends the cut image.  A missing file is reported and the 404 image stands in;
  // a file that is no picture throws EImageError naming it.
  void Apply(ScreenState& screen);

  void Initialize(TInitContext& context) override;
  // <cpattern name="NAME" src="PATH"/>, the path relative to the page's
  // folder, at the left margin.
  void WriteTo(std::vector<std::string>& lines, const std::string& indent) override;
  std::string KindName() const override { return "cpattern"; }
};

// Makes "cpattern" elements into TCPat resources.
void RegisterPatternResources();

// Empties the screen's pattern list and applies every pattern image of the kernel's
// "patterns" list, then those of the page's "usr.patterns", in order.
void ReloadPatterns(TResource& root, ScreenState& screen);
// What the boot does last: applies the kernel's pattern images and
// remembers how many patterns they hold.
void LoadKernelPatterns(TResource& root, ScreenState& screen);
// What a page load does once the page is in the tree as "usr": the kernel's
// patterns followed by the page's (the previous page's are dropped).
void LoadPagePatterns(TResource& root, ScreenState& screen);

}  // namespace zarvo
