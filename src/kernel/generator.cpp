/*
 * Turns "generator" entries into script objects and writes them back. A TGenerator takes its class
 * name and its element's "const_" and "inst_" attributes. Its Initialize runs in two rounds: first
 * it evaluates "name=new Class(constants)", then, once the object is made, it assigns the instance
 * values and calls setGenerator and onGenerate, reporting the status of each round to the init
 * context. GeneratePageObjects does the same for every generator under usr.gen in one batch,
 * without constructor arguments, and also shows each object or adds it to $chars.
 */
#include "kernel/generator.h"

#include <algorithm>
#include <memory>

#include "platform/cp932_text.h"
#include "platform/message_catalogue.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "platform/time_sections.h"
#include "res/init_context.h"
#include "res/path_text.h"
#include "res/resource_factory.h"
#include "res/resource_globals.h"
#include "res/resource_list.h"
#include "res/sgml.h"
#include "runtime/evaluate.h"
#include "vm/object/function.h"
#include "vm/object/name_table.h"
#include "vm/object/rtti.h"
#include "vm/object/runtime_error.h"
#include "vm/object/string_object.h"

namespace zarvo {
namespace {

constexpr std::string_view kConstPrefix = "const_";
constexpr std::string_view kInstPrefix = "inst_";
constexpr const char* kNewLine = "\r\n";

// Only ASCII capitals of `text` are lowered, while `prefix` is compared as given and so must
// already be lower case; "Const_speed" matches "const_".
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != prefix[i]) return false;
  }
  return true;
}

TRTTI* ClassNamed(const std::string& name) {
  TResource* root = RootResource();
  // An empty name is never looked up, and a resource that is not a class also answers null.
  return root && !name.empty() ? dynamic_cast<TRTTI*>(root->Lookup(name)) : nullptr;
}

bool HasField(const TRTTI& cls, const std::string& name) {
  std::int32_t hint = -1;
  return FindMember(&cls, Names().NameId(name), hint) >= 0;
}

// "クラス" + name + "はコンパイルされていないので、オブジェクトを生成できません"
std::string NotCompiledText(const std::string& class_name) {
  return MessageText(Msg::kGeneratedClassNotCompiled, {class_name});
}

// The generator's object, from the global named after it; null when it
// holds none.  A global that does not exist is not made for asking.
ObjectInstance* ObjectOf(const std::string& global_name) {
  TResource* root = RootResource();
  TResource* globals = root ? root->FindChild("usrglobal") : nullptr;
  TResource* global = globals ? globals->FindChild(global_name) : nullptr;
  Value* cell = global ? global->ValuePtr() : nullptr;
  return cell && cell->tag == Tag::kObject ? AsObject(*cell) : nullptr;
}

// What messages about a generator's statements name: the page and the
// generator ("play.cmml ($ship)").
std::string StatementsLabel(const std::string& name) {
  TResource* root = RootResource();
  TResource* usr = root ? root->FindChild("usr") : nullptr;
  const std::string page = usr ? usr->SourcePath() : std::string();
  // Only the part after the last backslash is kept; a path with no backslash is used whole.
  const std::size_t slash = page.find_last_of('\\');
  return (slash == std::string::npos ? page : page.substr(slash + 1)) + " (" + name + ")";
}

}  // namespace

TGenerator::TGenerator(const TSGML& element) : class_name_(element.GetAttr("classname")) {
  for (int i = 0; i < element.AttrCount(); ++i) {
    const std::string attr = element.GetAttrName(i);
    // Prefixes match ignoring case and are stripped, so "CONST_speed=3" stores constant "speed"
    // with source text "3". Attributes with neither prefix are ignored.
    if (StartsWithIgnoringCase(attr, kConstPrefix)) {
      constants_.emplace_back(attr.substr(kConstPrefix.size()), element.GetAttr(attr));
    } else if (StartsWithIgnoringCase(attr, kInstPrefix)) {
      instance_values_.emplace_back(attr.substr(kInstPrefix.size()), element.GetAttr(attr));
    }
  }
}

