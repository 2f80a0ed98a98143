// Any bytes as a resource document: read, built into resources, written
// back, and used as path texts.  Must never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "res/path_text.h"
#include "res/resource.h"
#include "res/resource_globals.h"
#include "res/resource_services.h"
#include "res/sgml.h"
#include "vm/object/machine_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarvo;
  static const bool quiet = [] {
    SetMessageHandler([](std::string_view) {});
    RegisterMachineResources();  // global values and classes, as at boot
    return true;
  }();
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);

  try {
    // Links resolve against an empty base directory: no file is ever read.
    if (auto resource = ResourceFromText(text)) {
      std::vector<std::string> lines;
      resource->WriteTo(lines, "");
      std::vector<std::string> names;
      resource->ListNames(names, std::nullopt);
    }
  } catch (const std::exception&) {
  }
  try {
    size_t pos = 0;
    while (pos < text.size()) {
      auto element = TSGML::Parse(text, pos);
      (void)element->ToSgmlText(" ");
    }
  } catch (const std::exception&) {
  }

  std::string_view first = text.substr(0, text.find('\n'));
  std::string_view second = text.substr(first.size() < text.size() ? first.size() + 1 : text.size());
  std::string resolved = ResolvePath(first, second);
  (void)RelativePath(resolved, second);
  (void)IsInsideFolder(resolved, second);
  (void)ParentFolder(first);
  (void)SgmlUnescape(SgmlEscape(first));
  return 0;
}
