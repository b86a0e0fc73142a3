/*
 * Drives the status panel from the game's state. Each Update copies the mission's objective rows
 * into the list, fades the reputation and territory items, refreshes their texts and runs the
 * guard timer's display, all before the base menu updates. The objectives list and the guard timer
 * keep their own opacity, apart from the panel's. The remaining methods move the list, start the
 * removal of its lines or place effects on them, and do nothing when the list is absent.
 */
#include "Game/Hud/StatusUI.h"

#include <cmath>
#include <string>
#include <vector>

#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Bar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Actions/ActionGuard.h"
#include "Game/Battle/MissionSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/ObjectivesList.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

void SetSpriteAlpha(MenuItem& item, float alpha)
{
    if (item.sprite && item.sprite.sprite->color.a != alpha)
        item.sprite.sprite->SetAlpha(alpha);
}

float SpriteAlpha(const MenuItem& item)
{
    return item.sprite ? item.sprite.sprite->color.a : 0.0f;
}

ActionGuard* AsGuard(const ActionPtr& action)
{
    return dynamic_cast<ActionGuard*>(action.get());
}

} // namespace

StatusUI::StatusUI(GameUIComponents* components_)
    : Menu(components_, "UI/ui", "ui_status"), gameComponents(components_),
      world(components_ != nullptr ? components_->world : nullptr)
{
    objectivesList = dynamic_cast<ObjectivesList*>(FindChild("objectives_ui_status"));
    // The list's distance from the panel's bottom edge, negative when it lies above it, so
    // SetObjectivesOffset can restore the place at another panel height.
    if (objectivesList != nullptr)
        objectivesBaseOffset = objectivesList->screenRect.y - screenRect.height;
    reputationPanel = FindChild("panel_reputation");
    reputationLabel = dynamic_cast<Label*>(FindChild("label_reputation"));
    territoryLabel = dynamic_cast<Label*>(FindChild("label_territory"));
    guardLabel = FindChild("label_guard_timer");
    if (guardLabel != nullptr) {
        // Shown but transparent: from here on the sprite's opacity carries the state of the fade,
        // and UpdateGuardTimer hides the item once it reaches zero.
        guardLabel->hidden = false;
        SetSpriteAlpha(*guardLabel, 0.0f);
    }
    guardBar = dynamic_cast<Bar*>(FindChild("bar_guard_timer"));
    if (guardBar != nullptr) {
        guardBar->endcapMode = true;
        guardBar->hidden = false;
        SetSpriteAlpha(*guardBar, 0.0f);
    }
    if (components_ != nullptr && components_->assets != nullptr)
        particles = std::make_unique<ParticleManager>(components_->assets, kParticleFile);
    effects.manager = particles.get();
}

StatusUI::~StatusUI()
{
    // The effects go first, while the manager they were spawned through still exists.
    effects.effects.clear();
    particles.reset();
}

// Uses the list unchecked, so the caller makes sure there is one. Running every update is cheap,
// as AddOrUpdate returns early for a row whose numbers did not change.
void StatusUI::FeedObjectives()
{
    if (gameComponents == nullptr || gameComponents->simulator == nullptr)
        return;
    for (const ObjectivePanelEntry& row : gameComponents->simulator->GetMissionSimulator().panel)
        objectivesList->AddOrUpdate(row.key, row.name, row.description, row.icon, row.first, row.second);
}

void StatusUI::Update(const FrameParams& params)
{
    const float dt = params.step;
    if (objectivesList != nullptr) {
        effects.Update(dt);
        FeedObjectives();
    }
    if (showRequested) {
        // Used up here, so the panel stays only while the request is raised again before each
        // update. With a step of 0.05 s the opacity moves by 0.25, a full fade in four updates.
        showRequested = false;
        visibility = std::min(visibility + kFadeRate * dt, 1.0f);
    } else {
        visibility = std::max(visibility - kFadeRate * dt, 0.0f);
    }
    const GameSession* session = Session();
    const bool mapMode = session != nullptr && session->mapOpen;
    // The space map overrides the fade without changing it: visibility keeps running underneath
    // and decides again as soon as the map closes.
    const float alpha = mapMode ? 1.0f : visibility;
    // The exact comparison works because the fade-out is clamped to 0.
    const bool hide = !mapMode && visibility == 0.0f;
    for (MenuItem* item :
         {reputationPanel, static_cast<MenuItem*>(reputationLabel), static_cast<MenuItem*>(territoryLabel)}) {
        if (item != nullptr) {
            SetSpriteAlpha(*item, alpha);
            item->hidden = hide;
        }
    }
    UpdateReputation();
    UpdateTerritory();
    UpdateGuardTimer(dt);
    Menu::Update(params);
}

const GameSession* StatusUI::Session() const
{
    return world != nullptr ? world->gameSession : nullptr;
}

