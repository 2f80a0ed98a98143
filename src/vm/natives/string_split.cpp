/*
 * Builds the cells behind String.split's Array. SeparatorText picks the separator, TBRegExp::Subst
 * escapes it, TBRegExp::Split cuts the text, and each part becomes a new String in the list.
 */
#include "vm/natives/string_split.h"

#include <string>

#include "vm/object/string_object.h"

namespace zarvo {
namespace {

std::string SeparatorText(const Value* separator) {
  std::string text = separator && separator->tag != Tag::kNull ? ToText(*separator) : std::string();
  return text.empty() ? std::string(1, ',') : text;
}

}  // namespace

std::unique_ptr<TCellList> SplitToCells(TBRegExp& regexp, std::string_view text, const Value* separator,
                                        std::int32_t limit) {
  std::string pattern = SeparatorText(separator);
  // "s/\W/\\$&/" puts a backslash before the first non-word character only: "." becomes "\." and
  // "a.b." becomes "a\.b.".
  regexp.Subst("s/\\W/\\\\$&/", &pattern);
  auto list = std::make_unique<TCellList>();
  // For an empty text Split is never called, so Parts keeps its earlier contents and the list
  // stays empty.
  if (text.empty()) return list;
  std::string command;
  command.reserve(pattern.size() + 2);
  command.append(1, '/').append(pattern).append(1, '/');
  regexp.Split(command, text, limit);
  for (const std::string& part : regexp.Parts()) {
    list->Add(Value::Object(OffsetOf(MakeString(part))));
  }
  return list;
}

}  // namespace zarvo
