#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vm/object/arena.h"
#include "vm/object/core_classes.h"
#include "vm/object/handle_table.h"
#include "vm/object/name_table.h"
#include "vm/object/rtti.h"
#include "vm/object/string_object.h"
#include "vm/object/value.h"
#include "vm/machine.h"

namespace zarvo {

// A fresh virtual machine for each test: empty arena, handle table and name
// table, with stand-ins for the String and Array classes and one plain
// class "Point" with members x and y.
class VmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheMachine().Reset();
    string_class = MakeClass("String", {"_body"});
    array_class = MakeClass("Array", {"_x"});
    point_class = MakeClass("Point", {"x", "y"});
    Core().string = string_class.get();
    Core().array = array_class.get();
    Core().arrayBodyIndex = 0;
  }
  void TearDown() override {
    classes_.clear();
    string_class.reset();
    array_class.reset();
    point_class.reset();
    TheMachine().Reset();
  }

  std::unique_ptr<TRTTI> MakeClass(const std::string& name, const std::vector<std::string>& members) {
    auto cls = std::make_unique<TRTTI>(name);
    for (const auto& m : members) cls->memberNames.Add(m);
    cls->compiled = true;
    return cls;
  }

  // A String object held by a counted cell of the test.
  Value Str(const std::string& text) {
    Value v;
    SetObject(&v, MakeString(text));
    return v;
  }
  Value Obj(TRTTI* cls) {
    Value v;
    SetObject(&v, NewInstance(cls));
    return v;
  }

  std::unique_ptr<TRTTI> string_class, array_class, point_class;
  std::vector<std::unique_ptr<TRTTI>> classes_;
};

}  // namespace zarvo
