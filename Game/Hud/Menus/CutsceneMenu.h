#pragma once
// The front end's cutscene replay: one button per unlocked cutscene, in table order, with a back
// prompt. How far the table is unlocked comes from the cutscenes played and the profiles' progress.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game/Hud/Menus/ColumnMenu.h"

namespace qrn {

class ProfileSaves;
class SystemComponents;

class CutsceneMenu : public ColumnMenu
{
public:
    CutsceneMenu(SystemComponents* system, MenuComponents* components);
    ~CutsceneMenu() override;

    // The last table position shown, -1 for none: the cutscenes played, else raised by the
    // profiles (a finished campaign, a campaign in progress), never past the table's end.
    static int64_t LastUnlockedPosition(int64_t played, const ProfileSaves* profiles, size_t tableSize);

    std::function<void(const std::string&)> onCutsceneChosen;
    // The names of the cutscenes shown, in button order.
    std::vector<std::string> cutsceneNames;

    static constexpr const char* kLayout = "menu_extras";
    static constexpr const char* kPlayedSetting = "Game.CutscenesPlayed";
    // Below this many cutscenes played, the profiles' progress may unlock more.
    static constexpr int64_t kPlayedTrustedFrom = 3;
    // What a finished campaign unlocks.
    static constexpr int64_t kCompletedCampaignPosition = 4;

private:
    void Choose(size_t position);
};

} // namespace qrn
