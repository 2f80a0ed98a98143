#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "res/name_slots.h"

namespace zarvo {

// One element of a tagged-text document: a tag name, double-quoted
// attributes, and optionally a body of sub-elements with text runs between
// them.  The reader is lenient and never validates structure; the writer
// produces one fixed compact layout.  Text is CP932 bytes, never converted.
class TSGML {
 public:
  // Deepest nesting the reader accepts; real documents stay far below it,
  // and the bound keeps junk input from exhausting the stack.
  static constexpr int kMaxDepth = 1000;

  TSGML() = default;
  TSGML(const TSGML&) = delete;
  TSGML& operator=(const TSGML&) = delete;

  // Reads one element starting at the first tag at or after `pos` and moves
  // `pos` just past it.  The text ends at its first NUL byte.  Throws
  // EResError("Tag Error") when no tag is left.  A body that the text ends
  // inside is reported in a message box and finished with what was read; the
  // rest of the document is then over (`pos` moves to the end).
  static std::unique_ptr<TSGML> Parse(std::string_view text, size_t& pos);
  // The first element of `text`.
  static std::unique_ptr<TSGML> Parse(std::string_view text);

  const std::string& GetTagName() const { return tag_name_; }
  // The line of the text its start tag stands on (from 1); 0 for an
  // element that was not read from a text.
  int Line() const { return line_; }
  void SetTagName(std::string name) { tag_name_ = std::move(name); }

  // The first attribute whose name matches ignoring letter case, or "".
  std::string GetAttr(std::string_view name) const;
  // Removes an attribute of exactly this name, then appends the new one: a
  // changed attribute moves to the end.
  void SetAttr(std::string_view name, std::string_view value);
  int AttrCount() const { return static_cast<int>(attributes_.size() - removed_); }
  std::string GetAttrName(int index) const;

  // Takes ownership.
  void AddSubItem(std::unique_ptr<TSGML> element);
  int SubItemCount() const { return static_cast<int>(sub_items_.size()); }
  TSGML& SubItem(int index) const { return *sub_items_[index]; }

  // The decoded text runs of the body: the run before each sub-element and
  // the run before the closing tag.  Never written back.
  const std::vector<std::string>& Texts() const { return texts_; }

  // The element as text: the start tag, and when there are sub-elements a
  // line break, each sub-element indented one more space, and the closing
  // tag.  No trailing line break.
  std::string ToSgmlText(std::string_view indent) const;
  // indent, "<", the tag name and the attributes, without the closing ">".
  std::string StartTagText(std::string_view indent) const;

 private:
  friend class TSGMLReader;

  // Where the live attributes stand, by name ignoring case: made only for
  // an element with many attributes, so that reading a tag of 200,000 of
  // them stays linear.
  NameSlots* Index() const;
  // Drops the entries of removed attributes (and the index that counted
  // their places).
  void Compact() const;

  // "name=value", value decoded; "" for a removed attribute until the next
  // Compact, so that a removal does not move every later entry.
  mutable std::vector<std::string> attributes_;
  mutable std::size_t removed_ = 0;
  mutable std::unique_ptr<NameSlots> index_;
  std::vector<std::unique_ptr<TSGML>> sub_items_;
  std::vector<std::string> texts_;
  std::string tag_name_;
  int line_ = 0;
};

// "%" ">" "<" and '"' to their %xx forms, percent sign first.
std::string SgmlEscape(std::string_view text);
// The reverse, "%25" last; upper-case hex letters are not escapes.
std::string SgmlUnescape(std::string_view text);

}  // namespace zarvo
