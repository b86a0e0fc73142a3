/*
 * Shows the alarm's countdown, a glow that flares as the count changes, and a row of icons for
 * what is active now and what the next escalation will add. Update compares the world's alarm
 * state with the values last shown, and only a difference rewrites the label and rebuilds the
 * icons; the glow and the tick effect advance on every call. The upcoming icons come from reading
 * ahead in the encounter's alarm script. Draw then places the icons between two layout passes.
 */
#include "Game/Hud/AlarmUI.h"

#include <algorithm>
#include <string>

#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/World/World.h"

namespace qrn {

namespace {
constexpr const char* kAlarmLayout = "UI/ui";
constexpr const char* kAlarmParticleFile = "Effects/ui.pe";
constexpr const char* kAlarmTickName = "alarm_tick"; // the sound cue and the effect
constexpr const char* kTurretIcon = "ui_alarm_turret";
constexpr const char* kReinforcementIcon = "ui_alarm_reinforcements";
constexpr const char* kSelfDestructIcon = "ui_alarm_selfdestruct";
constexpr const char* kActiveLabel = "active";
} // namespace

AlarmUI::AlarmUI(GameUIComponents* components_)
    : Menu(components_, kAlarmLayout, "ui_alarm"), world(components_ != nullptr ? components_->world : nullptr)
{
    turnsLabel = dynamic_cast<Label*>(FindChild("label_alarm"));
    iconPanel = FindChild("panel_alarm_active");
    glowPanel = FindChild("panel_alarm_glow");
    if (turnsLabel != nullptr && turnsLabel->sprite) {
        turnsLabel->sprite.sprite->Restart();
        turnsLabel->sprite.sprite->GotoAndPlay(0, true);
    }
    if (components_ != nullptr && components_->assets != nullptr) {
        layout_ = components_->assets->Get<SpriteManager>(mapped_const_string_ref::Intern(kAlarmLayout));
        particles = std::make_shared<ParticleManager>(components_->assets, kAlarmParticleFile);
        tickEffect.manager = particles.get();
    }
}

AlarmUI::~AlarmUI()
{
    // tickEffect holds a plain pointer to the manager that particles owns, so its effects and that
    // pointer go before the manager is released.
    tickEffect.effects.clear();
    tickEffect.manager = nullptr;
    particles.reset();
    icons.clear();
}

int32_t AlarmUI::TierIcons(int32_t tier) const
{
    if (world == nullptr || world->encounter == nullptr)
        return 0;
    // The clamp keeps the row between 0 and kMaxTierIcons icons, whatever the encounter's
    // definition holds.
    return std::clamp(world->encounter->GetReinforcements(tier).DisplayTier, 0, kMaxTierIcons);
}

// Collects events from first up to the next Timer, WaitForAlarm or Stop. For Reinforcements,
// WakeTurrets, Timer, SelfDestruct read from 0, it reports the reinforcements and turrets but not
// the self-destruct. A negative start counts as 0, and one past the end gives an empty preview.
AlarmPreview AlarmUI::PreviewNextEscalation(int32_t first) const
{
    AlarmPreview preview;
    if (world == nullptr || world->encounter == nullptr)
        return preview;
    const std::vector<AlarmEvent>& script = world->encounter->AlarmEvents;
    for (size_t i = static_cast<size_t>(std::max(first, 0)); i < script.size(); ++i) {
        switch (script[i].Type) {
        case AlarmEventType::Reinforcements:
            // Assigned, not added: a later reinforcement event in the same stretch replaces the
            // count.
            preview.reinforcementIcons = TierIcons(script[i].Value);
            break;
        case AlarmEventType::SelfDestruct:
            preview.selfDestructs = true;
            break;
        case AlarmEventType::WakeTurrets:
            preview.wakesTurrets = true;
            break;
        case AlarmEventType::Timer:
        case AlarmEventType::WaitForAlarm:
        case AlarmEventType::Stop:
            return preview;
        }
    }
    return preview;
}

void AlarmUI::Tick()
{
    world->PlaySound(mapped_const_string_ref::Intern(kAlarmTickName), 1.0f, 1.0f);
    // A glow already brighter than kTickGlow is not dimmed. The hold time lets Update raise it
    // further before it starts to fade.
    glow = std::max(glow, kTickGlow);
    glowHold = kTickGlowHoldSeconds;
    // A running earlier tick effect gives way to the new one.
    tickEffect.effects.clear();
    tickEffect.Spawn(kAlarmTickName, true);
    if (turnsLabel != nullptr) {
        const fpRect& r = turnsLabel->screenRect;
        tickEffect.SetPosition({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    }
}

// Needs iconPanel, which Update checks before it rebuilds. The icon goes into icons as well as
// into the panel because PlaceIcons walks that list in order.
void AlarmUI::AddIcon(std::string_view name, bool active)
{
    SpritePtr node = layout_ != nullptr ? layout_->CreateSprite(name) : SpritePtr();
    if (!node)
        return;
    MenuItemDescription description;
    description.Parse(std::string(name));
    auto icon = std::make_shared<MenuItem>(components, nullptr, description, SpriteRef(std::move(node)));
    icons.push_back(icon);
    if (active)
        icon->sprite.sprite->GotoLabel(kActiveLabel);
    iconPanel->AddChild(icon);
}

void AlarmUI::RebuildIcons()
{
    iconPanel->RemoveAllChildren();
    icons.clear();
    if (world->encounter == nullptr)
        return;
    const bool turretsPresent = world->turretState != TurretState::State0;
    if (world->turretState == TurretState::State2)
        AddIcon(kTurretIcon, true);
    const int32_t current = TierIcons(world->alarmTierState.first);
    for (int32_t i = 0; i < current; ++i)
        AddIcon(kReinforcementIcon, true);
    if (!world->alarmActive || world->alarmCountdown <= 0)
        return;
    // What the next escalation adds keeps the icons' first frame.
    const AlarmPreview next = PreviewNextEscalation(world->alarmTierIndex + 1);
    // Only the difference is previewed: 2 current and 3 upcoming add one icon, while 2 or fewer
    // upcoming add none.
    for (int32_t i = current; i < next.reinforcementIcons; ++i)
        AddIcon(kReinforcementIcon, false);
    if (next.wakesTurrets && turretsPresent)
        AddIcon(kTurretIcon, false);
    if (next.selfDestructs)
        AddIcon(kSelfDestructIcon, false);
}

void AlarmUI::Update(const FrameParams& params)
{
    const float dt = params.step;
    if (world != nullptr && (world->alarmActive != shownActive || world->alarmCountdown != shownTurnsLeft ||
                             world->alarmTierIndex != shownStep)) {
        // Must run before the shown values are stored below, or the change would no longer be
        // seen. With the alarm active, a count going from 3 to 2 ticks and one going from 1 to 0
        // does not.
        if (world->alarmCountdown != shownTurnsLeft && world->alarmCountdown > 0 && world->alarmActive)
            Tick();
        shownActive = world->alarmActive;
        shownStep = world->alarmTierIndex;
        shownTurnsLeft = world->alarmCountdown;
        if (turnsLabel != nullptr) {
            turnsLabel->hidden = !(shownActive && shownTurnsLeft >= 1);
            if (!turnsLabel->hidden)
                turnsLabel->SetText(std::to_string(shownTurnsLeft));
        }
        if (iconPanel != nullptr)
            RebuildIcons();
    }
    if (glowHold > 0.0f) {
        glowHold -= dt;
        glow += kGlowRisePerSecond * dt;
    } else {
        glow -= kGlowFallPerSecond * dt;
    }
    glow = std::clamp(glow, 0.0f, 1.0f);
    if (glowPanel != nullptr) {
        // The clamp above yields exactly 0 at the bottom, so comparing for equality is reliable.
        glowPanel->hidden = glow == 0.0f;
        if (glowPanel->sprite)
            glowPanel->sprite.sprite->SetAlpha(glow);
    }
    tickEffect.Update(dt);
    MenuItem::Update(params);
}

// Fills the panel from the right: at width 100, icons 20 and 30 wide land at x 80 and 50, so the
// first one added is the rightmost.
void AlarmUI::PlaceIcons()
{
    float cursor = iconPanel->screenRect.width;
    for (const std::shared_ptr<MenuItem>& icon : icons) {
        const fpRect& own = icon->layoutRect;
        cursor -= own.width;
        icon->SetRectUnanchored(fpRect(cursor, 0.0f, own.width, own.height));
    }
}

void AlarmUI::Draw(RenderContext& context)
{
    if (context.viewIndex != viewIndex)
        return;
    // PlaceIcons measures from the icon panel's screen width, so a layout pass comes before it.
    // The second pass takes in the rectangles it has just set.
    LayoutToView();
    if (iconPanel != nullptr)
        PlaceIcons();
    LayoutToView();
    MenuItem::Draw(context);
    // Over the panel.
    tickEffect.Draw(context);
}

} // namespace qrn
