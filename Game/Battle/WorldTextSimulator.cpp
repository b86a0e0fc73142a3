/*
 * Creates the short texts shown in the world and moves them until they fade out. Texts for a unit
 * pass through one spawn routine that checks the look, spaces them in time with a timer on the
 * unit and may attach them to it; texts at a free position skip that queue. Update first runs the
 * units' timers down, then moves, scales and pushes apart the texts that have started, and last
 * destroys those whose fade has ended. Without a simulator no text is created or destroyed.
 */
#include "Game/Battle/WorldTextSimulator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Physics/FrameTime.h"
#include "Game/World/GameObject.h"
#include "Game/World/World.h"
#include "Game/World/WorldText.h"

namespace qrn {

WorldTextSimulator::WorldTextSimulator(World& world, Simulator* simulator) : world_(&world), simulator_(simulator) {}

// Middle of the edge at bounds.y: bounds at (100, 200) and 40 wide give (120, 200).
fpVector2 WorldTextSimulator::GetTextAnchor(const GameObject& object)
{
    const fpRect bounds = object.GetBounds();
    return {bounds.x + bounds.width * 0.5f, bounds.y};
}

const WorldTextDefinition* WorldTextSimulator::FindLook(const std::string& definition)
{
    const WorldTextDefinition* look = TableOf<WorldTextDefinition>().Find(definition);
    // insert reports whether the name is new, so each missing look is logged once, not on every
    // attempt.
    if (look == nullptr && warnedLooks_.insert(definition).second)
        LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                "worldtexts.xml: no world text '" + definition + "', the text is not shown");
    return look;
}

// Returns null when nothing was spawned, in which case the unit's timer is unchanged; the callers
// turn that into an invalid id.
WorldText* WorldTextSimulator::SpawnAbove(GameObject& unit, const std::string& definition)
{
    if (simulator_ == nullptr)
        return nullptr;
    const WorldTextDefinition* look = FindLook(definition);
    if (look == nullptr)
        return nullptr;
    // Texts queued above a unit for too long are dropped rather than piling up.
    if (look->SpawnDelay >= 0.0f && unit.worldTextTimer > look->IgnoreWhenOver)
        return nullptr;
    WorldText* text = simulator_->GetEntitySimulator().SpawnWorldText(GetTextAnchor(unit), definition);
    if (text == nullptr)
        return nullptr;
    text->startDelay = unit.worldTextTimer;
    // The timer is the wait for the next text. With a SpawnDelay of 0.5, the first text starts at
    // once and sets it to 0.5; a second one in the same step waits 0.5 and raises it to 1.0. A
    // timer at or below 0 is replaced, so an overshoot from the countdown does not shorten the
    // next gap.
    unit.worldTextTimer = unit.worldTextTimer > 0.0f ? unit.worldTextTimer + look->SpawnDelay : look->SpawnDelay;
    if (look->AttachToEntity)
        text->attachedId = unit.id;
    return text;
}

Entity::ID WorldTextSimulator::ShowActorWorldText(GameObject& unit, const std::string& definition,
                                                  const std::string& text)
{
    WorldText* made = SpawnAbove(unit, definition);
    if (made == nullptr)
        return Entity::ID();
    made->text = text;
    return made->id;
}

Entity::ID WorldTextSimulator::ShowActorWorldTextFormatted(GameObject& unit, const std::string& definition,
                                                           const std::string& text, const std::string& argument)
{
    WorldText* made = SpawnAbove(unit, definition);
    if (made == nullptr)
        return Entity::ID();
    made->text = text;
    made->argument = argument;
    return made->id;
}

Entity::ID WorldTextSimulator::ShowActorWorldTextDefault(GameObject& unit, const std::string& definition)
{
    WorldText* made = SpawnAbove(unit, definition);
    return made != nullptr ? made->id : Entity::ID();
}

Entity::ID WorldTextSimulator::SpawnFormatted(const fpVector2& position, const std::string& definition,
                                              const std::string& text, const std::string& argument)
{
    if (simulator_ == nullptr)
        return Entity::ID();
    // Checked before spawning so that an unknown name is logged and nothing is created.
    if (FindLook(definition) == nullptr)
        return Entity::ID();
    WorldText* made = simulator_->GetEntitySimulator().SpawnWorldText(position, definition);
    if (made == nullptr)
        return Entity::ID();
    made->text = text;
    made->argument = argument;
    return made->id;
}

