#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "lang/compile_class.h"
#include "platform/host_files.h"
#include "res/resource_globals.h"
#include "res/resource_list.h"
#include "vm/code/class_cache.h"
#include "vm/object/rtti.h"

namespace zarvo {

// The small resource tree the benchmarks compile classes in,
//   usrglobal { }   classes { lang { } }   usr { }
// with the system folder (where class caches go) in a temporary folder of
// its own, removed with the tree.
struct ClassTree {
  std::unique_ptr<TResourceList> root = std::make_unique<TResourceList>();
  TResourceList* lang = nullptr;
  TResourceList* usr = nullptr;
  std::string folder;

  explicit ClassTree(const std::string& folder_name) {
    folder = (std::filesystem::temp_directory_path() / folder_name).string();
    std::filesystem::create_directories(folder);
    SetSystemDirectory(SystemPathFromHost(folder));
    root->SetName("root");
    SetRootResource(root.get());
    root->AddChild(List("usrglobal"));
    auto classes = List("classes");
    auto lang_list = List("lang");
    lang = lang_list.get();
    classes->AddChild(std::move(lang_list));
    root->AddChild(std::move(classes));
    auto usr_list = List("usr");
    usr = usr_list.get();
    root->AddChild(std::move(usr_list));
  }
  ~ClassTree() {
    SetRootResource(nullptr);
    root.reset();
    std::filesystem::remove_all(folder);
  }
  ClassTree(const ClassTree&) = delete;
  ClassTree& operator=(const ClassTree&) = delete;

  // A class added to a list and compiled from source; null when it does
  // not compile.
  static TRTTI* AddClass(TResourceList& list, const std::string& name, const std::string& source) {
    auto cls = std::make_unique<TRTTI>(name);
    TRTTI* made = cls.get();
    list.AddChild(std::move(cls));
    return CompileClass(*made, source, false) ? nullptr : made;
  }

 private:
  static std::unique_ptr<TResourceList> List(const std::string& name) {
    auto list = std::make_unique<TResourceList>();
    list->SetName(name);
    return list;
  }
};

}  // namespace zarvo
