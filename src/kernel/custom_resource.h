#pragma once

#include <span>
#include <string>
#include <vector>

#include "res/resource.h"
#include "vm/natives/native_binding.h"

namespace zarvo {

class ScriptElements;

// A resource whose tag names a class of classes.customres (the project's
// "page" entries, a game's own kinds): it owns one object of that class,
// made without a constructor when the file is read, given its string fields
// from the file's "resinst" entries, and asked "onInit" until it is ready.
class TCustomResource : public TResource {
 public:
  explicit TCustomResource(std::string tag) : tag_(std::move(tag)) {}

  // The tag the resource was read with ("page").
  const std::string& Tag() const { return tag_; }
  // Makes `object` the resource's own object (what onInit is asked of and
  // what is saved).  Without one the resource is ready at once.
  void TakeObject(const Value& object);

  // Runs the object's onInit: 0 or 1 is pending, 2 ready, 3 failed.
  void Initialize(TInitContext& context) override;
  // One element named after the object's class, with "name", "src" and a
  // "resinst" entry per string field.
  void WriteTo(std::vector<std::string>& lines, const std::string& indent) override;
  std::string KindName() const override { return tag_; }

 private:
  std::string tag_;
  bool has_object_ = false;
};

// The member of that name id of the object, or null when its class has none.
Value* MemberNamed(ObjectInstance* obj, std::int32_t name_id);

// Makes the factory build a custom resource for every tag that names a
// class of classes.customres; a ranking entry's element is kept among the
// elements, for the CMML object its constructor is given.
void RegisterCustomResources(ScriptElements& elements);

// Natives of classes.customres.CustomResource and Object's
// _n_initResource and _n_getResource.
std::span<const NativeBinding> CustomResourceNatives();

}  // namespace zarvo