void StatusUI::UpdateReputation()
{
    const GameSession* session = Session();
    if (reputationLabel == nullptr || session == nullptr)
        return;
    // Both numbers are compared, as a change in either alters the text.
    if (session->territoryReputation == shownReputation && session->territoryReputationMax == shownReputationTotal)
        return;
    shownReputation = session->territoryReputation;
    shownReputationTotal = session->territoryReputationMax;
    reputationLabel->SetText(std::to_string(shownReputation) + " / " + std::to_string(shownReputationTotal));
}

void StatusUI::UpdateTerritory()
{
    const GameSession* session = Session();
    if (territoryLabel == nullptr || session == nullptr || session->persistent == nullptr)
        return;
    // A campaign naming a territory that is not defined keeps the label as it was.
    if (const TerritoryDefinition* territory = TerritoryDefinition::Find(session->persistent->CurrentTerritory))
        territoryLabel->SetTextKey(territory->LocalizedNameId.str());
}

void StatusUI::UpdateGuardTimer(float dt)
{
    // While guarding needs no confirmation, the label and bar are left as they are.
    if (guardLabel == nullptr || guardBar == nullptr || world == nullptr || !ActionGuard::ConfirmsGuard())
        return;
    Actor* actor = world->GetActiveActor();
    const bool playerUnit = actor != nullptr && world->IsPlayerFactionActive();
    // Only the active unit of the player's faction counts, and only while guard is its current
    // action; otherwise the display fades.
    if (ActionGuard* running = playerUnit ? AsGuard(actor->currentAction) : nullptr) {
        // The bar shows the share of the hold time reached: half of kHoldSeconds gives 0.5.
        guardBar->SetValue(running->guardTimer / ActionGuard::kHoldSeconds);
        for (MenuItem* item : {guardLabel, static_cast<MenuItem*>(guardBar)}) {
            item->hidden = false;
            SetSpriteAlpha(*item, 1.0f);
        }
        return;
    }
    // The bar's own opacity is the fade's memory, and the label follows it. From 1 at 1.4 per
    // second the fade takes about 0.7 s.
    const float faded = SpriteAlpha(*guardBar) - kGuardFadeRate * dt;
    if (faded <= 0.0f) {
        guardLabel->hidden = true;
        guardBar->hidden = true;
        return;
    }
    SetSpriteAlpha(*guardLabel, faded);
    SetSpriteAlpha(*guardBar, faded);
    // During the fade the bar keeps following the unit's guard action, although that is no longer
    // the current one.
    if (playerUnit)
        if (const ActionGuard* guard = AsGuard(actor->FindAction("guard")))
            guardBar->SetValue(guard->guardTimer / ActionGuard::kHoldSeconds);
}

void StatusUI::Draw(RenderContext& context)
{
    // The panel belongs to one view; drawing for the others is skipped.
    if (context.viewIndex != viewIndex)
        return;
    LayoutToView();
    MenuItem::Draw(context);
    // Drawn after the panel so that the effects lie over the lines.
    effects.Draw(context);
}

void StatusUI::SetObjectivesOffset(float extraY)
{
    if (objectivesList == nullptr)
        return;
    fpRect rect = objectivesList->layoutRect;
    // With the list authored at 500 in a panel 720 high, the base is -220; at a height of 1080 and
    // an extraY of 20 it goes to 880.
    rect.y = objectivesBaseOffset + screenRect.height + extraY;
    // Callers may repeat the same offset freely: a list already in place is not laid out again.
    if (std::fabs(rect.y - objectivesList->layoutRect.y) < 1e-5f)
        return;
    objectivesList->SetRectUnanchored(rect);
    objectivesList->LayoutSubtree();
}

void StatusUI::FinishObjective(const std::string& objective)
{
    if (objectivesList != nullptr)
        objectivesList->RequestRemoval(objective, ObjectivesList::kRemovalSeconds);
}

void StatusUI::FinishAllObjectives()
{
    if (objectivesList == nullptr)
        return;
    std::vector<std::string> names;
    for (const ObjectivesList::Entry& entry : objectivesList->entries)
        names.push_back(entry.name);
    // 0.25 s is just the fading part of a normal removal (a fifth of 1.25 s), so the lines start
    // to fade at once. Lines already leaving keep their own time.
    for (const std::string& name : names)
        objectivesList->RequestRemoval(name, kFinishAllSeconds);
}

void StatusUI::SpawnObjectiveEffect(const std::string& effect, const std::string& objective)
{
    fpVector2 centre;
    // The centre is looked up before spawning, so a missing line starts no effect. It is read
    // once, placing the effect where the line stands now, even in mid-slide.
    if (objectivesList == nullptr || effects.manager == nullptr || !objectivesList->GetEntryCentre(objective, centre))
        return;
    effects.Spawn(effect, true);
    effects.SetPosition(centre);
}

} // namespace qrn
