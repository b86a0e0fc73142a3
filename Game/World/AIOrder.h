#pragma once
// The order an AI unit carries out, as its planner chose it.
#include <cstdint>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/World/Entity.h"

namespace qrn {

struct AIWeight;

#define QRN_AI_ORDER_KIND_WORDS(X)                                                                                     \
    X(Idle, 0, "idle")                                                                                                 \
    X(Move, 1, "move")                                                                                                 \
    X(Approach, 2, "approach")                                                                                         \
    X(Flee, 3, "flee")                                                                                                 \
    X(Fire, 4, "fire")                                                                                                 \
    X(Melee, 5, "melee")                                                                                               \
    X(Ability, 6, "ability")
QRN_VOCABULARY(AIOrderKind, int32_t, QRN_AI_ORDER_KIND_WORDS)

// One weight applied to an order: the weight and the value it was applied with.
struct AIScoreTerm
{
    const AIWeight* weight = nullptr;
    float value = 0.0f;
};

struct AIOrder
{
    // The order kind's display name ("Idle" ... "Ability"); empty for a kind outside the list.
    static std::string_view GetKindName(const AIOrder& order);

    // The candidates the order calculators make; each is active.
    static AIOrder Idle();
    static AIOrder Approach(const iVector2& tile);
    static AIOrder Flee(const iVector2& tile);
    static AIOrder Fire(const iVector2& tile, float angle, Entity::ID target);
    static AIOrder Melee(const iVector2& tile, Entity::ID target);

    // Adds Constant + Linear x value to the score and records the term; the weight must outlive
    // the order (it lives in the AI definition).
    void ApplyWeight(const AIWeight& weight, float value = 0.0f);

    AIOrderKind kind = AIOrderKind::Idle;
    // Still to be carried out.
    bool active = false;
    iVector2 targetTile;
    Entity::ID targetId;
    // The world angle a fire order aims at.
    float aimAngle = 0.0f;
    // Into the AI definition's "Abilities" list; -1 for an order that is no ability.
    std::int32_t abilityIndex = -1;
    float score = 0.0f;
    float weight = 1.0f;
    std::vector<AIScoreTerm> terms;
};

} // namespace qrn
