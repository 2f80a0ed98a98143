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
void ApplyList(TResource* list) {
  if (!list) return;
  auto it = list->GetIterator();
  while (it && it->HasNext()) {
    if (auto* pattern = dynamic_cast<TCPat*>(it->Next())) pattern->Apply();
  }
}

}  // namespace

void TCPat::Apply() {
  ScreenState& screen = TheScreen();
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

void ReloadPatterns(TResource& root) {
  TheScreen().patterns.Clear();
  ApplyList(root.Lookup("patterns"));
  ApplyList(root.Lookup("usr.patterns"));
}

void LoadKernelPatterns(TResource& root) {
  ReloadPatterns(root);
  TheScreen().kernel_patterns = TheScreen().patterns.Total();
}

void LoadPagePatterns(TResource& root) {
  if (root.Lookup("usr.patterns")) {
    ReloadPatterns(root);
  } else {
    TheScreen().patterns.TruncateAt(TheScreen().kernel_patterns);
  }
}

}  // namespace zarvo
