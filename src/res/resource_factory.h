#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "res/resource.h"
#include "res/sgml.h"

namespace zarvo {

// Builds the resource of one element, chosen by its tag name (exactly).
// Built in: "resourcelist" and "classlist" (lists, children built in order),
// "param" and "link" (the resource of the linked file).  The machine
// registers "class" and "globalvalue", and later subsystems their kinds
// ("generator", "cpattern").  Every built resource then gets its name from the attribute "name"
// and its source path from "src", resolved against the base directory (a
// linked file keeps its own name and path).

using ResourceBuilder = std::function<std::unique_ptr<TResource>(const TSGML& element)>;
// Builds a custom resource from an element whose tag T names a class
// classes.customres.T; `cls` is that class's resource.
using CustomResourceBuilder = std::function<std::unique_ptr<TResource>(const TSGML& element, TResource& cls)>;

// Registers (or replaces) the builder of a tag.
void RegisterResourceKind(std::string tag, ResourceBuilder builder);
void UnregisterResourceKind(const std::string& tag);
void SetCustomResourceBuilder(CustomResourceBuilder builder);

// The resource of the element, or null when no kind accepts the tag (the
// message T + "は不正なタグ名です" has been shown).  Errors of linked files
// propagate.
std::unique_ptr<TResource> BuildResource(const TSGML& element);

}  // namespace zarvo
