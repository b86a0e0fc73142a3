/*
 * Walks the registry's units during battle, marks those that now qualify as alerted, and gathers
 * the ones not introduced before in two scratch lists, one for reactions and one of camera groups.
 * The groups are then put in order around the active unit, the reactions run, and the groups are
 * posted as sequence steps. The lists are refilled on each call, while the flags that stop a
 * repeat live on the units. UpdateEnemyIntro works apart from this, on the queue, and decides when
 * the active step ends.
 */
#include "Game/Battle/AlertSimulator.h"

#include <cmath>
#include <utility>

#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The label of the intro steps.
constexpr const char* kIntroLabel = "enemy";

bool InMode(const World& world, GameState state)
{
    return world.gameSession != nullptr && world.gameSession->GetGameState() == state;
}

float Distance(const fpVector2& a, const fpVector2& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The property's value counts, not just its presence: a unit without it, or with it set to false,
// still activates.
bool DoesNotActivate(const Actor& unit)
{
    const auto found = unit.properties.find("DoNotActivateOnAlert");
    return found != unit.properties.end() && found->second.ToBool();
}

} // namespace

AlertSimulator::AlertSimulator(World& world, Simulator& simulator, TacticsController& tactics, BattleStandIns& standIns)
    : world_(&world), simulator_(&simulator), tactics_(&tactics), standIns_(&standIns)
{
    // Read once here, so a later change of the settings does not reach this member. Without a
    // settings handler the distances keep their default value.
    if (const SettingsHandler* settings = SettingsHandler::GetInstance())
        separateIntroDistance = {settings->GetFloat("Camera.SeparateIntroDistanceX"),
                                 settings->GetFloat("Camera.SeparateIntroDistanceY")};
}

void AlertSimulator::AlertVisibleEnemies()
{
    if (!InMode(*world_, GameState::Tactics))
        return;
    newlyAlerted_.clear();
    groups_.clear();
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (!unit->alerted) {
            if (unit->blockAlert || unit->locomotion.node == nullptr || world_->IsEntityTileFree(*unit))
                continue;
            unit->alerted = true;
            if (unit->GetActorDefinition().ActivateOnAlert && !DoesNotActivate(*unit))
                unit->PlayAnimation("aim");
            // A unit that is alerted a second time plays its animation again but gets no second
            // conversation, triggers or introduction. One with skipIntro still enters the reaction
            // list; it only stays out of the camera groups.
            if (!unit->introduced) {
                newlyAlerted_.push_back(unit->id);
                if (!unit->skipIntro)
                    JoinGroup(*unit);
                unit->introduced = true;
            }
        }
        // Reached also by units alerted in earlier calls, but not by those skipped above. A unit
        // with an empty faction does not count as an enemy.
        if (unit->faction != "" && unit->faction != world_->playerFactionName.c_str())
            world_->enemiesAlerted = true;
    }
    if (groups_.size() > 1) {
        if (const Actor* active = world_->GetActiveActor())
            OrderGroups(*active);
    }
    // Runs after the walk over the registry has ended, so whatever a conversation or trigger does
    // to the units cannot disturb that loop.
    RunAlertReactions();
    PostIntroSteps();
}

// Takes the first group that fits, not the nearest, and the centre moves with each member, so the
// result depends on the order of units. With an x limit of 200 and equal heights, a group centred
// at 75 accepts a focus at 260 (185 away), but not one at 275, because the test is strict.
void AlertSimulator::JoinGroup(const Actor& unit)
{
    const fpVector2 focus = standIns_->camera->GetActorFocusPoint(unit);
    IntroGroup* joined = nullptr;
    for (IntroGroup& group : groups_) {
        if (std::abs(group.centre.x - focus.x) < separateIntroDistance.x &&
            std::abs(group.centre.y - focus.y) < separateIntroDistance.y) {
            joined = &group;
            break;
        }
    }
    if (joined == nullptr)
        joined = &groups_.emplace_back();
    joined->units.push_back(unit.id);
    UpdateGroupCentre(*joined);
}

