/*
 * Builds script-backed resources from file elements and gives scripts natives to reach them. The
 * builder registered by RegisterCustomResources makes one TCustomResource per element. A Ranking
 * entry with a browserURL gets its object from its class's constructor, passed through the globals
 * $_tmp_val1, $_tmp_val2 and $_tmp_cmml; any other entry gets a constructor-less instance when its
 * class is compiled. In both cases the "resinst" string entries are copied into the object's
 * fields. Initialize later asks that object's onInit and counts the answer in the init context,
 * and WriteTo writes the string fields back as "resinst" entries.
 */
#include "kernel/custom_resource.h"

#include <memory>

#include "kernel/cmml_natives.h"
#include "platform/messages.h"
#include "platform/time_sections.h"
#include "res/init_context.h"
#include "res/path_text.h"
#include "res/resource_factory.h"
#include "res/resource_globals.h"
#include "res/resource_naming.h"
#include "res/sgml.h"
#include "vm/object/instance_pool.h"
#include "vm/object/name_table.h"
#include "vm/object/rtti.h"
#include "vm/object/string_object.h"

namespace zarvo {
namespace {

// The time analyser's sections of a ranking entry: its element wrapped,
// its object made.
constexpr std::int32_t kSectionWrapElement = 69;
constexpr std::int32_t kSectionConstruct = 67;

// The string fields a file gives the object ("resinst" entries).
void SetStringFields(ObjectInstance* obj, const TSGML& element) {
  for (int i = 0; i < element.SubItemCount(); ++i) {
    const TSGML& item = element.SubItem(i);
    // Only entries tagged "resinst" with type "string" count. An entry naming no member of the
    // class is skipped, and when two entries name one field the later one wins.
    if (item.GetTagName() != "resinst" || item.GetAttr("type") != "string") continue;
    if (Value* field = MemberNamed(obj, Names().NameId(item.GetAttr("name")))) {
      SetObject(field, MakeString(item.GetAttr("value")));
    }
  }
}

// A ranking entry that names its page is made by its class's own
// constructor, given the resource and the entry's element.
ObjectInstance* BuildRanking(const TSGML& element, TCustomResource& resource, ScriptElements& elements) {
  {
    TimeSection wrap(kSectionWrapElement);
    // Wrapping the kept copy rather than `element` leaves $_tmp_cmml naming an element that lives
    // as long as the kernel's elements do.
    WrapElement(elements, elements.Keep(element));
  }
  Value* resource_argument = GlobalValueCell("$_tmp_val2");
  Value* made = GlobalValueCell("$_tmp_val1");
  // Without either global no object is made, so the resource has none and Initialize counts it
  // ready at once.
  if (!resource_argument || !made) return nullptr;
  SetNative(resource_argument, resource.NativeHandle());
  {
    TimeSection construct(kSectionConstruct);
    // The element's tag names the class constructed: a "Ranking" element runs "$_tmp_val1=new
    // Ranking($_tmp_val2,$_tmp_cmml);".
    RunStatement("$_tmp_val1=new " + element.GetTagName() + "($_tmp_val2,$_tmp_cmml);");
  }
  ObjectInstance* obj = made->tag == Tag::kObject ? AsObject(*made) : nullptr;
  if (obj) resource.TakeObject(*made);
  // The global is reset only after the resource has taken the object, so afterwards it no longer
  // refers to it.
  SetInt(made, 0);
  return obj;
}

// Any other entry gets an object of its class without a constructor, told
// its resource through _generator.
ObjectInstance* BuildPlain(TRTTI& cls, TCustomResource& resource) {
  ObjectInstance* obj = NewInstance(&cls);
  Value object;
  SetObject(&object, obj);
  resource.TakeObject(object);
  // The object passes through a local Value only to reach TakeObject, and the local is then
  // nulled.
  SetNull(&object);
  if (Value* generator = MemberNamed(obj, NameTable::kGenerator)) SetNative(generator, resource.NativeHandle());
  return obj;
}

std::unique_ptr<TResource> BuildCustomResource(const TSGML& element, TResource& cls_resource,
                                               ScriptElements& elements) {
  auto resource = std::make_unique<TCustomResource>(element.GetTagName());
  // A class resource that is not a TRTTI, or one that is not compiled, leaves the resource without
  // an object.
  auto* cls = dynamic_cast<TRTTI*>(&cls_resource);
  ObjectInstance* obj = nullptr;
  if (element.GetTagName() == "Ranking" && !element.GetAttr("browserURL").empty()) {
    obj = BuildRanking(element, *resource, elements);
  } else if (cls && cls->compiled) {
    obj = BuildPlain(*cls, *resource);
  }
  if (obj) SetStringFields(obj, element);
  return resource;
}

}  // namespace

Value* MemberNamed(ObjectInstance* obj, std::int32_t name_id) {
  std::int32_t hint = -1;
  // FindMember answers a negative slot when the class has no such member; the hint starts at -1
  // and is then thrown away.
  const std::int32_t slot = FindMember(ClassOf(obj), name_id, hint);
  return slot >= 0 ? &obj->member(slot) : nullptr;
}

void TCustomResource::TakeObject(const Value& object) {
  SetScriptObject(object);
  // The flag records whether a real object was given, so a null or integer value makes Initialize
  // and WriteTo take the no-object path.
  has_object_ = object.tag == Tag::kObject;
}

void TCustomResource::Initialize(TInitContext& context) {
  Value* object = has_object_ ? ScriptObject() : nullptr;
  Value* argument = GlobalValueCell("$_tmp_val1");
  if (!object || object->tag != Tag::kObject || !argument) {
    // Nothing to ask: a class that was not compiled made no object.
    ++context.ready;
    return;
  }
  Assign(argument, object);
  // The object goes in through $_tmp_val1 and its answer comes back in $_tmp_val2; the argument is
  // reset to 0 straight after.
  const int run = RunStatement("$_tmp_val2=$_tmp_val1.onInit();");
  SetInt(argument, 0);
  if (run != 0) {
    // An onInit that failed has said so; what $_tmp_val2 still holds is
    // another resource's answer, not its own.
    ++context.failed;
    return;
  }
  const Value* answer = GlobalValueCell("$_tmp_val2");
  // A missing $_tmp_val2 reads as 0 and so as pending. An answer outside 0 to 3 is counted
  // nowhere: neither ready, pending nor failed.
  switch (answer ? ToInt(*answer) : 0) {
    case 0:
    case 1: ++context.pending; break;
    case 2: ++context.ready; break;
    case 3: ++context.failed; break;
    default: break;
  }
}

void TCustomResource::WriteTo(std::vector<std::string>& lines, const std::string& indent) {
  Value* object = has_object_ ? ScriptObject() : nullptr;
  ObjectInstance* obj = object && object->tag == Tag::kObject ? AsObject(*object) : nullptr;
  TSGML element;
  // With an object the element is named after its class's name, so a "page" resource whose object
  // is of class X is written as an X element; without one the tag read is used.
  element.SetTagName(obj ? ClassOf(obj)->ClassName() : tag_);
  element.SetAttr("name", SgmlEscape(Name()));
  element.SetAttr("src", SgmlEscape(RelativePath(SourcePath(), BaseDirectory())));
  if (obj) {
    TRTTI* cls = ClassOf(obj);
    // Members are walked by slot, and only those holding a string object become "resinst" entries,
    // so numbers and other objects are not saved.
    for (std::int32_t k = 0; k < cls->memberNames.Count(); ++k) {
      const std::string* text = obj->member(k).tag == Tag::kObject ? StringTextOf(AsObject(obj->member(k))) : nullptr;
      if (!text) continue;
      auto item = std::make_unique<TSGML>();
      item->SetTagName("resinst");
      item->SetAttr("type", "string");
      item->SetAttr("name", cls->memberNames.NameAt(k));
      item->SetAttr("value", SgmlEscape(*text));
      element.AddSubItem(std::move(item));
    }
  }
  lines.push_back(element.ToSgmlText(""));
  (void)indent;  // written without an indent, as it always was
}

void RegisterCustomResources(ScriptElements& elements) {
  // The builder keeps a reference to `elements`, which must outlive every build made through the
  // factory.
  SetCustomResourceBuilder([&elements](const TSGML& element, TResource& cls) {
    return BuildCustomResource(element, cls, elements);
  });
}

namespace {

// The resource of the receiver's _generator, or null.
TResource* ResourceOfReceiver(const NativeCall& call) {
  ObjectInstance* self = call.result->tag == Tag::kObject ? AsObject(*call.result) : nullptr;
  Value* generator = self ? MemberNamed(self, NameTable::kGenerator) : nullptr;
  // A receiver that is not an object, or that has no _generator member, yields null.
  return generator ? AsNative<TResource>(*generator) : nullptr;
}

void ReturnText(const NativeCall& call, TResource* resource, const std::string& text) {
  // Without a resource the native answers the integer 0, not an empty string.
  if (!resource) {
    SetInt(call.result, 0);
    return;
  }
  SetObject(call.result, MakeString(text));
}

void GetName(NativeCall& call) {
  TResource* r = ResourceOfReceiver(call);
  ReturnText(call, r, r ? r->Name() : "");
}

void GetUrl(NativeCall& call) {
  TResource* r = ResourceOfReceiver(call);
  ReturnText(call, r, r ? r->SourcePath() : "");
}

void GetFullPath(NativeCall& call) {
  TResource* r = ResourceOfReceiver(call);
  ReturnText(call, r, r ? DottedPathOf(*r) : "");
}

// _n_initResource(path): 1 when the resource initialised (or does not
// exist), 0 when that failed.
void InitResource(NativeCall& call) {
  TResource* root = RootResource();
  TResource* resource = root ? root->Lookup(ToText(call.Arg(1))) : nullptr;
  int ok = 1;
  if (resource) {
    try {
      // Any std::exception the initialisation throws is logged and answered as 0, rather than
      // escaping the native.
      resource->InitializeAll();
    } catch (const std::exception& e) {
      WriteLog(e.what());
      ok = 0;
    }
  }
  SetInt(call.result, ok);
}

// _n_getResource(path): the resource's script object, or 0.
void GetResource(NativeCall& call) {
  TResource* root = RootResource();
  TResource* resource = root ? root->Lookup(ToText(call.Arg(1))) : nullptr;
  // A path that names no resource, and a resource without a script object, both answer 0.
  Value* object = resource ? resource->ScriptObject() : nullptr;
  if (object) {
    Assign(call.result, object);
  } else {
    SetInt(call.result, 0);
  }
}

constexpr std::string_view kCustomResource = "classes.customres.CustomResource";

constexpr NativeBinding kNatives[] = {
    {"classes.lang.Object", "_n_initResource", InitResource, 1},
    {"classes.lang.Object", "_n_getResource", GetResource, 1},
    {kCustomResource, "_n_getName", GetName},
    {kCustomResource, "_n_getURL", GetUrl},
    {kCustomResource, "_n_getFullPath", GetFullPath},
};

}  // namespace

std::span<const NativeBinding> CustomResourceNatives() { return kNatives; }

}  // namespace zarvo
