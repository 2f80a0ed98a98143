#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/source_file.h"
#include "platform/host_files.h"
#include "platform/text_encoding.h"
#include "res/path_text.h"
#include "res/resource.h"
#include "res/resource_globals.h"
#include "res/resource_list.h"
#include "res/resource_services.h"

namespace zarvo::app {
namespace {

void PrintTree(TResource& resource, int depth) {
  std::string name = resource.Name().empty() ? "(unnamed)" : Cp932ToUtf8(resource.Name());
  std::printf("%*s%s (%s)\n", depth * 2, "", name.c_str(), resource.KindName().c_str());
  if (auto* list = dynamic_cast<TResourceList*>(&resource)) {
    for (int i = 0; i < list->ChildCount(); ++i) PrintTree(*list->Child(i), depth + 1);
  }
}

}  // namespace

// zarvo resources FILE: reads a resource document (links resolve against its
// folder) and prints its tree.
int RunResources(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    Complain("usage: zarvo resources FILE");
    return kNothingDone;
  }
  const std::string& file = args[0];
  // The document must be readable to the end; what it links to is part of
  // its content, and a fault there is the document's.
  if (file == "-") {
    Complain("zarvo resources: FILE must be a file (standard input has no folder to resolve links against)");
    return kNothingDone;
  }
  if (!ReadSourceFile(file, "resources")) return kNothingDone;
  std::error_code ec;
  std::string host = std::filesystem::absolute(file, ec).lexically_normal().string();
  std::string path = SystemPathFromHost(host);
  SetBaseDirectory(ParentFolder(path));
  try {
    std::unique_ptr<TResource> root = LoadResourceFile(path);
    if (!root) {
      Complain("zarvo resources: %s: its first element is not a resource", file.c_str());
      return 1;
    }
    SetRootResource(root.get());
    PrintTree(*root, 0);
    SetRootResource(nullptr);
    return 0;
  } catch (const std::exception& e) {
    SetRootResource(nullptr);
    Complain("zarvo resources: %s: %s", file.c_str(), Cp932ToUtf8(e.what()).c_str());
    return 1;
  }
}

}  // namespace zarvo::app
