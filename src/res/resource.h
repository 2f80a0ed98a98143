#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

class TResource;
class TResourceList;
struct TInitContext;
// A script value: the machine that runs scripts defines it; the tree only
// hands out pointers to the cells it keeps.
struct Value;

// Walks the items of one list: has-next, next (the current item, then
// advance), remove (frees the item that next returned last).
class TIterator {
 public:
  virtual ~TIterator() = default;
  virtual bool HasNext() = 0;
  virtual TResource* Next() = 0;
  virtual void Remove() = 0;
};

// A visitor that Accept calls for every node of a subtree, parents first.
class TResourceIterator {
 public:
  virtual ~TResourceIterator() = default;
  virtual void Visit(TResource& resource) = 0;
};

// What the garbage collector hands to Mark: the routine that marks one
// cell's object as reachable.
class TValueMarker {
 public:
  virtual ~TValueMarker() = default;
  virtual void MarkValue(const Value& value) = 0;
};

// What stands for a resource on the scripts' side: the native handle that
// names it to scripts and the script object made for it.  The machine that
// runs scripts makes one on first use; destroying it lets the script object
// hear "onDestroy" and frees the handle.
class TResourceScriptSide {
 public:
  virtual ~TResourceScriptSide() = default;
  virtual std::uint32_t NativeHandle() = 0;
  virtual Value* ScriptObject() = 0;
  // Makes `object` the script object (a custom resource's own object).
  virtual void AdoptScriptObject(const Value& object) = 0;
  virtual void ReleaseValues() = 0;
  virtual void Mark(TValueMarker& marker) = 0;
};
// Installed by the machine that runs scripts; until then a resource has no
// script side (no handle, no script object).
using ScriptSideMaker = std::function<std::unique_ptr<TResourceScriptSide>(TResource& resource)>;
void SetScriptSideMaker(ScriptSideMaker maker);

// One named node of the resource tree.  Lists own their children; the root
// is owned by whoever loaded it (the kernel boot).
class TResource {
 public:
  TResource() = default;
  // When a script holds an object for this resource, the object hears
  // "onDestroy" and is let go.
  virtual ~TResource();
  TResource(const TResource&) = delete;
  TResource& operator=(const TResource&) = delete;

  const std::string& Name() const { return name_; }
  // Also tells the list holding it, which finds its children by name.
  void SetName(std::string name);
  // Absolute path of the file this resource came from or is saved to; ""
  // when it has none.
  const std::string& SourcePath() const { return source_path_; }
  void SetSourcePath(std::string path) { source_path_ = std::move(path); }
  TResourceList* Parent() const { return parent_; }

  // A new iterator over the children; none for a resource without children.
  virtual std::unique_ptr<TIterator> GetIterator();
  // Lists take the child; other resources drop it.
  virtual void AddChild(std::unique_ptr<TResource> child);
  // The first child whose name matches ignoring letter case.
  virtual TResource* FindChild(std::string_view name) const;
  // The value cell of a global variable or a class; none for other kinds.
  virtual Value* ValuePtr();
  // The script-side object that stands for this resource, made on first
  // use by evaluating "$_2=new BuiltInResource($_1);"; null when no machine
  // runs scripts.
  Value* ScriptObject();
  // Makes `object` the script object instead (a custom resource's object);
  // nothing when no machine runs scripts.
  void SetScriptObject(const Value& object);
  // The resource at a dotted path from here ("" is this one).  From the root,
  // a bare name also finds a class by its short name, and a "$" name is a
  // global variable in usrglobal, created on first lookup.
  TResource* Lookup(std::string_view dotted_path);
  // Lists free the child when it is theirs.
  virtual void RemoveChild(TResource* child);
  // Initialises the subtree, pass after pass, until nothing is pending.
  // Throws EResError "初期化に失敗しました" when something failed and
  // "循環参照があります" when a pass made no progress.
  void InitializeAll();
  // One initialisation pass; each resource adds one to one counter.
  virtual void Initialize(TInitContext& context);
  // Appends the resource's saved text to `lines`.
  virtual void WriteTo(std::vector<std::string>& lines, const std::string& indent);
  // Drops the script values the subtree holds (before the VM goes away).
  virtual void ReleaseValues();
  // Garbage-collection marking and sweeping of the values the subtree holds.
  virtual void Mark(TValueMarker& marker);
  virtual void Sweep();
  // Appends the dotted path of every node of the subtree; the root is
  // written "<root>" when no path is given.
  virtual void ListNames(std::vector<std::string>& lines, const std::optional<std::string>& path);
  virtual void Accept(TResourceIterator& visitor);
  // A detached copy, made by writing this resource and reading it back.
  std::unique_ptr<TResource> Clone();

  // The native handle that names this resource to scripts (0 when no
  // machine runs scripts).
  std::uint32_t NativeHandle();
  // The tag this kind of resource is written with ("resourcelist", ...).
  virtual std::string KindName() const { return "resource"; }

 private:
  friend class TResourceList;

  TResourceScriptSide* ScriptSide();

  std::string source_path_;
  std::string name_;
  TResourceList* parent_ = nullptr;
  std::unique_ptr<TResourceScriptSide> script_side_;
};

// The storage of a global variable: Lookup of its "$" name at the root, then
// ValuePtr.  Null when there is no tree or no usrglobal list.
Value* GlobalValueCell(std::string_view dollar_name);

}  // namespace zarvo
