#pragma once
// The content of a mission briefing for one map node or a given encounter: the title, the
// description, the row of mission marks (stars, crew places, chests) and the text of the accept
// prompt. On the map with the dynamic briefing it also runs the bubble beside the node the ship
// stands on, or the node under the pointer after a short hover, and picks the corner it fits in.
// Owned by its screen; every item pointer is a child of the screen and may be null.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Hud/HudMenuSettings.h"

namespace qrn {

class BriefingMap;
class EncounterDefinition;
class GameSession;
class IndicatorBar;
class Label;
class MenuItem;
class MissionInfoIcon;
class SpriteManager;
struct RenderContext;
struct SpaceMapNode;
struct UserInput;

class EncounterDescriptionPanel
{
public:
    // The hover a node needs before the bubble describes it, and the fade of the bubble.
    static constexpr float kHoverDelay = 0.5f;
    static constexpr float kAppearTime = 0.2f;
    // The bubble's distance from the node on both axes, in screen units.
    static constexpr float kBubbleGap = 100.0f;

    struct Icon
    {
        std::shared_ptr<MissionInfoIcon> icon;
        float x = 0.0f;
    };

    EncounterDescriptionPanel(SpriteManager* sprites, Label* headerLabel, GameSession* session, Label* descriptionLabel,
                              MenuItem* iconPanel, IndicatorBar* bar, std::function<void()> accept);
    ~EncounterDescriptionPanel();
    EncounterDescriptionPanel(const EncounterDescriptionPanel&) = delete;
    EncounterDescriptionPanel& operator=(const EncounterDescriptionPanel&) = delete;

    // The bubble's frame and divider are found in the container; the margins become the bar's
    // height.
    void AttachBubble();
    // Recomposes everything for the encounter, or for the described node when null.
    void Rebuild(const EncounterDefinition* encounter);
    // Hover tracking over the map's nodes; never takes the event.
    void HandlePointer(const UserInput& input);
    void Update(float dt);
    void Draw(RenderContext& context);

    // Container, map, icon panel and bar are all there.
    bool HasBubbleParts() const;

    std::vector<Icon> icons;
    GameSession* session = nullptr;
    const BriefingMap* map = nullptr;
    SpriteManager* sprites = nullptr;
    Label* headerLabel = nullptr;
    Label* descriptionLabel = nullptr;
    IndicatorBar* bar = nullptr;
    MenuItem* iconPanel = nullptr;
    MenuItem* container = nullptr;
    MenuItem* frameBorder = nullptr;
    MenuItem* lowerDivider = nullptr;
    float topMargin = 0.0f;
    float bottomMargin = 0.0f;
    int32_t describedNode = -1;
    int32_t currentNode = -1;
    int32_t hoveredNode = -1;
    bool pointerMoved = false;
    bool hoverMode = false;
    bool cameraWasMoving = false;
    fpVector2 lastPointer{0.0f, 0.0f};
    // The map point under the pointer at the last pointer handling, and the pointer then.
    fpVector2 lastPointerOnMap{0.0f, 0.0f};
    fpVector2 lastPointerOnScreen{0.0f, 0.0f};
    bool pointerOnMapKnown = false;
    float hoverTimer = 0.0f;
    float appearTimer = 0.0f;
    // 0 right and below, 1 left and below, 2 right and above, 3 left and above.
    uint8_t preferredCorner = 0;
    uint8_t usedCorner = 0;
    float heightChange = 0.0f;
    std::function<void()> accept;
    const EncounterDefinition* encounter = nullptr;
    EventConnection languageConnection;

private:
    bool BubbleMode() const { return container != nullptr && map != nullptr; }
    void UndoHeightChange();
    void ApplyHeightChange();
    void BuildIcons(const EncounterDefinition& shown);
    void AddIcon(const char* name, float x);
    void ComposeTitle(const EncounterDefinition* shown, const SpaceMapNode* node);
    void ComposeDescription(const EncounterDefinition* shown, const SpaceMapNode* node);
    void ComposePrompt(const EncounterDefinition* shown, const SpaceMapNode* node);
    bool RebuildDue() const;
    void UpdateBubble(float dt);
    void PlaceBubble();
    void PlaceIcons();

    // The bubble asks every frame.
    HudMenuSettingsLookup menuSettings_;
};

} // namespace qrn
