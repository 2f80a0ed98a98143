#pragma once

#include <string>

#include "res/resource.h"

namespace zarvo {

// A project parameter ("param" element): a plain text value, read from and
// written to the attribute "value".
class TfParam : public TResource {
 public:
  const std::string& GetValue() const { return value_; }
  void SetValue(std::string value) { value_ = std::move(value); }

  void WriteTo(std::vector<std::string>& lines, const std::string& indent) override;
  std::string KindName() const override { return "param"; }

 private:
  std::string value_;
};

}  // namespace zarvo
