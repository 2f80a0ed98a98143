#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "vm/object/handle_table.h"
#include "vm/object/value.h"

namespace zarvo {

// The body of a String object: its bytes (CP932, byte for byte).  A String
// object holds the handle of its body in the member "_body".  Its bytes
// count against the VM's memory limit while it lives (making one past the
// limit raises the run-time error).
class TfString {
 public:
  static constexpr HostKind kHostKind = HostKind::kStringBody;
  explicit TfString(std::string_view t);
  // The two texts one after the other, charged before a byte is copied.
  TfString(std::string_view first, std::string_view second);
  ~TfString();
  TfString(const TfString&) = delete;
  TfString& operator=(const TfString&) = delete;
  std::string text;

 private:
  std::size_t charged_;
};

// The longest text a String may hold: well inside the 32-bit lengths and
// indexes that scripts see.
inline constexpr std::size_t kMaxStringBytes = std::size_t{1} << 30;

// A new String object holding the text (a run-time error when it is longer
// than kMaxStringBytes): a fresh instance of the String
// class whose "_body" is a new TfString.  Its refCount stays 0 until a
// counted place takes it.
ObjectInstance* MakeString(std::string_view text);
// A new String holding `first` followed by `second` (what `+` makes).  The
// length cap and the VM memory limit are checked before the text is built,
// and it is built once, in its body: joining two large Strings costs the
// result's size, never a multiple of it.
ObjectInstance* MakeJoinedString(std::string_view first, std::string_view second);

// The text of a value without a copy when it is a String: `scratch` holds
// the text form of anything else.
std::string_view TextView(const Value& v, std::string& scratch);

// A String's body belongs to it alone: when a String instance is destroyed
// its body is freed too, unless its destructor already did (the handle is
// then stale and nothing happens).  Other instances are left alone.
void FreeStringBody(ObjectInstance* obj);

// The text of an instance of the String class itself (not of a subclass),
// or null for any other instance.  A String whose body handle is not a
// live TfString reads as empty text.
const std::string* StringTextOf(const ObjectInstance* obj);

}  // namespace zarvo
