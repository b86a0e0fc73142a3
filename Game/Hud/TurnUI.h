#pragma once
// The banner that announces whose turn it is. A shell for now: it keeps the faction asked for and
// plays its layout's "intro", "idle" and "outro"; the faction's name and icon are not drawn yet.

#include <string>
#include <string_view>

#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class GameUIComponents;
class Label;
class World;

class TurnUI : public MenuItem
{
public:
    TurnUI(MenuItem* parent, GameUIComponents* components, const SpriteRef& sprite);
    ~TurnUI() override;

    void Update(const FrameParams& params) override;
    void OnAction(const std::string& name) override;

    // An empty name sends the banner away.
    void ShowTurn(std::string_view factionName);

    World* world = nullptr;
    Label* turnLabel = nullptr; // children, not owned
    MenuItem* iconPanel = nullptr;
    std::string requestedFaction;
    std::string shownFaction;
    float bannerTimer = 0.0f;
};

} // namespace qrn
