#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "Game/Battle/AI/AIScoring.h"
#include "Game/Battle/Targeting.h"
#include "Game/World/AIOrder.h"
#include "tests/Game/Battle/AI/AIBattleSupport.h"

namespace qrn {
namespace ai_scoring_test {

// One enemy on a solid floor with a cover object on its right, a crew unit two tiles to its left
// and one four tiles to its right.
class AIScoringTest : public test::AIBattle
{
protected:
    AIScoringTest()
    {
        AddSolidMap({"..........", "..........", "##########"});
        AddSolidCover(5, 1);
        enemy = &AddEnemy(4, 1);
        left = &AddCrew(2, 1);
        right = &AddCrew(8, 1);
    }

    GameObject& AddSolidCover(int x, int y)
    {
        auto definition = std::make_shared<GameObjectDefinition>();
        definition->SpecialType = SmartObjectType::Cover;
        definition->CollisionType = CollisionType::CoverHard;
        definition->CollisionBox = {-50.0f, -50.0f, 100.0f, 50.0f};
        auto made = std::make_unique<GameObject>(0, definition);
        made->SetPosition(
            {(static_cast<float>(x) + 0.5f) * kTileWidthUnits, static_cast<float>(y + 1) * kTileHeightUnits});
        made->pivot = {0.5f, 1.0f};
        made->hitPoints = 5;
        made->id = world.TakeEntityId();
        GameObject& object = *made.release();
        world.registry.Register(object);
        simulator.GetPhysicsSimulator().CreateBody(object);
        return object;
    }

    // The enemy's context with only the given crew as candidates.
    ActionContext Facing(std::initializer_list<Actor*> crew)
    {
        candidates.clear();
        for (Actor* unit : crew)
            candidates.insert(static_cast<std::int32_t>(unit->id.value));
        ActionContext context = ContextOf(*enemy);
        context.targets = &candidates;
        return context;
    }

    static std::vector<const AIWeight*> Weights(const AIOrder& order)
    {
        std::vector<const AIWeight*> weights;
        for (const AIScoreTerm& term : order.terms)
            weights.push_back(term.weight);
        return weights;
    }

