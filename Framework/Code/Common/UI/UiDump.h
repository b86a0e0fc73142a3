#pragma once
// A text picture of a UI tree for tests and tools: one line per visible item,
//   ui <path> <type> <x> <y> <w> <h>[ disabled][ focused][ text="<text>"][ value=<fraction>]
// with the screen rectangle in view units, the path the names from the root down joined by
// "/", the type the item's class, the text the one a label shows and the fraction the one a
// bar shows.

#include <string>
#include <vector>

namespace qrn {

class MenuItem;

// The lines of the root and every item below it that is neither hidden nor culled (their
// subtrees are left out with them); rootName stands for the root's own name.
std::vector<std::string> DumpUiTree(const MenuItem& root, const std::string& rootName);
// The class name of the item without its namespace: "Button", "Panel", "Menu".
std::string UiTypeName(const MenuItem& item);

} // namespace qrn
