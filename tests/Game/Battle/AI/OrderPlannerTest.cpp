/*
 * Checks the planner's queue, budget and choice with scripted calculators, then the weight
 * arithmetic on its own. The fixture installs its generator as the global one and defines the AI
 * settings the unit refers to. Queue hands the planner a builder, and Plan or ChooseAIOrder then
 * works through the calculators over one or more calls while each run is written to a shared log.
 * A built queue, its orders and the choice stay until a reset or an applied order, so tests that
 * plan repeatedly reset in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Battle/AI/OrderCalculator.h"
#include "Game/Battle/AI/OrderChoice.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace order_planner_test {

// A calculator that takes `steps` units of budget, one at a time, then hands over; it appends one
// order per score given and writes its name to the shared log each time it runs.
class StepCalculator : public OrderCalculator
{
public:
    // With 0 steps it hands over on its first run without spending budget; with no scores it
    // completes without adding an order.
    StepCalculator(std::string name, std::shared_ptr<std::vector<std::string>> log, std::int32_t steps,
                   std::vector<float> scores = {}, bool skips = false)
        : name_(std::move(name)), log_(std::move(log)), steps_(steps), scores_(std::move(scores)), skips_(skips)
    {}

    bool Evaluate(Actor& /*unit*/, std::vector<AIOrder>& orders, std::int32_t& budget) override
    {
        // Logged on entry, so a calculator that pauses appears once per run, not once in all.
        log_->push_back(name_);
        // The progress counter belongs to the base class and survives between runs, so a paused
        // calculator resumes where it stopped.
        while (budget >= 1 && step < steps_) {
            --budget;
            ++step;
        }
        // Out of budget with work left: false asks to be run again. With 3 steps and a budget of
        // 2, the first run stops here and the second needs only one unit.
        if (step < steps_)
            return false;
        // Comes before the orders are appended, so a skipping calculator adds none even when it
        // was given scores.
        if (skips_)
            return Skip();
        for (const float score : scores_) {
            // The column is the score cut toward zero, so 2.5 gives 2. The score itself is set
            // directly, without any weight term.
            AIOrder order = AIOrder::Approach({static_cast<std::int32_t>(score), 0});
            order.score = score;
            orders.push_back(order);
        }
        return Complete();
    }

private:
    std::string name_;
    std::shared_ptr<std::vector<std::string>> log_;
    std::int32_t steps_;
    std::vector<float> scores_;
    bool skips_;
};

class OrderPlannerTest : public ::testing::Test
{
protected:
    OrderPlannerTest()
    {
        // The global pointer refers to a member, so a test can reseed by assigning to `random`.
        // The destructor has to withdraw the pointer before that member is gone.
        SetGlobalRandom(&random);
        AIDefinition& ai = test::Define<AIDefinition>("ai_planner");
        ai.OrderVariance = 1.0f;
        // Kept so that tests can change the variance later; it points into the definition table,
        // which the destructor clears.
        ai_ = &ai;
        auto definition = std::make_shared<ActorDefinition>();
        definition->AI = mapped_const_string_ref::Intern("ai_planner");
        unit = std::make_unique<Actor>(definition);
    }
    ~OrderPlannerTest() override
    {
        SetGlobalRandom(nullptr);
        test::ClearTable<AIDefinition>();
    }

    std::shared_ptr<StepCalculator> Make(const std::string& name, std::int32_t steps, std::vector<float> scores = {},
                                         bool skips = false)
    {
        return std::make_shared<StepCalculator>(name, log, steps, std::move(scores), skips);
    }

    // The queue the test builds replaces the unit's own.
    void Queue(std::vector<std::shared_ptr<OrderCalculator>> calculators)
    {
        // The lambda copies the pointers, not the calculators. A queue built twice from it would
        // hold objects whose steps are already spent, so each plan needs newly made ones.
        planner.queueBuilder = [calculators](Actor&, OrderPlanner& p) {
            // Each goes behind the front, so queue them back to front after the first.
            if (calculators.empty())
                return;
            p.QueueBehindFront(calculators.front());
            // For a, b, c: a becomes the front, c goes behind it, then b goes between them, giving
            // a, b, c. The loop stops before the first element, which is already queued.
            for (auto it = calculators.rbegin(); it + 1 != calculators.rend(); ++it)
                p.QueueBehindFront(*it);
        };
    }

