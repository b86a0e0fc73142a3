#pragma once
// The alarm meter: the turns left before the alarm's next escalation, a row of icons for the threat
// in force (awake turrets, the reinforcement tier) and for what the next escalation adds, a glow
// and an effect with a sound at every tick of the countdown. It only reads the World's alarm state
// and the encounter's alarm script.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/UI/Menu.h"
#include "Game/Hud/UIEffectList.h"

namespace qrn {

class GameUIComponents;
class Label;
class ParticleManager;
class SpriteManager;
class World;

// What the alarm script's next escalation adds.
struct AlarmPreview
{
    int32_t reinforcementIcons = 0;
    bool wakesTurrets = false;
    bool selfDestructs = false;
};

class AlarmUI : public Menu
{
public:
    // A tier's "DisplayTier" comes from data; the row never shows more reinforcement icons.
    static constexpr int32_t kMaxTierIcons = 10;
    static constexpr float kTickGlow = 0.2f;
    static constexpr float kTickGlowHoldSeconds = 0.5f;
    static constexpr float kGlowRisePerSecond = 3.0f;
    static constexpr float kGlowFallPerSecond = 1.0f;

    explicit AlarmUI(GameUIComponents* components);
    ~AlarmUI() override;

    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // Walks the alarm script from that step up to the next "Timer", "WaitForAlarm" or "Stop".
    AlarmPreview PreviewNextEscalation(int32_t first) const;

    World* world = nullptr;
    // The icons in the row, in placement order: the first sits at the panel's right edge.
    std::vector<std::shared_ptr<MenuItem>> icons;
    // The alarm state last shown; the first update always counts as a change.
    int32_t shownTurnsLeft = -1;
    int32_t shownStep = -1;
    bool shownActive = false;
    float glow = 0.0f;
    float glowHold = 0.0f;
    Label* turnsLabel = nullptr; // children, not owned
    MenuItem* iconPanel = nullptr;
    MenuItem* glowPanel = nullptr;
    std::shared_ptr<ParticleManager> particles;
    // The last tick's effect; a new tick replaces it.
    UIEffectList tickEffect;

private:
    // The number of reinforcement icons of a tier, within kMaxTierIcons.
    int32_t TierIcons(int32_t tier) const;
    void Tick();
    void RebuildIcons();
    void AddIcon(std::string_view name, bool active);
    void PlaceIcons();

    std::shared_ptr<SpriteManager> layout_;
};

} // namespace qrn
