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

// The setting a test or the level editor raises to ask the running state for one dump.
inline constexpr const char* kDumpUiSetting = "Debug.DumpUi";
// True once per request: the setting is cleared when it was set.
bool TakeUiDumpRequest();
// Prints the lines to the standard output between "ui-dump begin" and "ui-dump end", in one write.
void PrintUiDump(const std::vector<std::string>& lines);

} // namespace qrn
