/*
 * Turns cpattern elements into pattern images on the screen's list. At boot the kernel's images
 * are applied and their count remembered; each page load either rebuilds the whole list, kernel
 * images first, or cuts it back to the kernel's part.
 */
#include "kernel/pattern_resources.h"

#include <string>

#include "platform/host_files.h"
#include "platform/message_catalogue.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "res/init_context.h"
#include "res/path_text.h"
#include "res/resource_factory.h"
#include "res/resource_globals.h"
#include "screen/screen_state.h"

namespace zarvo {
namespace {

// Applies every pattern image of a list, in order.
void ApplyList(TResource* list, ScreenState& screen) {
  if (!list) return;
  auto it = list->GetIterator();
  while (it && it->HasNext()) {
    if (auto* pattern = dynamic_cast<TCPat*>(it->Next())) pattern->Apply(screen);
  }
}

}  // namespace

void TCPat::Apply(ScreenState& screen) {
  // The count is read before the append, so the global names the image's first pattern: with 12
  // patterns already listed, this evaluates NAME=12;.
  RunStatement(Name() + "=" + std::to_string(screen.patterns.Total()) + ";");
  std::string path = SourcePath();
  if (!FileExists(path)) {
    ShowMessage(MessageText(Msg::kNoPatternFile, {path}));
    path = ResolvePath(kMissingPatternImage, SystemDirectory());
  }
  screen.patterns.Append(screen.pattern_cache.MakeAllSpPats(path));
}

void TCPat::Initialize(TInitContext& context) { ++context.ready; }

void TCPat::WriteTo(std::vector<std::string>& lines, const std::string&) {
  lines.push_back("<cpattern name=\"" + Name() + "\" src=\"" + RelativePath(SourcePath(), BaseDirectory()) + "\"/>");
}

void RegisterPatternResources() {
  RegisterResourceKind("cpattern", [](const TSGML&) { return std::make_unique<TCPat>(); });
}

void ReloadPatterns(TResource& root, ScreenState& screen) {
  screen.patterns.Clear();
  ApplyList(root.Lookup("patterns"), screen);
  ApplyList(root.Lookup("usr.patterns"), screen);
}

void LoadKernelPatterns(TResource& root, ScreenState& screen) {
  ReloadPatterns(root, screen);
  screen.kernel_patterns = screen.patterns.Total();
}

void LoadPagePatterns(TResource& root, ScreenState& screen) {
  if (root.Lookup("usr.patterns")) {
    ReloadPatterns(root, screen);
  } else {
    // With no page images the list is cut back to the kernel's count instead of being rebuilt, so
    // no kernel file is read again and the kernel's globals keep their numbers.
    screen.patterns.TruncateAt(screen.kernel_patterns);
  }
}

}  // namespace zarvo
