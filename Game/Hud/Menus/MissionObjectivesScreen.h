#pragma once
// The list of a mission's objectives under its title and the campaign's difficulty. Before a
// mission it lists the encounter's visible objectives from the definitions; given the battle's
// objective states it lists the visible ones with their progress, the completed ones marked.
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/UI/Menu.h"
#include "Game/Persistence/QuestLog.h"

namespace qrn {

class EncounterDefinition;
class GameSession;
class MissionHeader;
class MissionObjectiveItem;

class MissionObjectivesScreen : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRoot = "menu_mission_objectives";
    static constexpr const char* kDifficultyLabel = "label_difficulty";
    static constexpr const char* kListPanel = "panel_objectivelist";

    // Without an encounter, the encounter of the ship's current map node is shown (none when the
    // node has none). An empty state list lists the encounter's objectives as they start.
    MissionObjectivesScreen(MenuComponents* components, const EncounterDefinition* encounter, GameSession* session,
                            const std::vector<ObjectiveState>& states);
    ~MissionObjectivesScreen() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // Plays "intro" on the screen and its header when their layouts have one.
    void PlayIntro();
    // Shows the campaign's difficulty by its localized name in "label_difficulty".
    void RefreshDifficulty();

    std::vector<std::shared_ptr<MissionObjectiveItem>> items;
    // The mission's title strip with its marks.
    std::unique_ptr<MissionHeader> header;
    GameSession* session = nullptr;
    MenuItem* listPanel = nullptr; // "panel_objectivelist", a child
    EventConnection languageConnection;

private:
    void AddItem(const std::string& textKey, std::int32_t progress, std::int32_t count, float& nextY);
};

// The encounter the ship's current map node holds; null when there is none.
const EncounterDefinition* EncounterAtCurrentNode(const GameSession* session);

} // namespace qrn