    // Planning calls until the planner answers, at most `limit`.
    std::int32_t PlanToEnd(std::int32_t limit = 20)
    {
        for (std::int32_t call = 1; call <= limit; ++call)
            if (planner.Plan(*unit))
                return call;
        return -1;
    }

    // The order of these members matters: the world is built from the session and the planner from
    // the world.
    Random random{7u, 11u};
    GameSession session;
    World world{&session};
    // No simulator is passed, as the scripted calculators do not use one.
    OrderPlanner planner{nullptr, world};
    std::unique_ptr<Actor> unit;
    AIDefinition* ai_ = nullptr;
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
};

TEST_F(OrderPlannerTest, PlanSpendsTwoUnitsACallAndSortsTheOrdersBestFirst)
{
    // 5 steps of work: 2 + 2 + 1 over three calls.
    Queue({Make("a", 3, {1.0f, 4.0f}), Make("b", 2, {2.5f, -1.0f})});
    EXPECT_FALSE(planner.Plan(*unit));
    EXPECT_FALSE(planner.Plan(*unit));
    EXPECT_TRUE(planner.Plan(*unit));
    // The first call gives both units to a; the second finishes a with one unit and starts b with
    // the other; the third finishes b. Each therefore ran twice.
    EXPECT_EQ(*log, (std::vector<std::string>{"a", "a", "b", "b"}));
    std::vector<float> scores;
    for (const AIOrder& order : planner.GetOrders())
        scores.push_back(order.score);
    EXPECT_EQ(scores, (std::vector<float>{4.0f, 2.5f, 1.0f, -1.0f}));
    EXPECT_TRUE(planner.GetQueue().empty());
    // An empty queue means finished, not unbuilt: the flag stays set until the planner is reset.
    EXPECT_TRUE(planner.IsBuilt());
}

TEST_F(OrderPlannerTest, FollowUpsRunRightBehindTheCalculatorThatHandsOver)
{
    struct Case
    {
        const char* name;
        bool skips;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a skip queues the skip follow-up before the rest", true, {"first", "onSkip", "last"}},
        {"a completion queues the completion follow-up", false, {"first", "onComplete", "last"}},
    };
    for (const Case& c : cases) {
        log->clear();
        planner.Reset();
        auto first = Make("first", 1, {1.0f}, c.skips);
        // Both follow-ups are set in either case, so the log also shows that the other one stays
        // out. "last" is queued from the start, which proves that the follow-up goes ahead of it.
        first->SetSkipFollowUp(Make("onSkip", 0));
        first->SetCompleteFollowUp(Make("onComplete", 0));
        Queue({first, Make("last", 0)});
        EXPECT_GT(PlanToEnd(), 0) << c.name;
        EXPECT_EQ(*log, c.expected) << c.name;
        EXPECT_EQ(first->GetHandOver(), c.skips ? CalculatorHandOver::Skipped : CalculatorHandOver::Completed)
            << c.name;
        EXPECT_EQ(planner.GetOrders().size(), c.skips ? 0u : 1u) << c.name;
    }
}

TEST_F(OrderPlannerTest, AGuardedCalculatorIsDroppedUnrunOnlyWhenItsGuardCompleted)
{
    for (const bool guardSkips : {false, true}) {
        log->clear();
        planner.Reset();
        auto guard = Make("guard", 1, {1.0f}, guardSkips);
        auto guarded = Make("guarded", 1, {2.0f});
        // Only the guard's way of handing over differs between the two passes. A dropped
        // calculator is not evaluated at all, so it leaves no log entry.
        guarded->GuardWith(*guard);
        Queue({guard, guarded});
        EXPECT_GT(PlanToEnd(), 0);
        const std::vector<std::string> expected =
            guardSkips ? std::vector<std::string>{"guard", "guarded"} : std::vector<std::string>{"guard"};
        EXPECT_EQ(*log, expected) << "guard skips: " << guardSkips;
    }
}