void AlertSimulator::UpdateGroupCentre(IntroGroup& group) const
{
    fpVector2 sum;
    int count = 0;
    for (Entity::ID id : group.units) {
        const Actor* unit = world_->registry.GetActor(id);
        if (unit == nullptr)
            continue;
        const fpRect bounds = unit->GetBounds();
        sum.x += bounds.x + bounds.width * 0.5f;
        sum.y += bounds.y + bounds.height * 0.5f;
        ++count;
    }
    // Leaves the old centre in place and avoids dividing by zero when none of the ids resolves to
    // a unit.
    if (count == 0)
        return;
    const Constants& constants = Constants::GetDefault();
    const float heightOffset =
        InMode(*world_, GameState::Roaming) ? constants.CameraHeightOffsetRoaming : constants.CameraHeightOffset;
    group.centre = {sum.x / static_cast<float>(count), sum.y / static_cast<float>(count) + heightOffset};
}

// Fills the slots from the back, each time swapping in the nearest of the groups not placed yet
// and measuring the next from there. With the active unit at x 0 and centres at 100, 300 and 250,
// slot 2 gets 100, slot 1 gets 250 (150 away against 200), and the final order is 300, 250, 100.
void AlertSimulator::OrderGroups(const Actor& active)
{
    fpVector2 current = active.GetPosition();
    for (std::size_t slot = groups_.size(); slot-- > 0;) {
        std::size_t nearest = 0;
        float best = Distance(groups_[0].centre, current);
        for (std::size_t i = 1; i <= slot; ++i) {
            const float distance = Distance(groups_[i].centre, current);
            // On equal distance the later group wins.
            if (distance <= best) {
                best = distance;
                nearest = i;
            }
        }
        std::swap(groups_[nearest], groups_[slot]);
        current = groups_[slot].centre;
    }
}

void AlertSimulator::RunAlertReactions()
{
    // The list holds ids, so a unit that an earlier reaction removed is looked up as null and
    // skipped.
    for (Entity::ID id : newlyAlerted_) {
        Actor* unit = world_->registry.GetActor(id);
        if (unit == nullptr)
            continue;
        const ActorDefinition& definition = unit->GetActorDefinition();
        if (definition.OnAlertConversation != "")
            standIns_->conversations->StartConversation(definition.OnAlertConversation.str());
        if (!definition.OnAlertTriggers.empty())
            standIns_->eventActions->RunActions(definition.OnAlertTriggers);
    }
}

void AlertSimulator::PostIntroSteps()
{
    const float speed = Constants::GetDefault().IntroCameraEnemySpeed;
    for (const IntroGroup& group : groups_)
        simulator_->GetSequenceSimulator().PostEnemyIntro(group.units, group.centre, speed, kIntroLabel);
}

void AlertSimulator::UpdateEnemyIntro()
{
    SequenceEnemyIntro* step = FindActiveEnemyIntro(world_->sequenceQueue);
    if (step == nullptr)
        return;
    // A unit that is gone or now skips its introduction no longer holds the step; one remaining
    // unit is enough to keep it going.
    bool anyLeft = false;
    for (Entity::ID id : step->units) {
        const Actor* unit = world_->registry.GetActor(id);
        if (unit != nullptr && !unit->skipIntro) {
            anyLeft = true;
            break;
        }
    }
    if (!anyLeft) {
        step->done = true;
        return;
    }
    // Another unfinished introduction in the queue selects the ordinary linger time; the last one
    // uses the final linger time.
    bool another = false;
    for (const auto& queued : world_->sequenceQueue) {
        if (queued.get() != step && !queued->done && queued->key == "enemyIntro") {
            another = true;
            break;
        }
    }
    const Constants& constants = Constants::GetDefault();
    const float linger = another ? constants.IntroCameraLingerTime : constants.IntroCameraLingerTimeFinal;
    if (step->camera.linger > linger || step->skip)
        step->done = true;
}

} // namespace qrn
