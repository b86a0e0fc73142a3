#pragma once
// Fire, melee, destroy-cover and ability orders from each of a list of tiles, one tile per step.
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Battle/AI/OrderCalculator.h"
#include "Game/World/Entity.h"

namespace qrn {

struct ActionContext;

#define QRN_ATTACK_CALCULATOR_STATE_WORDS(X)                                                                           \
    X(Setup, 0, "setup")                                                                                               \
    X(NextTile, 1, "nextTile")                                                                                         \
    X(Abilities, 2, "abilities")                                                                                       \
    X(AttackAndMelee, 3, "attackAndMelee")                                                                             \
    X(End, 4, "end")
QRN_VOCABULARY(AttackCalculatorState, int32_t, QRN_ATTACK_CALCULATOR_STATE_WORDS)

class AttackOrdersCalculator final : public OrderCalculator
{
public:
    explicit AttackOrdersCalculator(std::vector<iVector2> tiles);

    bool Evaluate(Actor& unit, std::vector<AIOrder>& orders, std::int32_t& budget) override;

    const std::vector<iVector2>& GetTiles() const { return tiles_; }
    AttackCalculatorState GetState() const { return state_; }

private:
    // The Fire order from the tile, when the unit can shoot something from there; false otherwise,
    // and then melee is considered.
    bool AddFireOrder(Actor& unit, const ActionContext& context, bool moved, std::vector<AIOrder>& orders,
                      std::int32_t& budget);
    // Melee orders against the adjacent known enemies and the cover shielding one; false when the
    // unit cannot melee there.
    bool AddMeleeOrders(Actor& unit, const ActionContext& context, bool moved, std::vector<AIOrder>& orders,
                        std::int32_t& budget);
    // The aim angle with the unit's and the difficulty's randomness, kept exact when the muzzle is
    // blocked on every try.
    float RandomiseAim(Actor& unit, const ActionContext& context, float angle) const;

    std::vector<iVector2> tiles_;
    // Index of the next tile to take.
    std::size_t next_ = 0;
    iVector2 tile_;
    std::int32_t ability_ = 0;
    std::size_t startOrders_ = 0;
    bool walk_ = false;
    AttackCalculatorState state_ = AttackCalculatorState::Setup;
    std::vector<Entity::ID> adjacent_;
    std::vector<Actor*> actors_;
};

} // namespace qrn
