#include "res/param.h"

#include "res/sgml.h"

namespace zarvo {

void TfParam::WriteTo(std::vector<std::string>& lines, const std::string& indent) {
  TSGML element;
  element.SetTagName("param");
  element.SetAttr("name", Name());
  // Escaped like a global's value text: the reader decodes twice, and an
  // unescaped quote or ">" would break the tag.  Plain values are unchanged.
  element.SetAttr("value", SgmlEscape(GetValue()));
  lines.push_back(element.ToSgmlText(indent));
}

}  // namespace zarvo
