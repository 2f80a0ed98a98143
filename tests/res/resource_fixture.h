/*
 * Fixture for resource tests on a fresh VM. SetUp points the base directory at a temporary folder,
 * registers the machine resources, makes a BuiltInResource class with one member and sends every
 * statement the tree runs to Run. TearDown undoes each step, clearing the registered root before
 * the tree it points at is freed. Run records each statement and carries out the few forms it
 * knows by writing global cells, so tests can check both what was run and what it set.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/host_files.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "res/alias.h"
#include "res/resource.h"
#include "res/resource_factory.h"
#include "res/resource_globals.h"
#include "res/resource_list.h"
#include "res/resource_services.h"
#include "support/temp_folder.h"
#include "vm/object/machine_resources.h"
#include "vm/vm_fixture.h"

namespace zarvo {

// A resource tree on a fresh VM, with a temporary system folder as the base
// directory and a stand-in evaluator that records every statement and
// understands the few forms the tree itself runs:
//   $name=<integer>;  $name="text";  $_2=new BuiltInResource($_1);
class ResourceTest : public VmTest {
 protected:
  void SetUp() override {
    VmTest::SetUp();
    dir = SystemPathFromHost(host_dir);
    SetBaseDirectory(dir);
    RegisterMachineResources();
    wrapper_class = MakeClass("BuiltInResource", {"_res"});
    SetStatementRunner([this](std::string_view s) { return Run(std::string(s)); });
  }

  void TearDown() override {
    // The registered root is cleared before the tree is freed so that nothing keeps a pointer into
    // freed resources. Aliases are cleared and registration is switched back on because some tests
    // change both.
    SetRootResource(nullptr);
    root.reset();
    SetStatementRunner({});
    Aliases().Clear();
    Aliases().SetRegistrationEnabled(true);
    SetBaseDirectory("");
    wrapper_class.reset();
    VmTest::TearDown();
  }

  // Makes the text the tree's root.
  void LoadRoot(const std::string& text) {
    // The old tree is unregistered first so that it is never the registered root while it is being
    // replaced.
    SetRootResource(nullptr);
    root = ResourceFromText(text);
    ASSERT_NE(root, nullptr);
    SetRootResource(root.get());
  }

  TResourceList& RootList() { return dynamic_cast<TResourceList&>(*root); }

  void WriteFile(const std::string& relative_host, const std::string& bytes) {
    std::filesystem::path p = std::filesystem::path(host_dir) / relative_host;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& relative_host) {
    return ReadWholeFile(SystemPathFromHost((std::filesystem::path(host_dir) / relative_host).string()));
  }

  int Run(const std::string& s) {
    statements.push_back(s);
    size_t eq = s.find('=');
    // The wrapper form is matched whole before the generic parse. It copies $_1's value into
    // member 0 of a new instance and stores that object in $_2.
    if (s == "$_2=new BuiltInResource($_1);") {
      Value* out = GlobalValueCell("$_2");
      ObjectInstance* obj = NewInstance(wrapper_class.get());
      obj->member(0) = *GlobalValueCell("$_1");
      SetObject(out, obj);
      return 0;
    }
    // Anything not shaped as $name=...; is recorded and otherwise ignored, returning 0.
    if (s.empty() || s[0] != '$' || eq == std::string::npos || s.back() != ';') return 0;
    std::string name = s.substr(0, eq);
    std::string expr = s.substr(eq + 1, s.size() - eq - 2);
    Value* cell = GlobalValueCell(name);
    // Returns 2 when no global cell can be had for the name, as when the tree has no usrglobal
    // list.
    if (!cell) return 2;
    if (expr.size() >= 2 && expr.front() == '"' && expr.back() == '"') {
      SetObject(cell, MakeString(expr.substr(1, expr.size() - 2)));
    } else {
      // Any unquoted expression goes to std::stoi, which throws on text that is not a number.
      SetInt(cell, std::stoi(expr));
    }
    return 0;
  }

  std::unique_ptr<TResource> root;
  std::unique_ptr<TRTTI> wrapper_class;
  std::vector<std::string> statements;
  TempFolder temp_{"zarvo-res"};
  // host_dir is initialised from temp_, so temp_ must stay declared above it.
  const std::string host_dir = temp_.path().string();
  std::string dir;  // the same folder as a system path
};

}  // namespace zarvo