    Actor* enemy = nullptr;
    Actor* left = nullptr;
    Actor* right = nullptr;
    std::unordered_set<std::int32_t> candidates;
};

// Cover on the right side of the tile faces enemies on the right; one enemy on the other side
// makes it partial. With nobody to face, any cover counts as full; a tile without cover has none.
TEST_F(AIScoringTest, CoverQualityFollowsWhereTheEnemiesStand)
{
    struct Case
    {
        const char* name;
        std::vector<Actor*> crew;
        int tileX;
        CoverQuality expected;
    };
    const std::vector<Case> cases{
        {"all enemies on the covered side", {right}, 4, CoverQuality::Full},
        {"an enemy on the open side", {left}, 4, CoverQuality::Partial},
        {"enemies on both sides", {left, right}, 4, CoverQuality::Partial},
        {"nobody to face", {}, 4, CoverQuality::Full},
        {"no cover on the tile", {right}, 3, CoverQuality::None},
    };
    for (const Case& c : cases) {
        candidates.clear();
        for (Actor* unit : c.crew)
            candidates.insert(static_cast<std::int32_t>(unit->id.value));
        ActionContext context = ActionContext::AtTile(ContextOf(*enemy), {c.tileX, 1});
        context.targets = &candidates;
        EXPECT_EQ(GetTargeting().EvaluateCover(context), c.expected) << c.name;
    }
}

// The crew on the open side has a clear shot (exposed); the one behind the cover does not. Good
// cover scores its own weight, partial cover the bad one, and good cover falls back on the bad
// weight when no good one is set.
TEST_F(AIScoringTest, CoverTermsScoreExposureAndCoverQuality)
{
    ai->ExposedWeight.Constant = -10.0f;
    ai->BadCoverWeight.Constant = 2.0f;
    struct Case
    {
        const char* name;
        Actor* crew;
        bool goodSet;
        std::vector<const AIWeight*> weights;
        float score;
    };
    const std::vector<Case> cases{
        {"covered from the only enemy", right, true, {&ai->GoodCoverWeight}, 5.0f},
        {"exposed to the only enemy", left, true, {&ai->ExposedWeight, &ai->BadCoverWeight}, -8.0f},
        {"covered, no good weight", right, false, {&ai->BadCoverWeight}, 2.0f},
    };
    for (const Case& c : cases) {
        ai->GoodCoverWeight.Constant = c.goodSet ? 5.0f : 0.0f;
        AIOrder order = AIOrder::Idle();
        AIScoring::AddCoverTerms(nullptr, Facing({c.crew}), order);
        EXPECT_EQ(Weights(order), c.weights) << c.name;
        EXPECT_FLOAT_EQ(order.score, c.score) << c.name;
    }
    // A given exposure term replaces the unit's own.
    AIWeight approachExposed{"ApproachExposedWeight", -3.0f, 0.0f};
    AIOrder order = AIOrder::Idle();
    AIScoring::AddCoverTerms(&approachExposed, Facing({left}), order);
    ASSERT_FALSE(order.terms.empty());
    EXPECT_EQ(order.terms.front().weight, &approachExposed);
}

// Steps are counted along the walking path: the nearest crew is two steps away either way.
TEST_F(AIScoringTest, EnemyDistanceTermsMeasureWalkingSteps)
{
    ai->OptimalEnemyDistanceTooCloseWeight = {"TooClose", 0.0f, 1.0f};
    ai->OptimalEnemyDistanceTooFarWeight = {"TooFar", 0.0f, -1.0f};
    struct Case
    {
        std::int32_t optimal;
        const AIWeight* weight;
        float x;
    };
    const std::vector<Case> cases{
        {4, &ai->OptimalEnemyDistanceTooCloseWeight, 2.0f},
        {0, &ai->OptimalEnemyDistanceTooFarWeight, 2.0f},
        {2, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        ai->OptimalEnemyDistance = c.optimal;
        AIOrder order = AIOrder::Idle();
        AIScoring::AddEnemyDistanceTerms(ContextOf(*enemy), order);
        if (c.weight == nullptr) {
            EXPECT_TRUE(order.terms.empty()) << c.optimal;
            continue;
        }
        ASSERT_EQ(order.terms.size(), 1u) << c.optimal;
        EXPECT_EQ(order.terms[0].weight, c.weight) << c.optimal;
        EXPECT_EQ(order.terms[0].value, c.x) << c.optimal;
    }
    EXPECT_EQ(Targeting::GetPathSteps(ContextOf(*enemy), left->GetTilePosition()), 2);
    EXPECT_EQ(Targeting::GetPathSteps(ContextOf(*enemy), enemy->GetTilePosition()), 0);
}

TEST_F(AIScoringTest, CamperPenaltyCountsTheTurnsEndedOnTheTile)
{
    ai->CamperPenaltyWeight = {"Camper", 0.0f, -1.5f};
    enemy->lastPositions = {{4, 1}, {3, 1}, {4, 1}};
    AIOrder order = AIOrder::Idle();
    AIScoring::AddCamperPenaltyTerm(ContextOf(*enemy), order);
    ASSERT_EQ(order.terms.size(), 1u);
    EXPECT_EQ(order.terms[0].value, 2.0f);
    EXPECT_FLOAT_EQ(order.score, -3.0f);

    AIOrder elsewhere = AIOrder::Idle();
    AIScoring::AddCamperPenaltyTerm(ActionContext::AtTile(ContextOf(*enemy), {6, 1}), elsewhere);
    EXPECT_TRUE(elsewhere.terms.empty());
}

// Melee range: a crew unit one column off the judged tile.
TEST_F(AIScoringTest, MeleeRangeNeedsAnAdjacentEnemy)
{
    ai->MeleeRangeWeight.Constant = 4.0f;
    struct Case
    {
        int tileX;
        bool applied;
    };
    for (const Case c : {Case{4, false}, Case{3, true}, Case{7, true}, Case{6, false}}) {
        AIOrder order = AIOrder::Idle();
        AIScoring::AddMeleeRangeTerm(ActionContext::AtTile(ContextOf(*enemy), {c.tileX, 1}), order);
        EXPECT_EQ(order.terms.size(), c.applied ? 1u : 0u) << c.tileX;
    }
}

// Unset weights add nothing at all.
TEST_F(AIScoringTest, UnsetWeightsAddNoTerms)
{
    AIOrder order = AIOrder::Idle();
    const ActionContext context = ContextOf(*enemy);
    enemy->lastPositions = {{4, 1}};
    AIScoring::AddCoverTerms(nullptr, context, order);
    AIScoring::AddEnemyDistanceTerms(context, order);
    AIScoring::AddMeleeRangeTerm(context, order);
    AIScoring::AddCamperPenaltyTerm(context, order);
    EXPECT_TRUE(order.terms.empty());
    EXPECT_EQ(order.score, 0.0f);
}

// A tile moved to keeps the unit's size and counts as moved unless it is the unit's own.
TEST_F(AIScoringTest, ContextAtATileMovesPositionAndBounds)
{
    const ActionContext own = ContextOf(*enemy);
    const ActionContext moved = ActionContext::AtTile(own, {7, 0});
    EXPECT_TRUE(moved.moved);
    EXPECT_EQ(moved.tile, iVector2(7, 0));
    EXPECT_FLOAT_EQ(moved.position.x, 7.5f * kTileWidthUnits);
    EXPECT_FLOAT_EQ(moved.position.y, 1.0f * kTileHeightUnits);
    EXPECT_FLOAT_EQ(moved.bounds.x, moved.position.x + enemy->boundsOffset.x);
    EXPECT_FLOAT_EQ(moved.bounds.width, enemy->boundsSize.x);
    EXPECT_FALSE(ActionContext::AtTile(own, own.tile).moved);
}

} // namespace ai_scoring_test
} // namespace qrn
