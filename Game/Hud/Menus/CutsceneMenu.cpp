/*
 * Works out how far the cutscene table is unlocked and adds one button for each position up to
 * there. Each button carries only its position; Choose turns that back into a name for the
 * callback. The names and buttons are added in the same loop, so their orders match.
 */
#include "Game/Hud/Menus/CutsceneMenu.h"

#include <algorithm>

#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/Base/CutsceneDefinition.h"
#include "Game/Persistence/ProfileSaves.h"

namespace qrn {

CutsceneMenu::CutsceneMenu(SystemComponents* system, MenuComponents* components_) : ColumnMenu(components_, kLayout)
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    const int64_t played =
        settings != nullptr && settings->HasSetting(kPlayedSetting) ? settings->GetInt(kPlayedSetting) : 0;
    const ProfileSaves* profiles =
        system != nullptr ? dynamic_cast<const ProfileSaves*>(system->profileSaves) : nullptr;
    const DefinitionTable<CutsceneDefinition>& table = TableOf<CutsceneDefinition>();
    const int64_t last = LastUnlockedPosition(played, profiles, table.size());
    // The bound is inclusive: last 0 gives one button, and -1 gives none.
    for (int64_t i = 0; i <= last; ++i) {
        const CutsceneDefinition& definition = table.At(static_cast<size_t>(i));
        cutsceneNames.emplace_back(definition.Name.c_str());
        AddButton(definition.LocalizedNameId.c_str(), [this, i] { Choose(static_cast<size_t>(i)); });
    }
    Relayout();
}

CutsceneMenu::~CutsceneMenu() = default;

int64_t CutsceneMenu::LastUnlockedPosition(int64_t played, const ProfileSaves* profiles, size_t tableSize)
{
    // The played count is used directly as a position, so with 0 played the first cutscene is
    // already shown. With 1 played, a campaign in progress whose highest territory index is 1
    // raises the result to 2, and a finished one to 4; a table of four entries then caps it at 3.
    // An empty table gives -1.
    int64_t last = played;
    if (last < kPlayedTrustedFrom && profiles != nullptr) {
        for (const ProfileSaveSlot& slot : profiles->Slots) {
            // A finished campaign never takes back what another slot's progress unlocked.
            if (slot.Summary.NewGamePlus)
                last = std::max(last, kCompletedCampaignPosition);
            if (!slot.Summary.NewCampaign)
                last = std::max(last, static_cast<int64_t>(slot.Summary.HighestTerritoryIndex) + 1);
        }
    }
    // The count comes from settings and saves: anything past the table shows the whole table.
    return std::min(last, static_cast<int64_t>(tableSize) - 1);
}

void CutsceneMenu::Choose(size_t position)
{
    // Looked up again: the button may outlive a reload of the table.
    const DefinitionTable<CutsceneDefinition>& table = TableOf<CutsceneDefinition>();
    // The position is checked against the current table, which may now be shorter.
    if (position >= table.size() || !onCutsceneChosen)
        return;
    onCutsceneChosen(table.At(position).Name.c_str());
}

} // namespace qrn
