/*
 * Offers operations on the whole resource tree: loading resource files, and creating, attaching,
 * removing and saving resources at dotted paths looked up from the root. It also picks unused
 * child names and merges children. Loads keep a stack of the files being read, which detects
 * circular links, bounds the files one load may read and lets LoadingPlace name the current file
 * and line.
 */
#include "res/resource_services.h"

#include <algorithm>
#include <charconv>

#include "platform/host_files.h"
#include "platform/message_catalogue.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "platform/time_sections.h"
#include "platform/cp932_text.h"
#include "res/dotted_name.h"
#include "res/loading_place.h"
#include "res/path_text.h"
#include "res/res_error.h"
#include "res/resource_factory.h"
#include "res/resource_globals.h"
#include "res/sgml.h"

namespace zarvo {
namespace {

TResource* LookupFromRoot(std::string_view dotted_path) {
  // Without a root every lookup answers null.
  TResource* root = RootResource();
  return root ? root->Lookup(dotted_path) : nullptr;
}

// The list at the parent part of a dotted path, or null.
TResourceList* ParentListOf(std::string_view dotted_path) {
  // Also null when the parent exists but is not a list.
  return dynamic_cast<TResourceList*>(LookupFromRoot(ParentPart(dotted_path)));
}

// Files being read right now, innermost last: a file that links itself,
// directly or through others, would otherwise be read without end.
std::vector<std::string>& FilesBeingLoaded() {
  static std::vector<std::string> files;
  return files;
}

}  // namespace

std::string LoadingPlace(int line) {
  // An empty text when no file is being read or the line is unknown; appending it to a message
  // then adds nothing.
  if (FilesBeingLoaded().empty() || line <= 0) return "";
  return "\n  at " + HostPath(FilesBeingLoaded().back()) + ":" + std::to_string(line);
}

namespace {

// The most files one load may read, counting each link anew: a document
// that links the same file twice, which links the next twice, and so on,
// would otherwise read 2^depth files.  Far more than any project links.
constexpr int kMaxFilesPerLoad = 4096;

class LoadingGuard {
 public:
  explicit LoadingGuard(const std::string& path) {
    // Shared by all guards. It restarts at zero whenever a guard opens the outermost file, so the
    // limit counts one top-level load with all its links.
    static int files_this_load = 0;
    if (FilesBeingLoaded().empty()) files_this_load = 0;
    for (const auto& open : FilesBeingLoaded()) {
      // Checked before the push: a throw from the constructor runs no destructor, so nothing is
      // popped that was not pushed.
      if (SamePath(open, path)) throw EResError(MessageText(Msg::kCircularLink, {path}));
    }
    if (++files_this_load > kMaxFilesPerLoad) {
      throw EResError(MessageText(Msg::kTooManyLinkedFiles, {path, std::to_string(kMaxFilesPerLoad)}));
    }
    FilesBeingLoaded().push_back(path);
  }
  ~LoadingGuard() { FilesBeingLoaded().pop_back(); }
  LoadingGuard(const LoadingGuard&) = delete;
  LoadingGuard& operator=(const LoadingGuard&) = delete;
};

// The number after a trailing "_digits", or -1.  Absurdly long numbers
// saturate instead of wrapping.
long long TrailingNumber(std::string_view name) {
  size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  // Needs at least one digit preceded by "_": "item_12" gives 12 and "_5" gives 5, while "item12",
  // "item_" and "12" give -1.
  if (digits == name.size() || digits == 0 || name[digits - 1] != '_') return -1;
  long long n = 0;
  std::from_chars_result read = std::from_chars(name.data() + digits, name.data() + name.size(), n);
  // A run of digits too long for long long fails from_chars and answers 2^62.
  return read.ec == std::errc() ? n : (1LL << 62);
}

}  // namespace

std::unique_ptr<TResource> LoadResourceFile(std::string_view path) {
  std::string resolved = ResolvePath(path, BaseDirectory());
  if (!FileExists(resolved)) {
    ShowMessage(MessageText(Msg::kFileNotFound, {resolved}));
    // Reading it anyway fails with the host's own reason as the error.
    ReadWholeFile(resolved);
    throw EFileError(resolved);
  }
  // The guard is taken before reading, so a circular or excess link throws without reading the
  // file; it pops when this load returns or throws.
  LoadingGuard guard(resolved);
  std::string text = ReadWholeFile(resolved, kMaxTextFileBytes);
  std::unique_ptr<TResource> resource = ResourceFromText(text);
  if (resource) resource->SetSourcePath(resolved);
  return resource;
}

std::unique_ptr<TResource> ResourceFromText(std::string_view text) {
  return BuildResource(*TSGML::Parse(text));
}

TResource* CreateResource(std::string_view file_path, std::string_view dotted_path, ResourceKind kind) {
  TimeSection building(kSectionCreateResource);
  std::string name = LastComponent(dotted_path);
  std::string file = ResolvePath(file_path, BaseDirectory());
  TSGML element;
  switch (kind) {
    case ResourceKind::kList:
      element.SetTagName("resourcelist");
      break;
    case ResourceKind::kGlobal:
      element.SetTagName("globalvalue");
      element.SetAttr("value", "0");
      break;
    case ResourceKind::kClass:
      element.SetTagName("class");
      // Files are written before the resource is built and before the parent is checked, so they
      // remain even when null is answered.
      if (!FileExists(file)) WriteWholeFile(file, "extends classes.lang.Object;\r\n");
      break;
    case ResourceKind::kLinkedFile:
      element.SetTagName("link");
      element.SetAttr("src", file);
      if (!FileExists(file)) {
        TSGML list;
        list.SetTagName("resourcelist");
        list.SetAttr("name", name);
        WriteWholeFile(file, list.StartTagText("") + ">\r\n</resourcelist>\r\n");
      }
      break;
  }
  element.SetAttr("name", name);
  std::unique_ptr<TResource> resource = BuildResource(element);
  if (!resource) return nullptr;
  // These overwrite whatever the built resource took from the element, a linked file's own name
  // and path included.
  resource->SetName(name);
  resource->SetSourcePath(file);
  TResourceList* parent = ParentListOf(dotted_path);
  if (!parent) return nullptr;
  TResource* added = resource.get();
  parent->AddChild(std::move(resource));
  return added;
}

bool AttachResource(std::string_view dotted_path, std::unique_ptr<TResourceList> list) {
  TResourceList* parent = ParentListOf(dotted_path);
  if (!parent) return false;
  list->SetName(LastComponent(dotted_path));
  parent->AddChild(std::move(list));
  return true;
}

void RemoveResource(std::string_view dotted_path) {
  TResourceList* parent = ParentListOf(dotted_path);
  // A missing parent or child leaves the tree unchanged and reports nothing.
  if (TResource* resource = parent ? parent->FindChild(LastComponent(dotted_path)) : nullptr) {
    parent->RemoveChild(resource);
  }
}

bool SaveResource(std::string_view dotted_path) {
  TResource* resource = LookupFromRoot(dotted_path);
  if (!resource) return false;
  if (resource->SourcePath().empty()) {
    ShowMessage(MessageText(Msg::kCannotSave, {resource->Name()}));
    return false;
  }
  std::vector<std::string> lines;
  resource->WriteTo(lines, "");
  std::string text;
  // Each line from WriteTo ends in CR LF, the last one included.
  for (const auto& line : lines) text += line + "\r\n";
  WriteWholeFile(resource->SourcePath(), text);
  return true;
}

std::string UniqueChildName(const TResourceList& list, std::string_view name) {
  if (!list.FindChild(name)) return std::string(name);
  std::string stem(name);
  // Any trailing "_number" is cut off, so "box_2" gives the stem "box".
  if (TrailingNumber(stem) >= 0) stem.erase(stem.rfind('_'));
  std::string lower_stem = LowerCaseCp932(stem);
  long long highest = 0;
  for (int i = 0; i < list.ChildCount(); ++i) {
    const std::string& child = list.Child(i)->Name();
    // Every child whose name contains the stem, ignoring case, counts. So "bigbox_7" beside "box"
    // makes "box_8". Names without a trailing number count as 0, so with none numbered the answer
    // is stem + "_1".
    if (LowerCaseCp932(child).find(lower_stem) == std::string::npos) continue;
    highest = std::max(highest, TrailingNumber(child));
  }
  return stem + "_" + std::to_string(highest + 1);
}

bool MergeMissing(TResourceList& target, const TResourceList& source) {
  bool added = false;
  for (int i = 0; i < source.ChildCount(); ++i) {
    TResource* child = source.Child(i);
    // The name test ignores case, as FindChild does, and a child whose Clone answers null is
    // skipped.
    if (target.FindChild(child->Name())) continue;
    std::unique_ptr<TResource> copy = child->Clone();
    if (!copy) continue;
    target.AddChild(std::move(copy));
    added = true;
  }
  return added;
}

}  // namespace zarvo
