#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "vm/object/cell_list.h"
#include "vm/natives/regexp.h"
#include "vm/object/value.h"

namespace zarvo {

// The cells behind the Array that String's split returns: one new String
// per part of `text`.  The separator is "," unless `separator` is given and
// not null, then its text ("," when empty); it is a regular-expression
// pattern whose first character that is not a letter, digit or "_" is
// escaped, so a plain "." or "|" separates literally.  `limit` as in
// TBRegExp::Split (0: no limit).  An empty text gives an empty list.
std::unique_ptr<TCellList> SplitToCells(TBRegExp& regexp, std::string_view text, const Value* separator,
                                        std::int32_t limit);

}  // namespace zarvo
