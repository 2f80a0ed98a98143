#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
    std::fprintf(stderr, "usage: zarvo resources FILE\n");
    return 2;
  }
  const std::string& file = args[0];
  std::error_code ec;
  std::string host = std::filesystem::absolute(file, ec).lexically_normal().string();
  std::string path = SystemPathFromHost(host);
  if (!FileExists(path)) {
    std::fprintf(stderr, "zarvo resources: %s: no such file\n", file.c_str());
    return 1;
  }
  SetBaseDirectory(ParentFolder(path));
  try {
    std::unique_ptr<TResource> root = LoadResourceFile(path);
    if (!root) {
      std::fprintf(stderr, "zarvo resources: %s: its first element is not a resource\n", file.c_str());
      return 1;
    }
    SetRootResource(root.get());
    PrintTree(*root, 0);
    SetRootResource(nullptr);
    return 0;
  } catch (const std::exception& e) {
    SetRootResource(nullptr);
    std::fprintf(stderr, "zarvo resources: %s: %s\n", file.c_str(), Cp932ToUtf8(e.what()).c_str());
    return 1;
  }
}

}  // namespace zarvo::app
