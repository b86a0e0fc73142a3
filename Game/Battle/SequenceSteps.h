#pragma once
// The eight step kinds that carry no camera move: "wait", "turn", "evac", "projectile", "board",
// "alarm", "event" and "hurt".
#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Battle/EventEntry.h"
#include "Game/Battle/Sequence.h"
#include "Game/World/Entity.h"

namespace qrn {

// Data never spells these; the words name them in messages only.
#define QRN_TURN_EVENT_WORDS(X)                                                                                        \
    X(TurnStart, 0, "turn start")                                                                                      \
    X(NextRound, 1, "next round")                                                                                      \
    X(NextFaction, 2, "next faction")                                                                                  \
    X(NextActor, 3, "next actor")
QRN_VOCABULARY(TurnEvent, std::int32_t, QRN_TURN_EVENT_WORDS)

// The phases of an evacuation, run by its simulator.
#define QRN_EVAC_STATE_WORDS(X)                                                                                        \
    X(State0, 0, nullptr)                                                                                              \
    X(State1, 1, nullptr)                                                                                              \
    X(State2, 2, nullptr)                                                                                              \
    X(State3, 3, nullptr)                                                                                              \
    X(State4, 4, nullptr)                                                                                              \
    X(State5, 5, nullptr)                                                                                              \
    X(State6, 6, nullptr)                                                                                              \
    X(State7, 7, nullptr)                                                                                              \
    X(State8, 8, nullptr)
QRN_VOCABULARY(EvacState, std::int32_t, QRN_EVAC_STATE_WORDS)

class SequenceWait : public Sequence
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    float timeLeft = 0.0f;
    // The unit whose busy flag the end of the wait clears.
    Entity::ID unit;
};

class SequenceTurn : public Sequence
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    TurnEvent event = TurnEvent::TurnStart;
    Entity::ID actorId;
    std::int32_t delta = 0;
};

class SequenceEvac : public Sequence
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    EvacState state = EvacState::State0;
    fpVector2 focus;
    float timer = 0.0f;
    float elapsed = 0.0f;
    float moveTime = 0.0f;
    fpVector2 moveFrom;
    fpVector2 moveTo;
    std::string name;
    Entity::ID unit;
    bool automatic = false;
};

class SequenceProjectile : public Sequence
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    Entity::ID shooter;
    Entity::ID projectile;
    Entity::ID target;
    fpRect focusBox;
    fpRect pathBox;
    fpRect viewBox;
    std::int32_t priority = 0;
    float lingerTime = 0.0f;
    // The time-slow kind for the camera to start; 0 none.
    std::int32_t timeSlow = 0;
    // A hit of the shot has asked the camera for focus: the camera stops following the flight.
    bool impact = false;
    bool focusSet = false;
    // The camera holds its focus on the target area.
    bool locked = false;
};

class SequenceBoard : public Sequence
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;
};

class SequenceAlarm : public Sequence
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    bool started = false;
    float timeLeft = 0.0f;
};

class SequenceEvent : public Sequence
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    EventEntry entry;
};

class SequenceHurt : public Sequence
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    fpRect focusBox;
    fpRect viewBox;
    std::int32_t priority = 0;
    float timeLeft = 0.0f;
};

} // namespace qrn
