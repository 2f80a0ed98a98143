/*
 * Turns a parsed element into a resource by its tag. A table maps tags to builders; it is preset
 * with lists and params and open to registration. A tag missing from the table is tried as a
 * custom resource class under classes.customres of the loaded tree. Every built resource gets the
 * element's name and its src resolved against the base directory.
 */
#include "res/resource_factory.h"

#include <unordered_map>

#include "platform/message_catalogue.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "res/loading_place.h"
#include "res/param.h"
#include "res/path_text.h"
#include "res/resource_globals.h"
#include "res/resource_list.h"
#include "res/resource_services.h"

namespace zarvo {
namespace {

std::unique_ptr<TResource> BuildList(const TSGML& element) {
  auto list = std::make_unique<TResourceList>();
  // Sub-elements are built recursively; a null from an unknown tag is still handed to AddChild.
  for (int i = 0; i < element.SubItemCount(); ++i) list->AddChild(BuildResource(element.SubItem(i)));
  return list;
}

std::unique_ptr<TResource> BuildParam(const TSGML& element) {
  auto param = std::make_unique<TfParam>();
  param->SetValue(element.GetAttr("value"));
  return param;
}

struct Registry {
  std::unordered_map<std::string, ResourceBuilder> kinds = {
      {"resourcelist", BuildList},
      {"classlist", BuildList},
      {"param", BuildParam},
  };
  CustomResourceBuilder custom;
};

Registry& Kinds() {
  static Registry registry;
  return registry;
}

}  // namespace

// Registering a tag that is already there replaces its builder, preset ones included.
void RegisterResourceKind(std::string tag, ResourceBuilder builder) {
  Kinds().kinds[std::move(tag)] = std::move(builder);
}

void UnregisterResourceKind(const std::string& tag) { Kinds().kinds.erase(tag); }

void SetCustomResourceBuilder(CustomResourceBuilder builder) { Kinds().custom = std::move(builder); }

std::unique_ptr<TResource> BuildResource(const TSGML& element) {
  const std::string& tag = element.GetTagName();
  // A linked file is the resource its file holds, with its own name and path.
  if (tag == "link") return LoadResourceFile(element.GetAttr("src"));

  std::unique_ptr<TResource> resource;
  auto kind = Kinds().kinds.find(tag);
  if (kind != Kinds().kinds.end()) {
    resource = kind->second(element);
  } else {
    TResource* root = RootResource();
    // The custom path needs both a loaded root and a registered custom builder; otherwise the
    // resource stays null.
    TResource* cls = root && !tag.empty() ? root->Lookup("classes.customres." + tag) : nullptr;
    if (cls && Kinds().custom) resource = Kinds().custom(element, *cls);
  }
  if (!resource) {
    // Only an unregistered tag is reported; a registered builder that returns null fails silently.
    if (kind == Kinds().kinds.end()) ShowMessage(MessageText(Msg::kBadTagName, {tag}) + LoadingPlace(element.Line()));
    return nullptr;
  }
  resource->SetName(element.GetAttr("name"));
  std::string src = element.GetAttr("src");
  // An empty src stays "" rather than resolving to the base directory itself.
  resource->SetSourcePath(src.empty() ? "" : ResolvePath(src, BaseDirectory()));
  return resource;
}

}  // namespace zarvo
