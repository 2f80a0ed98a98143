/*
 * Reads and writes the tag language of resource files. A reader walks one text with a cursor and
 * turns each tag into a TSGML element with its line and attributes. Unless the element is
 * bodiless, the reader also collects the texts and sub-elements up to the next closing tag.
 * Attributes are "name=value" strings in order of setting, and removals leave empty entries
 * behind. Elements with more than sixteen live attributes look names up through a case-folded
 * index built on demand.
 */
#include "res/sgml.h"

#include "platform/message_catalogue.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "platform/time_sections.h"
#include "platform/cp932_text.h"
#include "res/res_error.h"

namespace zarvo {
namespace {

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// These elements never have a body, even when their tag lacks the closing
// slash: older files wrote them that way.
bool IsBodilessTag(std::string_view name) {
  for (std::string_view t : {"class", "globalvalue", "link", "generator", "cpattern"}) {
    if (name == t) return true;
  }
  return false;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  // Matches are found left to right without overlapping; the text between and after them is copied
  // unchanged.
  for (size_t hit; (hit = text.find(from, start)) != std::string_view::npos; start = hit + from.size()) {
    out.append(text.substr(start, hit - start));
    out.append(to);
  }
  out.append(text.substr(start));
  return out;
}

struct Replacement {
  std::string_view plain;
  std::string_view escaped;
};
// In escaping order; unescaping goes "<", ">", '"' and the percent sign last.
constexpr Replacement kEscapes[] = {{"%", "%25"}, {"\"", "%22"}, {"<", "%3c"}, {">", "%3e"}};

}  // namespace

// Percent goes first so the percent signs of the other escapes are not escaped again: "a<%"
// becomes "a<%25", then "a%3c%25".
std::string SgmlEscape(std::string_view text) {
  std::string out(text);
  for (const auto& r : kEscapes) out = ReplaceAll(out, r.plain, r.escaped);
  return out;
}

std::string SgmlUnescape(std::string_view text) {
  // Every escape starts with the percent sign.
  if (text.find('%') == std::string_view::npos) return std::string(text);
  std::string out(text);
  // Percent last keeps an escaped escape literal: "%253c" matches none of the first three, then
  // becomes "%3c", not "<".
  for (int i : {2, 3, 1, 0}) out = ReplaceAll(out, kEscapes[i].escaped, kEscapes[i].plain);
  return out;
}

// Reads elements from one document; `pos` is the cursor.
class TSGMLReader {
 public:
  // The text ends at its first NUL, if any; the cursor starts where the caller says.
  explicit TSGMLReader(std::string_view text, size_t pos)
      : text_(text.substr(0, text.find('\0'))), pos_(pos) {}

  size_t pos() const { return pos_; }

  std::unique_ptr<TSGML> ReadElement(int depth) {
    size_t open, close;
    if (!FindTag(open, close)) throw EResError(MessageText(Msg::kTagError));
    // The tag view runs from "<" to ">" inclusive, and the cursor moves past it before anything
    // else is read.
    std::string_view tag = text_.substr(open, close - open + 1);
    pos_ = close + 1;

    auto element = std::make_unique<TSGML>();
    element->line_ = LineAt(open);
    size_t name_end = 1;
    while (name_end < tag.size() && IsWordChar(tag[name_end])) ++name_end;
    element->tag_name_ = std::string(tag.substr(1, name_end - 1));
    ReadAttributes(tag.substr(name_end), *element);

    // A slash just before ">" marks a self-closing tag, as in "<param name="a"/>".
    bool self_closing = tag.size() >= 2 && tag[tag.size() - 2] == '/';
    if (self_closing || IsBodilessTag(element->tag_name_)) return element;
    // The depth limit applies only to elements with a body and is checked before the body is read.
    if (depth >= TSGML::kMaxDepth) throw EResError(MessageText(Msg::kNestedTooDeeply));

    for (;;) {
      // Once the text has run out inside a deeper element, each enclosing element returns as it
      // stands.
      if (ended_) return element;
      if (!FindTag(open, close)) {
        ShowMessage("invalid Tag : " + std::string(text_.substr(pos_)));
        // Moving the cursor to the end and setting ended_ closes all open elements without further
        // messages.
        pos_ = text_.size();
        ended_ = true;
        return element;
      }
      // The text before each tag is kept, unescaped once, even when empty, so a body closed
      // normally with n sub-elements has n+1 texts.
      element->texts_.push_back(SgmlUnescape(text_.substr(pos_, open - pos_)));
      // Any tag starting "</" ends the current element; its name is not compared.
      if (text_[open + 1] == '/') {
        pos_ = close + 1;
        return element;
      }
      element->AddSubItem(ReadElement(depth + 1));
    }
  }

