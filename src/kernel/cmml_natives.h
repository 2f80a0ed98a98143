#pragma once

#include <span>

#include "vm/natives/native_binding.h"

namespace zarvo {

class TSGML;

// Makes a classes.lang.CMML object for the element, as the player always
// did: "$_tmp_cmml=new CMML($_tmp_cmml2);" with $_tmp_cmml2 naming the
// element; the object is left in $_tmp_cmml.  The element must live as
// long as the machine: one of a kept element (KeepElement) does.
void WrapElement(TSGML& element);

// Keeps a copy of the element for as long as the machine runs (scripts may
// hold a CMML object for it that long) and answers the copy.
TSGML& KeepElement(const TSGML& element);

// Lets go of the kept elements and their handles (the kernel's end).
void ForgetScriptElements();

// Natives of classes.lang.CMML and classes.customres.BuiltInResource.
std::span<const NativeBinding> CmmlNatives();

}  // namespace zarvo
