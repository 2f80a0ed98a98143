/*
 * Interns member and method names without regard to ASCII case. FoldNameCase lowers ASCII letters
 * but skips the byte after each double-byte lead byte, and NameTable maps each folded key to a
 * dense id while keeping the first spelling entered. SameFoldedName compares two names under the
 * same rule without making copies.
 */
#include "vm/object/name_table.h"

namespace zarvo {

namespace {

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

char FoldLetter(unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

}  // namespace

std::string FoldNameCase(std::string_view text) {
  std::string folded(text);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    auto c = static_cast<unsigned char>(folded[i]);
    if (IsLeadByte(c)) {
      // Skipping the trail byte keeps it from being folded; a lead byte at the very end leaves i
      // past the size, which ends the loop.
      ++i;  // lead byte: its trail byte is not a letter
    } else {
      folded[i] = FoldLetter(c);
    }
  }
  return folded;
}

bool SameFoldedName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (IsLeadByte(x)) {
      // Folding keeps lead bytes and makes none, so both lead here; their
      // trail bytes are compared as they are.
      if (x != y) return false;
      if (++i < a.size() && a[i] != b[i]) return false;
    } else if (FoldLetter(x) != FoldLetter(y)) {
      return false;
    }
  }
  return true;
}

NameTable::NameTable() { Reset(); }

std::int32_t NameTable::NameId(std::string_view text) {
  // A new key takes names_.size() as its id, so ids stay dense; "Foo" then "FOO" share one id, and
  // NameOf keeps "Foo".
  auto [it, added] = ids_.try_emplace(FoldNameCase(text), static_cast<std::int32_t>(names_.size()));
  if (added) names_.emplace_back(text);
  return it->second;
}

std::int32_t NameTable::FindId(std::string_view text) const {
  auto it = ids_.find(FoldNameCase(text));
  return it == ids_.end() ? -1 : it->second;
}

const std::string& NameTable::NameOf(std::int32_t id) const {
  static const std::string kNone;
  return id >= 0 && static_cast<std::size_t>(id) < names_.size() ? names_[id] : kNone;
}

void NameTable::Reset() {
  names_.clear();
  ids_.clear();
  // This order fixes the ids kBody, kGcMark and kGenerator as 0, 1 and 2.
  NameId("_body");
  NameId("gc_mark");
  NameId("_generator");
}

}  // namespace zarvo
