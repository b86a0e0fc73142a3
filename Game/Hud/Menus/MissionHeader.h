#pragma once
// A title strip with a mission's mark row: the objectives screen's header and, when the map
// briefing is not a bubble, the space map's title of the ship's node.
#include <memory>

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class EncounterDefinition;
class EncounterDescriptionPanel;
class GameSession;
class Label;

class MissionHeader : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRoot = "menu_mission_header";

    // Without an encounter it describes the ship's current node.
    MissionHeader(GameSession* session, const EncounterDefinition* encounter, MenuComponents* components);
    ~MissionHeader() override;

    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    EncounterDescriptionPanel& GetPanel() const { return *panel; }

    std::unique_ptr<EncounterDescriptionPanel> panel;
    Label* headerLabel = nullptr;
    // The map's status overlay places its pointers below it.
    float headerHeight = 0.0f;
};

} // namespace qrn