TEST_F(OrderPlannerTest, ChooseAIOrderAnswersNothingUntilPlanningIsDone)
{
    // At two units a call the 5 steps stand at 2, 4 and 5, so the third call is the first that can
    // choose.
    Queue({Make("slow", 5, {3.0f})});
    for (int call = 0; call < 2; ++call) {
        ChooseAIOrder(*unit, planner);
        EXPECT_FALSE(planner.HasChosenOrder()) << call;
    }
    ChooseAIOrder(*unit, planner);
    ASSERT_TRUE(planner.HasChosenOrder());
    EXPECT_EQ(planner.GetChosen(), 0);
    EXPECT_EQ(planner.GetUnit(), unit->id);
    EXPECT_EQ(planner.GetCalls(), 3);

    // The order must reach the unit before the reset, which empties the list that the chosen index
    // refers to.
    ASSERT_TRUE(planner.ApplyChosenOrder(*unit));
    EXPECT_EQ(unit->aiOrder.kind, AIOrderKind::Approach);
    EXPECT_FLOAT_EQ(unit->aiOrder.score, 3.0f);
    // Applying resets the planner for the next decision.
    EXPECT_FALSE(planner.HasChosenOrder());
    EXPECT_TRUE(planner.GetOrders().empty());
    EXPECT_FALSE(planner.IsBuilt());
    EXPECT_FALSE(planner.ApplyChosenOrder(*unit));
}

TEST_F(OrderPlannerTest, ZeroVarianceAlwaysChoosesTheBestOrder)
{
    ai_->OrderVariance = 0.0f;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        random = Random(seed, seed * 31u + 5u);
        planner.Reset();
        // The best score is not passed first, so index 0 also depends on the sorting. Floats near
        // 5 lie about 4.8e-7 apart, so 5 - 1e-6 is still a distinct, lower score and must not be
        // drawn.
        Queue({Make("orders", 1, {1.0f, 5.0f, 4.9f, 5.0f - 1e-6f})});
        ChooseAIOrder(*unit, planner);
        ASSERT_TRUE(planner.HasChosenOrder()) << seed;
        EXPECT_EQ(planner.GetChosen(), 0) << seed;
        EXPECT_FLOAT_EQ(planner.GetOrders()[0].score, 5.0f) << seed;
    }
}

TEST_F(OrderPlannerTest, NearBestOrdersAreDrawnAndFarOnesAlmostNever)
{
    // Two equal best orders weigh 1 each; one 6 points below weighs exp(-18).
    std::int32_t picks[3] = {0, 0, 0};
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        random = Random(seed * 7919u, seed + 3u);
        planner.Reset();
        // Sorted, the scores are 8, 8, 2, so index 2 is the far order although it was added first.
        Queue({Make("orders", 1, {2.0f, 8.0f, 8.0f})});
        ChooseAIOrder(*unit, planner);
        ASSERT_TRUE(planner.HasChosenOrder());
        ++picks[planner.GetChosen()];
    }
    // Each of the equal orders can expect about 100 of the 200 picks; 40 leaves wide room for
    // chance.
    EXPECT_GT(picks[0], 40);
    EXPECT_GT(picks[1], 40);
    EXPECT_EQ(picks[2], 0);
}

TEST_F(OrderPlannerTest, ApplyingWithoutOrdersOrChoiceFails)
{
    EXPECT_FALSE(planner.ApplyChosenOrder(*unit));
    // A plan without a single order still ends in a choice, which cannot be applied.
    Queue({Make("nothing", 1)});
    ChooseAIOrder(*unit, planner);
    EXPECT_TRUE(planner.HasChosenOrder());
    EXPECT_FALSE(planner.ApplyChosenOrder(*unit));
    planner.Reset();
    Queue({Make("orders", 1, {1.0f})});
    // Plan alone only fills and sorts the list; the draw belongs to ChooseAIOrder.
    EXPECT_TRUE(planner.Plan(*unit));
    // Planned but not drawn.
    EXPECT_FALSE(planner.ApplyChosenOrder(*unit));
    // The list holds one order, so index 3 is out of range and must be refused even though a
    // choice is set.
    planner.SetChosen(3);
    EXPECT_FALSE(planner.ApplyChosenOrder(*unit));
}

TEST_F(OrderPlannerTest, ACalculatorThatPausesWithoutSpendingDoesNotHangAPlanningCall)
{
    class Stuck : public OrderCalculator
    {
    public:
        // Reports unfinished work and leaves the budget untouched, so a loop that waits for the
        // budget to run out would never end.
        bool Evaluate(Actor&, std::vector<AIOrder>&, std::int32_t&) override { return false; }
    };
    planner.queueBuilder = [](Actor&, OrderPlanner& p) { p.QueueBehindFront(std::make_shared<Stuck>()); };
#ifdef NDEBUG
    // With assertions compiled out, the call has to give up by itself and report that planning is
    // not done.
    EXPECT_FALSE(planner.Plan(*unit));
#else
    // With assertions on, the same case ends the process; the death test runs it in a child
    // process and matches the message.
    EXPECT_DEATH(planner.Plan(*unit), "without spending");
#endif
}

