#pragma once
// The banner that announces whose turn it is: the faction's name and icon slide in with the
// layout's "intro", stay in its looping "idle" and leave with "outro". A faction whose icon is
// marked to fade lets name and icon go a few seconds into its turn, sooner while the player's
// unit performs an action of its own.

#include <map>
#include <string>
#include <string_view>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Game/Hud/HudMenuSettings.h"

namespace qrn {

class GameUIComponents;
class Label;
class World;

class TurnUI : public MenuItem
{
public:
    // Name and icon stay this long after the turn began, then fade out over a second.
    static constexpr float kHoldSeconds = 3.0f;
    // While the player's unit performs a non-base action the hold passes this much faster.
    static constexpr float kActingSpeedUp = 10.0f;

    struct FactionIcon
    {
        Texture texture; // empty when the faction's icon was not among the loaded textures
        bool fade = false;
    };

    TurnUI(MenuItem* parent, GameUIComponents* components, const SpriteRef& sprite);
    ~TurnUI() override;

    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;
    void OnAction(const std::string& name) override;

    // An empty name sends the banner away; a name that is no faction shows neither name nor icon.
    void ShowTurn(std::string_view factionName);
    // The alpha of name and icon now: 1, or fading after the hold for a fading icon.
    float IconAlpha() const;

    World* world = nullptr;
    Label* turnLabel = nullptr; // children, not owned
    MenuItem* iconPanel = nullptr;
    std::string requestedFaction;
    // Kept while the banner leaves, so the icon stays during "outro".
    std::string shownFaction;
    float bannerTimer = 0.0f;
    // By faction name, filled at construction from the factions that name an icon.
    std::map<std::string, FactionIcon, std::less<>> icons;

private:
    bool PlayerActing() const;

    // Asked every frame.
    mutable HudMenuSettingsLookup menuSettings_;
};

} // namespace qrn
