#pragma once
// The status panel of the HUD: the objectives list, the territory's reputation and name, and the
// guard confirmation timer. On the space map it is fully shown; in battle it fades in while
// someone asks for it every frame and fades out otherwise. The mission code finishes objectives
// and plays effects on their lines through it.

#include <memory>
#include <string>

#include "Framework/Code/Common/UI/Menu.h"
#include "Game/Hud/UIEffectList.h"

namespace qrn {

class Bar;
class GameSession;
class GameUIComponents;
class Label;
class ObjectivesList;
class ParticleManager;
class World;

class StatusUI : public Menu
{
public:
    // Fade in and out per second: a request every frame holds the panel up, it goes in 0.2 s.
    static constexpr float kFadeRate = 5.0f;
    // The guard timer's fade-out per second once no guard is being held.
    static constexpr float kGuardFadeRate = 1.4f;
    // Leaving the encounter clears every line this quickly.
    static constexpr float kFinishAllSeconds = 0.25f;
    static constexpr const char* kParticleFile = "Effects/ui.pe";

    explicit StatusUI(GameUIComponents* components);
    ~StatusUI() override;

    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // Moves the objectives list down by extraY from its authored place.
    void SetObjectivesOffset(float extraY);
    // The objective's lines fade out and leave the list.
    void FinishObjective(const std::string& objective);
    // Every line still shown leaves quickly.
    void FinishAllObjectives();
    // Plays the effect (several may run) centred on the objective's line; nothing without the line.
    void SpawnObjectiveEffect(const std::string& effect, const std::string& objective);

    GameUIComponents* gameComponents = nullptr;
    World* world = nullptr;
    ObjectivesList* objectivesList = nullptr; // children, not owned
    MenuItem* reputationPanel = nullptr;
    Label* reputationLabel = nullptr;
    Label* territoryLabel = nullptr;
    int shownReputation = -1;
    int shownReputationTotal = -1;
    float visibility = 0.0f;
    // Raised by UserInterface::KeepStatusShown, used up by the next Update.
    bool showRequested = false;
    float objectivesBaseOffset = 0.0f;
    MenuItem* guardLabel = nullptr;
    Bar* guardBar = nullptr;
    std::unique_ptr<ParticleManager> particles;
    UIEffectList effects;

private:
    // Copies the mission's objectives panel into the list.
    void FeedObjectives();
    const GameSession* Session() const;
    void UpdateReputation();
    void UpdateTerritory();
    void UpdateGuardTimer(float dt);
};

} // namespace qrn