TGenerator::~TGenerator() {
  try {
    // The object's _generator member is nulled so that it stops naming this resource's handle once
    // the resource is gone.
    ObjectInstance* obj = ObjectOf(Name());
    TRTTI* cls = obj ? ClassOf(obj) : nullptr;
    std::int32_t hint = -1;
    const std::int32_t slot = cls ? FindMember(cls, NameTable::kGenerator, hint) : -1;
    if (slot >= 0) SetNull(&obj->member(slot));
  } catch (const std::exception& e) {
    // The machine may be going down already; nothing to clear then.
    WriteLog(e.what());
  }
}

void TGenerator::SetInstanceValue(std::string_view name, std::string_view source_text) {
  // Names compare ignoring case, so the field is left with at most the one new value; an empty
  // source text just removes the field's value.
  std::erase_if(instance_values_, [&](const auto& v) { return LowerCaseCp932(v.first) == LowerCaseCp932(name); });
  if (!source_text.empty()) instance_values_.emplace_back(std::string(name), std::string(source_text));
}

std::string TGenerator::FieldStatements(const std::string& name) const {
  TRTTI* cls = ClassNamed(class_name_);
  std::string text;
  if (!cls) return text;
  for (const auto& [field, value] : instance_values_) {
    // Fields the class lacks are skipped, and each value is pasted in as source text: field "hp"
    // with "10" for "$ship" gives "$ship.hp=10;\r\n".
    if (HasField(*cls, field)) text += name + "." + field + "=" + value + ";" + kNewLine;
  }
  return text;
}

void TGenerator::Initialize(TInitContext& context) {
  if (status_ == kReady) {
    // The status is lowered before each attempt, so a missing class leaves kNoClass and a failed
    // evaluation leaves kFailed, and both are counted as failed below.
    status_ = kNoClass;
    TRTTI* cls = ClassNamed(class_name_);
    if (!cls) {
      ShowMessage(MessageText(Msg::kGeneratorClassMissing, {class_name_}));
    } else if (!cls->compiled) {
      // An uncompiled class is thrown to the caller before anything is counted in the context.
      throw ERuntimeError(NotCompiledText(class_name_));
    } else {
      status_ = kFailed;
      // Each constructor parameter gets the constant of its name, or null.
      std::string arguments;
      if (auto* ctor = dynamic_cast<TNormalFunction*>(GetConstructor(cls))) {
        for (const std::string& param : ctor->paramNames) {
          auto constant = std::find_if(constants_.begin(), constants_.end(), [&](const auto& c) {
            return LowerCaseCp932(c.first) == LowerCaseCp932(param);
          });
          if (!arguments.empty()) arguments += ",";
          // Parameters are matched to constants ignoring case: a constructor (x, y) with only
          // const_x=5 gives "5,null". A constructor that is not a TNormalFunction gets no
          // arguments.
          arguments += constant != constants_.end() ? constant->second : "null";
        }
      }
      const std::string text = std::string("extends classes.lang.Object;") + kNewLine + Name() + "=new " +
                               class_name_ + "(" + arguments + ");" + kNewLine;
      // The text is evaluated as a class body that extends Object, for instance "$ship=new
      // Ship(5,null);".
      if (Evaluate(text, true, StatementsLabel(Name())) == kEvaluateDone) status_ = kMade;
    }
  } else if (status_ == kMade) {
    // The resource's handle reaches setGenerator through $_tmp_gen, and the field assignments run
    // before setGenerator and onGenerate.
    if (Value* gen = GlobalValueCell("$_tmp_gen")) SetNative(gen, NativeHandle());
    const std::string text = std::string("extends classes.lang.Object;") + kNewLine + FieldStatements(Name()) +
                             Name() + ".setGenerator($_tmp_gen);" + kNewLine + Name() + ".onGenerate();" + kNewLine;
    status_ = Evaluate(text, true, StatementsLabel(Name())) == kEvaluateDone ? kReady : kFailed;
  }
  // kMade counts as pending because its second round has yet to run; kNoClass and kFailed count as
  // failed.
  switch (status_) {
    case kReady: ++context.ready; break;
    case kMade: ++context.pending; break;
    default: ++context.failed; break;
  }
}

