#pragma once

#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "vm/natives/native_binding.h"

namespace zarvo {

class TSGML;

// The elements scripts hold as CMML objects, the kernel's for as long as it
// runs.  One the player hands over (a ranking entry's, whose document is
// gone once read) is kept as a copy; the sub-elements of a kept one live
// inside it, since a CMML object can neither remove nor replace one.  Each
// element gets one handle, however often it is wrapped, so a game that asks
// for the same sub-elements every frame does not fill the handle table.
class ScriptElements {
 public:
  ScriptElements() = default;
  ~ScriptElements();
  ScriptElements(const ScriptElements&) = delete;
  ScriptElements& operator=(const ScriptElements&) = delete;

  // Keeps a copy of the element and answers the copy.
  TSGML& Keep(const TSGML& element);
  // The element's handle, the same each time while it lives.
  Handle HandleOf(TSGML& element);
  // Lets go of the kept elements and their handles (the kernel's end).
  void Forget();

 private:
  std::vector<std::unique_ptr<TSGML>> kept_;
  std::unordered_map<const TSGML*, Handle> handles_;
};

// Makes a classes.lang.CMML object for the element, as the player always
// did: "$_tmp_cmml=new CMML($_tmp_cmml2);" with $_tmp_cmml2 naming the
// element; the object is left in $_tmp_cmml.  The element must live as
// long as the elements do: a kept one (ScriptElements::Keep) does.
void WrapElement(ScriptElements& elements, TSGML& element);

// Natives of classes.lang.CMML and classes.customres.BuiltInResource,
// bound with the kernel's elements.
std::span<const NativeBinding> CmmlNatives();
inline NativeTable CmmlNativesOf(ScriptElements* elements) { return {CmmlNatives(), elements}; }

}  // namespace zarvo
