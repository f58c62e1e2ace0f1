#pragma once
// The global atom table, shared by the processes of the namespace.
//
// As in Windows: names up to 255 bytes, compared case-insensitively; string
// atoms are 0xC000..0xFFFF and reference-counted (each add needs a delete);
// "#n" with 1 <= n < 0xC000 is the integer atom n, which needs no table
// entry.  Atoms outlive the process that added them, as Windows global
// atoms do, until deleted as often as added.

#include "platform/winsys/windows.h"

#include <string>
#include <string_view>

namespace ws {

// 0 on failure (empty or over-long name, table full).
ATOM GlobalAddAtom(std::string_view name);
// 0 when absent.
ATOM GlobalFindAtom(std::string_view name);
// 0 when done (or for an integer atom); the atom itself when there is no
// such atom.
ATOM GlobalDeleteAtom(ATOM atom);
// The atom's name as added first ("#n" for an integer atom); empty when
// there is no such atom.
std::string GlobalGetAtomName(ATOM atom);

} // namespace ws
