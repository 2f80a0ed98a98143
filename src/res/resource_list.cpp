/*
 * Implements the list resource. It owns its children in file order and finds children by name
 * ignoring case. Initialising, writing, value release, marking, sweeping, name listing and
 * visiting are forwarded to each child by index. Lists of more than sixteen children look names up
 * through an index built on demand, which AddChild extends and removals drop. Every change to the
 * children calls TreeChanged.
 */
#include "res/resource_list.h"

#include "platform/cp932_text.h"
#include "res/init_context.h"
#include "res/sgml.h"
#include "res/tree_stamp.h"

namespace zarvo {
namespace {

// Lists of at most this many children are searched one by one and never build the name index.
constexpr std::size_t kShortList = 16;

}  // namespace

TResourceList::~TResourceList() {
  // First to last, each taken out before it goes, so that whatever its
  // destruction runs sees a consistent list.
  while (!children_.empty()) {
    // The child's parent is cleared before it is freed, so it no longer points back into this
    // list.
    std::unique_ptr<TResource> child = std::move(children_.front());
    children_.pop_front();
    ForgetNameIndex();
    TreeChanged();
    child->parent_ = nullptr;
    child.reset();
  }
}

std::unique_ptr<TIterator> TResourceList::GetIterator() { return std::make_unique<TResListIterator>(*this); }

void TResourceList::AddChild(std::unique_ptr<TResource> child) {
  if (!child) return;
  TreeChanged();
  child->parent_ = this;
  children_.push_back(std::move(child));
  // The new child's position is its index at the back. Without a built index nothing is recorded,
  // since IndexChildren rebuilds from scratch when needed.
  if (by_name_ready_) by_name_.Put(FoldedHashCp932(children_.back()->Name()), children_.size() - 1);
}

void TResourceList::IndexChildren() const {
  by_name_.Reset(children_.size());
  for (std::size_t i = 0; i < children_.size(); ++i) by_name_.Put(FoldedHashCp932(children_[i]->Name()), i);
  by_name_ready_ = true;
}

TResource* TResourceList::FindChild(std::string_view name) const {
  // A short list is searched faster than a name is folded and hashed.
  if (children_.size() <= kShortList) {
    for (const auto& child : children_) {
      if (SameTextCp932(child->Name(), name)) return child.get();
    }
    return nullptr;
  }
  // Built on the first lookup in a long list, and again after ForgetNameIndex.
  if (!by_name_ready_) IndexChildren();
  const std::uint64_t* slot =
      by_name_.FindFirst(FoldedHashCp932(name), [&](std::size_t i) { return SameTextCp932(children_[i]->Name(), name); });
  return slot ? children_[NameSlots::PositionOf(slot)].get() : nullptr;
}

std::unique_ptr<TResource> TResourceList::TakeChild(TResource* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == child) {
      std::unique_ptr<TResource> taken = std::move(*it);
      children_.erase(it);
      // Erasing shifts the positions of later children, so the index can no longer be used.
      ForgetNameIndex();
      TreeChanged();
      taken->parent_ = nullptr;
      return taken;
    }
  }
  return nullptr;
}

void TResourceList::RemoveChild(TResource* child) { TakeChild(child).reset(); }

void TResourceList::Initialize(TInitContext& context) {
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->Initialize(context);
}

void TResourceList::WriteTo(std::vector<std::string>& lines, const std::string& indent) {
  TSGML start;
  start.SetTagName("resourcelist");
  start.SetAttr("name", Name());
  lines.push_back(start.StartTagText(indent) + ">");
  std::string inner = indent + " ";
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->WriteTo(lines, inner);
  lines.push_back(indent + "</resourcelist>");
}

void TResourceList::ReleaseValues() {
  TResource::ReleaseValues();
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->ReleaseValues();
}

void TResourceList::Mark(TValueMarker& marker) {
  TResource::Mark(marker);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->Mark(marker);
}

void TResourceList::Sweep() {
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->Sweep();
}

void TResourceList::ListNames(std::vector<std::string>& lines, const std::optional<std::string>& path) {
  lines.push_back(path ? *path : "<root>");
  for (size_t i = 0; i < children_.size(); ++i) {
    TResource& child = *children_[i];
    // For a null path each child's path is its own name; below that, names are joined with dots:
    // "<root>", then "classes", then "classes.lang".
    children_[i]->ListNames(lines, path ? *path + "." + child.Name() : child.Name());
  }
}

void TResourceList::Accept(TResourceIterator& visitor) {
  TResource::Accept(visitor);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->Accept(visitor);
}

void TResListIterator::Remove() {
  // Removes the child last answered by Next. Stepping back first keeps the following child from
  // being skipped; before any Next it does nothing.
  if (index_ == 0) return;
  --index_;
  list_.RemoveChild(list_.Child(index_));
}

}  // namespace zarvo
