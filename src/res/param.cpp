#include "res/param.h"

#include "res/sgml.h"

namespace zarvo {

void TfParam::WriteTo(std::vector<std::string>& lines, const std::string& indent) {
  TSGML element;
  element.SetTagName("param");
  element.SetAttr("name", Name());
  element.SetAttr("value", GetValue());
  lines.push_back(element.ToSgmlText(indent));
}

}  // namespace zarvo