TEST(OrderWeightsTest, GaussianWeightsFollowTheDistanceBelowTheBest)
{
    struct Case
    {
        float x;
        float sigma;
        float base;
        double expected;
    };
    // The expected weight is base * exp(-x * x / (2 * sigma * sigma)): x = 1 and sigma = 2 give
    // exp(-1 / 8). A sigma of 0 must give 0, even at x = 0, where the formula would divide 0 by 0
    // and yield NaN.
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f, 1.0},
        {1.0f, 1.0f, 1.0f, std::exp(-0.5)},
        {2.0f, 1.0f, 1.0f, std::exp(-2.0)},
        {1.0f, 2.0f, 1.0f, std::exp(-0.125)},
        {1.0f, 1.0f, 3.0f, 3.0 * std::exp(-0.5)},
        {2.0f, 0.0f, 1.0f, 0.0},
        {0.0f, 0.0f, 1.0f, 0.0},
    };
    std::vector<WeightedOrder> entries;
    double sum = 0.0;
    for (const Case& c : cases) {
        entries.push_back({nullptr, static_cast<std::int32_t>(entries.size()), c.base, c.x, c.sigma});
        sum += c.expected;
    }
    const float total = GaussianOrderWeights(entries, 0.0f);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_FALSE(std::isnan(entries[i].weight)) << i;
        EXPECT_NEAR(entries[i].weight, cases[i].expected, 1e-6) << i;
    }
    EXPECT_NEAR(total, sum, 1e-5);
}

TEST(OrderWeightsTest, PickWeightedDrawsOnceAndAnswersNoneWithoutWeight)
{
    Random random(3u, 4u);
    Random before = random;
    std::vector<WeightedOrder> none;
    EXPECT_FALSE(PickWeighted(random, none).has_value());
    // Even an empty list costs one draw, so the copy is advanced once to match.
    before.NextUInt();
    EXPECT_EQ(random, before);

    // The entries have a base of 1 but a sigma of 0, so both weigh nothing and a list that is not
    // empty still gives no pick.
    std::vector<WeightedOrder> zero = {{nullptr, 0, 1.0f, 1.0f, 0.0f}, {nullptr, 1, 1.0f, 0.0f, 0.0f}};
    EXPECT_FALSE(PickWeighted(random, zero).has_value());

    // A lone entry with weight is always reached.
    std::vector<WeightedOrder> one = {{nullptr, 0, 1.0f, 0.5f, 1.0f}};
    // The entry weighs exp(-0.125), about 0.88. The draw has to be scaled to that total, or some
    // of the 50 could land beyond it.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(PickWeighted(random, one), std::optional<std::int32_t>(0));
}

// Each term is summed in double and rounded once: 2^-24 + 1 + 2^-24 is the float 1 + 2^-23, which
// two float roundings would bring down to 1.
TEST(OrderWeightsTest, ApplyWeightSumsEachTermInDoubleAndRecordsIt)
{
    // Half the gap between 1 and the next float, so adding it to 1 in float is a tie that rounds
    // back to 1.
    const float tiny = std::ldexp(1.0f, -24);
    struct Case
    {
        float start;
        float constant;
        float linear;
        float value;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 10.0f, -0.5f, 3.0f, 8.5f},
        {2.0f, 0.0f, 0.0f, 7.0f, 2.0f},
        {tiny, 1.0f, 1.0f, tiny, 1.0f + std::ldexp(1.0f, -23)},
    };
    for (const Case& c : cases) {
        AIWeight weight;
        weight.Constant = c.constant;
        weight.Linear = c.linear;
        AIOrder order = AIOrder::Idle();
        order.score = c.start;
        order.ApplyWeight(weight, c.value);
        // Compared exactly on purpose: EXPECT_FLOAT_EQ allows 4 units in the last place and would
        // accept 1 for 1 + 2^-23, which is one unit away.
        EXPECT_EQ(order.score, c.expected) << c.constant << " " << c.linear << " " << c.value;
        ASSERT_EQ(order.terms.size(), 1u);
        // The term keeps the weight's address, not a copy, so the weight has to outlive the
        // order's use of it. A weight of all zeros is recorded as well, as the second case shows.
        EXPECT_EQ(order.terms[0].weight, &weight);
        EXPECT_EQ(order.terms[0].value, c.value);
    }
}

} // namespace order_planner_test
} // namespace qrn
