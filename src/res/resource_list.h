#pragma once

#include <deque>
#include <memory>
#include <string>

#include "res/name_slots.h"
#include "res/resource.h"

namespace zarvo {

// A list of resources ("resourcelist" and "classlist" elements, linked
// files).  Children keep file order and are owned; a list frees them first
// to last.
class TResourceList : public TResource {
 public:
  TResourceList() = default;
  ~TResourceList() override;

  int ChildCount() const { return static_cast<int>(children_.size()); }
  TResource* Child(int index) const { return children_[index].get(); }

  std::unique_ptr<TIterator> GetIterator() override;
  void AddChild(std::unique_ptr<TResource> child) override;
  TResource* FindChild(std::string_view name) const override;
  void RemoveChild(TResource* child) override;
  // Detaches a child without freeing it; null when it is not a child.
  std::unique_ptr<TResource> TakeChild(TResource* child);
  void Initialize(TInitContext& context) override;
  void WriteTo(std::vector<std::string>& lines, const std::string& indent) override;
  std::string KindName() const override { return "resourcelist"; }
  void ReleaseValues() override;
  void Mark(TValueMarker& marker) override;
  void Sweep() override;
  void ListNames(std::vector<std::string>& lines, const std::optional<std::string>& path) override;
  void Accept(TResourceIterator& visitor) override;
  // Drops the index of children by name: a child was renamed or removed.
  void ForgetNameIndex() const { by_name_ready_ = false; }

 private:
  // The children's positions by name ignoring case (the first of each
  // name wins), so that lookups stay cheap in lists of many thousands of
  // globals.  Built when first needed, kept up to date by AddChild and
  // dropped by anything else that changes the children or their names.
  void IndexChildren() const;
  mutable NameSlots by_name_;
  mutable bool by_name_ready_ = false;
  // Children are walked by index, never with iterators: initialising a
  // global can add a "$" global to usrglobal while usrglobal is walked.  A
  // deque, because a list frees its children from the front.
  std::deque<std::unique_ptr<TResource>> children_;
};

// Walks one list's children by index.
class TResListIterator : public TIterator {
 public:
  explicit TResListIterator(TResourceList& list) : list_(list) {}
  bool HasNext() override { return index_ < list_.ChildCount(); }
  TResource* Next() override { return list_.Child(index_++); }
  void Remove() override;

 private:
  TResourceList& list_;
  int index_ = 0;
};

}  // namespace zarvo
