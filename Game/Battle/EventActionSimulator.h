#pragma once
// Runs the event lists of definitions: what a destroyed object, an objective or an alert sets off.
// Some actions act at once or post their own presentation steps; the others run at once when
// marked "Instant", else wait in an "event" step so they happen in order with the steps before
// them. It also keeps the effects that spawn after a delay.
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Definitions/Base/EventAction.h"

namespace qrn {

class Actor;
class ShapeObject;
class Simulator;
class World;
struct FrameTime;

class EventActionSimulator
{
public:
    struct DelayedEffect
    {
        std::string effectName;
        fpVector2 position;
        float delay = 0.0f; // seconds
    };

    EventActionSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    EventActionSimulator(const EventActionSimulator&) = delete;
    EventActionSimulator& operator=(const EventActionSimulator&) = delete;

    // The list in order.
    void RunActions(const std::vector<EventAction>& actions);
    // The effect of a queued kind, and of "DisableObject" marked "Instant"; the kinds that always
    // act at once do nothing here.
    void RunAction(const EventAction& action);
    // Runs the "event" steps that are first in the queue, then counts down the delayed effects.
    void Update(const FrameTime& frame);

    // The first point shape of that name; null when there is none.
    const ShapeObject* FindMarker(const std::string& name) const;

    std::vector<DelayedEffect> delayedEffects;

private:
    void Run(const EventAction& action);
    // The kinds that act (or post their steps) whatever "Instant" says; false for the others.
    bool RunAtOnce(const EventAction& action);
    void SpawnReinforcements(const EventAction& action);
    void KillAll();
    // The teleport of the named action definition, carried out for the unit at once.
    void TeleportUnit(Actor& unit, const std::string& actionName);
    void UnlockAll();
    void ShowBanner(const std::string& name, const std::string& header, const std::string& text);

    Simulator* simulator_;
    World* world_;
};

} // namespace qrn
