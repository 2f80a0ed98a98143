#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "res/resource.h"

namespace zarvo {

// A global variable ("globalvalue" element).  Its value cell lives in the VM
// arena so that scripts can hold a slot reference to it; its value text is
// the initial-value expression, run as an assignment when the tree is
// initialised, and recomputed from the current value when it is saved.
class TGlobalValue : public TResource {
 public:
  TGlobalValue();
  ~TGlobalValue() override;

  const std::string& ValueText() const { return value_text_; }
  void SetValueText(std::string text) { value_text_ = std::move(text); }

  Value* ValuePtr() override;
  void Initialize(TInitContext& context) override;
  void WriteTo(std::vector<std::string>& lines, const std::string& indent) override;
  std::string KindName() const override { return "globalvalue"; }
  void ReleaseValues() override;
  void Mark(TValueMarker& marker) override;

 private:
  std::uint32_t cell_;  // arena offset of the value
  std::string value_text_;
};

// Sets the global variable of that "$" name (made on first use) to an
// integer; nothing when there is no tree of globals.
void SetGlobalInt(std::string_view dollar_name, std::int32_t value);

}  // namespace zarvo