 private:
  // A tag is "<", anything but ">", then ">"; it may span lines.
  bool FindTag(size_t& open, size_t& close) const {
    open = text_.find('<', pos_);
    if (open == std::string_view::npos) return false;
    close = text_.find('>', open + 1);
    return close != std::string_view::npos;
  }

  // Every `word="value"` in the rest of the tag, left to right; anything else
  // (unquoted or single-quoted values, stray text) is ignored.  Values are
  // decoded twice.
  static void ReadAttributes(std::string_view rest, TSGML& element) {
    size_t p = 0;
    while (p < rest.size()) {
      size_t q = p;
      while (q < rest.size() && IsWordChar(rest[q])) ++q;
      // For the rest ' name="a" x=1>', the leading space is skipped and "name" is read with its
      // value. After that, " x=1>" is passed over one run of word characters at a time.
      if (q + 1 >= rest.size() || rest[q] != '=' || rest[q + 1] != '"') {
        // No start inside this run of word characters can match either.
        p = q + 1;
        continue;
      }
      size_t end = rest.find('"', q + 2);
      if (end == std::string_view::npos) return;  // no closing quote left anywhere
      std::string_view value = rest.substr(q + 2, end - q - 2);
      element.SetAttr(rest.substr(p, q - p), SgmlUnescape(SgmlUnescape(value)));
      p = end + 1;
    }
  }

