// Where the two programs' own documents call one word by different names or
// read it as another type, the code keeps the name in the field tables and
// this table lists the other names, so a reader of either side finds it.
#pragma once

#include <span>
#include <string_view>

#include "sharedblocks/layout.h"

namespace blocks {

struct Alias {
  BlockId block;
  std::string_view name;   // the name in the code
  std::string_view other;  // the other side's name or reading
  std::string_view note;
};

std::span<const Alias> aliases();

}  // namespace blocks
