#pragma once
// The order an AI unit carries out, as its planner chose it.
#include <cstdint>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/World/Entity.h"

namespace qrn {

#define QRN_AI_ORDER_KIND_WORDS(X)                                                                                     \
    X(Idle, 0, "idle")                                                                                                 \
    X(Move, 1, "move")                                                                                                 \
    X(Approach, 2, "approach")                                                                                         \
    X(Flee, 3, "flee")                                                                                                 \
    X(Fire, 4, "fire")                                                                                                 \
    X(Melee, 5, "melee")                                                                                               \
    X(Ability, 6, "ability")
QRN_VOCABULARY(AIOrderKind, int32_t, QRN_AI_ORDER_KIND_WORDS)

struct AIOrder
{
    AIOrderKind kind = AIOrderKind::Idle;
    // Still to be carried out.
    bool active = false;
    iVector2 targetTile;
    Entity::ID targetId;
    // Into the AI definition's "Abilities" list.
    std::int32_t abilityIndex = 0;
};

} // namespace qrn
