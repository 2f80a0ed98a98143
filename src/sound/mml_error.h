#pragma once

#include <stdexcept>
#include <string>

namespace zarvo {

// A place in an MML text: line and column (in bytes), both from 1.
struct MmlPlace {
  int line = 1;
  int column = 1;
};

// A fault in an MML text, at the place where it shows.
class EMmlError : public std::runtime_error {
 public:
  EMmlError(MmlPlace place, const std::string& message) : std::runtime_error(message), place_(place) {}
  MmlPlace Place() const { return place_; }

 private:
  MmlPlace place_;
};

}  // namespace zarvo
