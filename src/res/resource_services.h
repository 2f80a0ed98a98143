#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "res/resource.h"
#include "res/resource_list.h"

namespace zarvo {

// Whole-tree services used by the boot, the project manager and the custom
// resources.  Dotted paths are looked up from the root.

// The kinds CreateResource builds.
enum class ResourceKind { kList = 0, kGlobal = 1, kClass = 2, kLinkedFile = 3 };

// Builds one resource named after the dotted path's last component with the
// file as its source path, and adds it to the list at the path's parent
// part.  A class file that does not exist is created holding
// "extends classes.lang.Object;", a linked file holding an empty list.
// Answers the new resource, or null when the parent does not exist or the
// resource could not be built.
TResource* CreateResource(std::string_view file_path, std::string_view dotted_path, ResourceKind kind);

// Renames the list after the path's last component and adds it to the list
// at the parent part.  Answers false (and frees the list) when there is no
// such parent.
bool AttachResource(std::string_view dotted_path, std::unique_ptr<TResourceList> list);

// Removes and frees the resource at the path, if any.
void RemoveResource(std::string_view dotted_path);

// Writes the resource to its source path, each line ending in CR LF.  A
// resource without one is not saved: name + "は保存できません" is shown.
// Answers whether the file was written; errors writing it propagate.
bool SaveResource(std::string_view dotted_path);

// Reads the file (resolved against the base directory) and builds the
// resource of its first element, whose source path becomes the resolved
// path.  A missing file shows path + "が見つかりません" and throws
// EFileError; a file without a tag throws "Tag Error".  Null when the root
// element's tag is not a resource kind.
std::unique_ptr<TResource> LoadResourceFile(std::string_view path);

// The resource of the first element of the text; null as above.
std::unique_ptr<TResource> ResourceFromText(std::string_view text);

// A name no child of the list has yet: the name itself, else its stem with
// "_" and one more than the highest number found on a similar child name.
std::string UniqueChildName(const TResourceList& list, std::string_view name);

// Adds to `target` a clone of each child of `source` whose name `target`
// lacks; answers whether anything was added.
bool MergeMissing(TResourceList& target, const TResourceList& source);

}  // namespace zarvo