  std::string_view text_;
  size_t pos_;
  // Lines are counted as the cursor moves, so the whole text is read once.
  int LineAt(size_t at) {
    // Counting resumes where the last call stopped, so positions must be asked in increasing
    // order, as tags are found.
    for (; counted_to_ < at; ++counted_to_) {
      if (text_[counted_to_] == '\n') ++line_;
    }
    return line_;
  }
  size_t counted_to_ = 0;
  int line_ = 1;
  bool ended_ = false;
};

std::unique_ptr<TSGML> TSGML::Parse(std::string_view text, size_t& pos) {
  TimeSection reading(kSectionReadDocument);
  TSGMLReader reader(text, pos);
  auto element = reader.ReadElement(0);
  // The cursor is handed back, so a caller can read the next element of the same text from there.
  pos = reader.pos();
  return element;
}

std::unique_ptr<TSGML> TSGML::Parse(std::string_view text) {
  size_t pos = 0;
  return Parse(text, pos);
}

namespace {

// Up to this many attributes, a search through them is cheaper than an index.
constexpr std::size_t kFewAttributes = 16;

std::string_view NameOf(const std::string& entry) { return std::string_view(entry).substr(0, entry.find('=')); }

}  // namespace

NameSlots* TSGML::Index() const {
  // The index is built only once more than sixteen live attributes exist. Once built, SetAttr
  // keeps it in step until Compact drops it.
  if (!index_ && attributes_.size() - removed_ > kFewAttributes) {
    index_ = std::make_unique<NameSlots>();
    index_->Reset(attributes_.size() - removed_);
    for (std::size_t i = 0; i < attributes_.size(); ++i) {
      if (!attributes_[i].empty()) index_->Put(FoldedHashCp932(NameOf(attributes_[i])), i);
    }
  }
  return index_.get();
}

void TSGML::Compact() const {
  if (removed_ == 0) return;
  // Erasing shifts positions, so the index is dropped and rebuilt when next needed.
  std::erase_if(attributes_, [](const std::string& entry) { return entry.empty(); });
  removed_ = 0;
  index_.reset();
}

std::string TSGML::GetAttr(std::string_view name) const {
  if (NameSlots* index = Index()) {
    // The first in order of the live attributes whose names fold alike.
    const std::uint64_t* first =
        index->FindFirst(FoldedHashCp932(name), [&](std::size_t i) { return SameTextCp932(NameOf(attributes_[i]), name); });
    if (!first) return "";
    const std::string& entry = attributes_[NameSlots::PositionOf(first)];
    return entry.substr(entry.find('=') + 1);
  }
  for (const auto& entry : attributes_) {
    if (!entry.empty() && SameTextCp932(NameOf(entry), name)) return entry.substr(entry.find('=') + 1);
  }
  return "";
}

void TSGML::SetAttr(std::string_view name, std::string_view value) {
  NameSlots* index = Index();
  const std::size_t hash = index ? FoldedHashCp932(name) : 0;
  std::size_t old = attributes_.size();
  if (index) {
    // Unlike GetAttr, replacing matches the name exactly, so "Name" and "name" can be set as two
    // attributes.
    if (std::uint64_t* slot = index->FindFirst(hash, [&](std::size_t i) { return NameOf(attributes_[i]) == name; })) {
      old = NameSlots::PositionOf(slot);
      NameSlots::Remove(slot);
    }
  } else {
    for (std::size_t i = 0; i < attributes_.size(); ++i) {
      if (!attributes_[i].empty() && NameOf(attributes_[i]) == name) {
        old = i;
        break;
      }
    }
  }
  // The old entry is emptied rather than erased, which keeps positions stable. The new one goes to
  // the end, so a replaced attribute moves last in writing order.
  if (old < attributes_.size()) {
    attributes_[old].clear();
    ++removed_;
  }
  std::string entry(name);
  entry += '=';
  entry += value;
  attributes_.push_back(std::move(entry));
  if (index) index->Put(hash, attributes_.size() - 1);
  // Removed entries are dropped once they outnumber the live ones.
  if (removed_ > kFewAttributes && removed_ * 2 > attributes_.size()) Compact();
}

std::string TSGML::GetAttrName(int index) const {
  // Compacting first makes the index count live attributes only, in order of setting.
  Compact();
  return std::string(NameOf(attributes_.at(index)));
}

void TSGML::AddSubItem(std::unique_ptr<TSGML> element) { sub_items_.push_back(std::move(element)); }

std::string TSGML::StartTagText(std::string_view indent) const {
  std::string out(indent);
  out += '<';
  out += tag_name_;
  // Entries emptied by SetAttr are skipped, and the tag is left open so callers add ">" or "/>".
  for (const auto& entry : attributes_) {
    if (entry.empty()) continue;
    size_t eq = entry.find('=');
    out += ' ';
    out.append(entry, 0, eq);
    out += "=\"";
    out.append(entry, eq + 1);
    out += '"';
  }
  return out;
}

std::string TSGML::ToSgmlText(std::string_view indent) const {
  std::string out = StartTagText(indent);
  // An element without sub-elements closes itself with "/>". Otherwise its sub-elements follow ">"
  // and CR LF with one more space of indent, and its texts are not written.
  if (sub_items_.empty()) return out + "/>";
  out += ">\r\n";
  std::string inner(indent);
  inner += ' ';
  for (const auto& sub : sub_items_) out += sub->ToSgmlText(inner);
  out += indent;
  out += "</";
  out += tag_name_;
  out += '>';
  return out;
}

}  // namespace zarvo
