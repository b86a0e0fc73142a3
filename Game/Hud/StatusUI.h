#pragma once
// The status panel: objectives, reputation, territory and the guard timer. A shell for now: it is
// built from its layout, finds its children and moves the objectives with the action bar.

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class GameUIComponents;
class Label;
class World;

class StatusUI : public Menu
{
public:
    explicit StatusUI(GameUIComponents* components);
    ~StatusUI() override;

    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // Moves the objectives list down by extraY from its authored place.
    void SetObjectivesOffset(float extraY);
    // Someone wants the panel shown this frame.
    void KeepShown() { showRequested = true; }

    GameUIComponents* gameComponents = nullptr;
    World* world = nullptr;
    MenuItem* objectivesList = nullptr; // children, not owned
    MenuItem* reputationPanel = nullptr;
    Label* reputationLabel = nullptr;
    Label* territoryLabel = nullptr;
    MenuItem* guardLabel = nullptr;
    MenuItem* guardBar = nullptr;
    float visibility = 0.0f;
    bool showRequested = false;
    float objectivesBaseOffset = 0.0f;
};

} // namespace qrn