void WorldTextSimulator::Update(const FrameTime& frame)
{
    const float dt = frame.dt;
    for (const auto& [id, entity] : world_->registry.View(EntityType::GameObject)) {
        auto& object = static_cast<GameObject&>(*entity);
        if (object.worldTextTimer > 0.0f)
            object.worldTextTimer -= dt;
    }
    std::vector<WorldText*>& texts = texts_;
    texts.clear();
    for (const auto& [id, entity] : world_->registry.View(EntityType::WorldText)) {
        // Texts already being destroyed are left out, so they neither move nor push others.
        if (entity->destroyState == 0)
            texts.push_back(static_cast<WorldText*>(entity));
    }
    // A steady order, whatever the index's.
    std::sort(texts.begin(), texts.end(),
              [](const WorldText* a, const WorldText* b) { return a->id.value < b->id.value; });
    std::vector<WorldText*>& expired = expired_;
    expired.clear();
    // Positions change in place, so a later text is measured against neighbours already moved in
    // this step. The result therefore depends on the order, and sorting by id keeps it repeatable.
    for (WorldText* text : texts) {
        if (text->startDelay > 0.0f) {
            text->startDelay -= dt;
            // A waiting text does not move, scale or fade, not even in the step in which its delay
            // runs out.
            continue;
        }
        const WorldTextDefinition& look = text->GetDefinition();
        const GameObject* followed =
            text->attachedId.IsValid() ? world_->registry.GetGameObject(text->attachedId) : nullptr;
        // An attached text is placed anew from the unit's anchor in each step, and its own drift
        // is summed separately so that it adds to the unit's movement. Once the unit is gone, the
        // text drifts on from its last position.
        if (followed != nullptr) {
            text->attachedOffset = text->attachedOffset + text->velocity * dt;
            text->SetPosition(GetTextAnchor(*followed) + look.Offset + text->attachedOffset);
        } else {
            text->SetPosition(text->GetPosition() + text->velocity * dt);
        }
        if (look.ScaleTime > 0.0f) {
            text->scaleTimer = std::min(text->scaleTimer + dt, look.ScaleTime);
            // With ScaleStart 0.5, Scale 1 and ScaleTime 0.2, a timer of 0.1 gives 0.75; the timer
            // is capped, so the scale stops exactly at Scale.
            text->scale = look.ScaleStart + (look.Scale - look.ScaleStart) * text->scaleTimer / look.ScaleTime;
        }
        if (look.PopTime > 0.0f)
            text->popTimer = std::min(text->popTimer + dt, look.PopTime);
        const float reach = look.PushApartDistance;
        if (reach > 0.0f) {
            fpVector2 push;
            for (const WorldText* other : texts) {
                if (other == text || other->GetDefinition().PushApartDistance <= 0.0f)
                    continue;
                const fpVector2 d = text->GetPosition() - other->GetPosition();
                const float w = std::sqrt(d.x * d.x + d.y * d.y);
                if (w > reach)
                    continue;
                // Two texts at the same point have no direction, so u is zero and the first goes
                // left by the minimum share. The second then finds it to the left and goes right.
                const fpVector2 u = w > 0.0f ? d * (1.0f / w) : fpVector2();
                // Overlapping texts always move apart sideways.
                const float x = u.x > 0.0f ? std::max(u.x, kPushApartMinShareX) : std::min(u.x, -kPushApartMinShareX);
                const float y = u.y * kPushApartShareY;
                // The push weakens with distance: with a reach of 100, a neighbour 25 away counts
                // 0.75 and one at 100 counts 0.
                push = push + fpVector2(x, y) * (dt * (1.0f - w / reach) * kPushApartSpeed);
            }
            if (push.x != 0.0f || push.y != 0.0f)
                text->SetPosition(text->GetPosition() + push);
        }
        if (text->fade.running) {
            text->fade.timeLeft -= dt;
            if (text->fade.timeLeft <= 0.0f)
                expired.push_back(text);
        }
    }
    // Destroyed only after the loop, because the pointers in texts are still read while other
    // texts look for neighbours.
    if (simulator_ != nullptr) {
        for (WorldText* text : expired)
            simulator_->GetEntitySimulator().DestroyEntity(*text, false);
    }
}

} // namespace qrn
