#pragma once

#include <string>

namespace qrn {

// "Brevantine Tolva": window title, message-box caption, save folder name.
const char* GetGameTitle();
// $XDG_DATA_HOME/<title>, else ~/.local/share/<title>; not created here.
std::string GetSaveFolderPath();
// $XDG_RUNTIME_DIR when set and not empty, else the save folder.
std::string GetRuntimeFolderPath();

} // namespace qrn
