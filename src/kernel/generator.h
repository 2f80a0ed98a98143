#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "res/resource.h"
#include "vm/natives/native_binding.h"

namespace zarvo {

class TSGML;

// One object placed on a page ("generator" element of the page's "gen"
// list): the class to make, the global that holds the object (the
// resource's name, "$player"), the constructor's arguments and the first
// values of its fields, each as source text.
class TGenerator : public TResource {
 public:
  // Where initialisation stands: made and set up (or new), made and
  // waiting for its fields, class missing, failed.
  enum Status : std::uint8_t { kReady = 0, kMade = 1, kNoClass = 2, kFailed = 3 };

  // Reads "className" (any letter case) and every "const_NAME" and
  // "inst_NAME" attribute.
  explicit TGenerator(const TSGML& element);
  // The object its global holds forgets this generator.
  ~TGenerator() override;

  Status GetStatus() const { return status_; }
  const std::string& ClassName() const { return class_name_; }
  // name "=" source text, in the order the file gave them.
  const std::vector<std::pair<std::string, std::string>>& Constants() const { return constants_; }
  const std::vector<std::pair<std::string, std::string>>& InstanceValues() const { return instance_values_; }
  // Replaces the value of a field (appended when new); an empty text
  // removes it.
  void SetInstanceValue(std::string_view name, std::string_view source_text);

  // Two passes: the first makes the object with the constants as
  // constructor arguments, the second sets its fields and tells it its
  // generator.
  void Initialize(TInitContext& context) override;
  void WriteTo(std::vector<std::string>& lines, const std::string& indent) override;
  std::string KindName() const override { return "generator"; }

  // The statements that set the fields of the object in `name` from the
  // instance values its class has (one "name.field=text;" line each).
  std::string FieldStatements(const std::string& name) const;

 private:
  Status status_ = kReady;
  std::string class_name_;
  std::vector<std::pair<std::string, std::string>> constants_;
  std::vector<std::pair<std::string, std::string>> instance_values_;
};

// Makes the page's objects at once from the generators of "usr.gen", in
// order, in one batch of statements: each object is made, its fields set,
// told its generator and "onGenerate", then handed to the scheduler
// ("appear"), or, in design mode, added to $chars.
void GeneratePageObjects();

// Registers the "generator" resource kind with the factory.
void RegisterGenerators();

// Natives: Boot.generate, Object._n_setGenAttr, Char._changeAttr.
std::span<const NativeBinding> GeneratorNatives();

}  // namespace zarvo