void TGenerator::WriteTo(std::vector<std::string>& lines, const std::string& indent) {
  // The object may want to bring its instance values up to date first.
  if (!Name().empty() && Name()[0] == '$') RunStatement("if (" + Name() + ") " + Name() + ".onSaveToGen();");
  TSGML element;
  element.SetTagName("generator");
  element.SetAttr("className", SgmlEscape(class_name_));
  element.SetAttr("name", SgmlEscape(Name()));
  if (!SourcePath().empty()) element.SetAttr("src", SgmlEscape(RelativePath(SourcePath(), BaseDirectory())));
  // Values are escaped and given their prefixes back, so whatever SetInstanceValue stored is saved
  // as inst_ attributes.
  for (const auto& [field, value] : instance_values_) element.SetAttr(std::string(kInstPrefix) + field, SgmlEscape(value));
  for (const auto& [param, value] : constants_) element.SetAttr(std::string(kConstPrefix) + param, SgmlEscape(value));
  lines.push_back(element.ToSgmlText(indent));
}

void GeneratePageObjects() {
  TResource* root = RootResource();
  auto* gen = dynamic_cast<TResourceList*>(root ? root->Lookup("usr.gen") : nullptr);
  if (!gen) return;
  std::vector<TGenerator*> generators;
  for (int i = 0; i < gen->ChildCount(); ++i) {
    // Only children that are TGenerator are made; any other child of usr.gen is ignored.
    if (auto* g = dynamic_cast<TGenerator*>(gen->Child(i))) generators.push_back(g);
  }
  TMultiEvaluator batch;
  std::vector<TGenerator*> made;
  for (TGenerator* g : generators) {
    TRTTI* cls = ClassNamed(g->ClassName());
    if (!cls) {
      ShowMessage(MessageText(Msg::kGeneratedClassMissing, {g->Name(), g->ClassName()}));
      continue;
    }
    if (!cls->compiled) {
      // Here an uncompiled class is only logged, whereas Initialize throws for it.
      WriteLog(NotCompiledText(g->ClassName()));
      continue;
    }
    // Every construction goes into the batch ahead of any setup statement, and the constructors
    // get no arguments here, unlike in Initialize.
    batch.Add(g->Name() + "=new " + g->ClassName() + "();", StatementsLabel(g->Name()));
    made.push_back(g);
  }
  for (TGenerator* g : made) {
    const std::string& name = g->Name();
    // The handle is written into the statement as a number through TObject(...) instead of a
    // global. $_design_mode 0 makes the object appear; any other value adds it to $chars.
    batch.Add("if (" + name + ") {" + kNewLine + g->FieldStatements(name) + name + ".setGenerator( TObject(" +
              std::to_string(g->NativeHandle()) + "));" + kNewLine + name + ".onGenerate();" + kNewLine +
              "if ($_design_mode==0) appear(" + name + ");" + kNewLine + "else $chars.add(" + name + ");" +
              kNewLine + "}",
              StatementsLabel(name));
  }
  batch.Run();
}

void RegisterGenerators() {
  RegisterResourceKind("generator", [](const TSGML& element) -> std::unique_ptr<TResource> {
    return std::make_unique<TGenerator>(element);
  });
}

namespace {

void Generate(NativeCall& call) {
  // The result is set to null before any object is generated.
  SetNull(call.result);
  GeneratePageObjects();
}

// (generator, field, value): the field's first value becomes the value's
// source text.
void SetGenAttr(NativeCall& call) {
  auto* g = dynamic_cast<TGenerator*>(AsNative<TResource>(call.Arg(1)));
  // A first argument that is not a generator is ignored without a word, where _changeAttr throws.
  if (!g) return;
  g->SetInstanceValue(ToText(call.Arg(2)), ToLiteral(call.Arg(3)));
}

// Char._changeAttr(generator, field, value): as _n_setGenAttr, but the
// value's plain text.
void ChangeAttr(NativeCall& call) {
  auto* g = dynamic_cast<TGenerator*>(AsNative<TResource>(call.Arg(1)));
  // Unlike _n_setGenAttr, a bad generator here is a run-time error.
  if (!g) throw ERuntimeError("invalid generator at chattr");
  g->SetInstanceValue(ToText(call.Arg(2)), ToText(call.Arg(3)));
}

constexpr NativeBinding kNatives[] = {
    {"classes.lang.Boot", "generate", Generate},
    {"classes.lang.Object", "_n_setGenAttr", SetGenAttr, 3},
    {"classes.game.Char", "_changeAttr", ChangeAttr, 3},
};

}  // namespace

std::span<const NativeBinding> GeneratorNatives() { return kNatives; }

}  // namespace zarvo
