/*
 * Runs the melee action from target selection through its punches against a scripted port that
 * records damage, effects, sounds and animation inputs. Most tests place units on tiles, list the
 * candidates' ids in the attacker's meleeTargets and call Strike, which selects, confirms a target
 * and performs until done. The targeting tests stop earlier and work with the world's tactics
 * cursor instead. Units are registered in the world so that ids can be resolved to them, and the
 * port records hits without hurting anyone, so a target falls only when a test marks it destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Actions/ActionMelee.h"
#include "Game/Actions/MeleeActionPort.h"
#include "Game/Definitions/Base/DamageInfo.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/MaterialDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {

namespace melee_test {

using test::ClearTable;
using test::Define;

// Tiles are 120 wide and 60 high, so tile {3, 0} has its centre at (420, 30). This has to agree
// with the world's own grid, since tests compare cursor tiles with the tiles units were placed on.
fpVector2 TileCentre(const iVector2& tile)
{
    return {tile.x * 120.0f + 60.0f, tile.y * 60.0f + 30.0f};
}

// A scripted battle: "punch" plays the punch for a number of frames (or forever for a character
// that ignores "done"), damage and effects are recorded.
class ScriptedMeleePort : public MeleeActionPort
{
public:
    // One call of ApplyDamage, reduced to ids and plain values so that it can be compared after
    // the action is over.
    struct Damage
    {
        std::uint32_t target = 0;
        std::uint32_t source = 0;
        std::int32_t amount = 0;
        fpVector2 position;
    };

    // Only records and reports success. The target keeps its state, so repeated punches find it
    // standing.
    bool ApplyDamage(const MeleeHit& hit, Entity::ID target, const DamageInfo& damage) override
    {
        damages.push_back({target.value, hit.sourceId.value, damage.Amount, hit.position});
        return true;
    }
    // Gives the same answer for whatever bone is asked; an empty bonePosition plays a character
    // without that bone.
    std::optional<fpVector2> GetBoneWorldPosition(const Actor&, const std::string& bone) override
    {
        bones.push_back(bone);
        return bonePosition;
    }
    // "punch" starts the countdown anew, so each punch of a series gets its full length. "done"
    // cuts it to 0 unless the character ignores it.
    void SetAnimationInput(Actor&, const std::string& input) override
    {
        inputs.push_back(input);
        if (input == "punch")
            punchFramesLeft = punchFrames;
        else if (input == "done" && !ignoresDone)
            punchFramesLeft = 0;
    }
    // A unit without a character has no animation to wait for and counts as finished at once.
    bool IsPunchFinished(const Actor&) const override { return !hasCharacter || punchFramesLeft <= 0; }
    void PlaySoundAt(const fpVector2&, const std::string& cue) override { sounds.push_back(cue); }
    void SpawnEffect(const std::string& name, const fpVector2&, float angle) override
    {
        effects.push_back(name);
        effectAngle = angle;
    }
    void BarkDodged(Actor&) override { barks.push_back("dodged"); }
    void ShowWorldText(GameObject&, const std::string& style, const std::string&) override { texts.push_back(style); }
    void ShowModifierTutorials(Actor&) override { ++tutorials; }

    // One frame of the character.
    void Tick()
    {
        // For a character that ignores "done" the counter also stands still, so its punch stays
        // unfinished for as long as the action waits.
        if (punchFramesLeft > 0 && !ignoresDone)
            --punchFramesLeft;
    }
    std::int32_t Count(const std::string& input) const
    {
        return static_cast<std::int32_t>(std::count(inputs.begin(), inputs.end(), input));
    }

    std::vector<Damage> damages;
    std::vector<std::string> bones;
    std::vector<std::string> inputs;
    std::vector<std::string> sounds;
    std::vector<std::string> effects;
    std::vector<std::string> barks;
    std::vector<std::string> texts;
    std::optional<fpVector2> bonePosition;
    float effectAngle = 0.0f;
    int tutorials = 0;
    // Length given to each punch in frames; 0 makes a punch finished as soon as it starts.
    int punchFrames = 3;
    int punchFramesLeft = 0;
    bool hasCharacter = true;
    bool ignoresDone = false;
};

// The units of a test stay registered until it ends, even those of earlier cases on the same
// tiles. The attacker's meleeTargets is what limits a strike to the units of the current case.
class MeleeTest : public ::testing::Test
{
protected:
    // Coarser than a delay of 0.25 s, which is passed in the third frame.
    static constexpr float kFrame = 0.1f;

    void SetUp() override
    {
        ClearTable<ActionDefinition>();
        ClearTable<MaterialDefinition>();
        definition = &Define<ActionDefinition>("punch");
        definition->Class = mapped_const_string_ref::Intern("Melee");
        session.gameState = GameState::Tactics;
        attackerDefinition = MakeDefinition("brawler");
        attackerDefinition->MeleeDelay = 0.25f;
        attackerDefinition->MeleeSound = mapped_const_string_ref::Intern("punch_hit");
        MeleeDamage(*attackerDefinition).Amount = 5;
        defenderDefinition = MakeDefinition("grunt");
        SetGlobalRandom(&random);
    }
    void TearDown() override
    {
        // The generator belongs to the fixture, so the global pointer must not outlive it.
        SetGlobalRandom(nullptr);
        ClearTable<ActionDefinition>();
        ClearTable<MaterialDefinition>();
    }

    static std::shared_ptr<ActorDefinition> MakeDefinition(const char* name)
    {
        auto made = std::make_shared<ActorDefinition>();
        made->Name = mapped_const_string_ref::Intern(name);
        return made;
    }
    // Returns a reference into the definition, so a change applies to all units made from it,
    // including those already placed.
    static DamageInfo& MeleeDamage(ActorDefinition& actor)
    {
        return actor.Damage[mapped_const_string_ref::Intern("Melee")];
    }
    // The id is assigned before the unit is registered. The returned reference stays valid when
    // more units are added, because growing the list moves the owning pointers and not the units.
    Actor& AddUnit(const std::shared_ptr<ActorDefinition>& unitDefinition, const iVector2& tile)
    {
        auto unit = std::make_unique<Actor>(unitDefinition);
        unit->id = world.TakeEntityId();
        unit->SetPosition(TileCentre(tile));
        // An 80 by 60 box centred on the unit's position, narrower than its tile, so part of the
        // tile lies outside the body.
        unit->boundsOffset = {-40.0f, -30.0f};
        unit->boundsSize = {80.0f, 60.0f};
        unit->actionPoints = 1;
        world.registry.Register(*unit);
        Actor& added = *unit;
        owned.push_back(std::move(unit));
        return added;
    }
    ActionStep MakeStep(Actor& unit)
    {
        ActionStep step;
        step.world = &world;
        step.unit = &unit;
        step.melee = &port;
        return step;
    }
    std::shared_ptr<const ActionDefinition> Shared() const
    {
        // Shares the pointer with an empty owner, so nothing is deleted when the copies go. The
        // definition table keeps the object, and the pointer is good until TearDown clears that
        // table.
        return std::shared_ptr<const ActionDefinition>(std::shared_ptr<const ActionDefinition>(), definition);
    }
    // Selects the melee on the attacker's candidates, confirms the target and performs until done;
    // `onFrame` runs after every perform frame.
    int Strike(ActionMelee& melee, Actor& attacker, Entity::ID target, const std::function<void()>& onFrame = {},
               int maxFrames = 400)
    {
        // Returns the number of perform frames used, counted from 1, or -1 when the action doesn't
        // finish in time; callers therefore check for a value above 0.
        ActionStep selected = MakeStep(attacker);
        melee.OnSelected(selected);
        // Target and confirmation are written directly, bypassing the cursor, and only after
        // OnSelected so that selecting can't overwrite them.
        melee.current = target;
        melee.confirmed = true;
        ActionStep confirm = MakeStep(attacker);
        melee.UpdateSelected(kFrame, confirm);
        EXPECT_TRUE(confirm.done);
        for (int frame = 1; frame <= maxFrames; ++frame) {
            ActionStep step = MakeStep(attacker);
            melee.UpdatePerform(kFrame, step);
            // The character moves after the action, so a punch started in this frame loses its
            // first frame right away. onFrame then sees the result of both, in the last frame too.
            port.Tick();
            if (onFrame)
                onFrame();
            if (step.done)
                return frame;
        }
        return -1;
    }
    std::vector<std::uint32_t> HitTargets() const
    {
        std::vector<std::uint32_t> hit;
        for (const ScriptedMeleePort::Damage& damage : port.damages)
            hit.push_back(damage.target);
        return hit;
    }

    Random random{41, 97};
    GameSession session;
    World world{&session};
    // Owns the units for the whole test; the registry is only given references to them.
    std::vector<std::unique_ptr<Entity>> owned;
    ScriptedMeleePort port;
    ActionDefinition* definition = nullptr;
    std::shared_ptr<ActorDefinition> attackerDefinition;
    std::shared_ptr<ActorDefinition> defenderDefinition;
};

// Crosses a certain and an impossible dodge with and without return damage, which shows that the
// two rules don't depend on each other.
TEST_F(MeleeTest, DodgeOneAvoidsEveryHitDodgeZeroNoneAndReturnDamageHurtsEitherWay)
{
    struct Case
    {
        float dodge;
        std::int32_t returnDamage;
        bool dodged;
    };
    const std::vector<Case> cases{{1.0f, 0, true}, {0.0f, 0, false}, {1.0f, 3, true}, {0.0f, 3, false}};
    for (const Case& c : cases) {
        port = ScriptedMeleePort();
        defenderDefinition->DodgeMelee = c.dodge;
        defenderDefinition->MeleeReturnDamage = c.returnDamage;
        Actor& attacker = AddUnit(attackerDefinition, {2, 0});
        Actor& defender = AddUnit(defenderDefinition, {3, 0});
        attacker.meleeTargets = {static_cast<std::int32_t>(defender.id.value)};
        ActionMelee melee(Shared());
        ASSERT_GT(Strike(melee, attacker, defender.id), 0);

        const std::string label = "dodge " + std::to_string(c.dodge) + " return " + std::to_string(c.returnDamage);
        // The order matters: the attacker's return damage is dealt before the hit on the defender,
        // and a dodge removes only the latter.
        std::vector<std::uint32_t> expected;
        if (c.returnDamage > 0)
            expected.push_back(attacker.id.value);
        if (!c.dodged)
            expected.push_back(defender.id.value);
        EXPECT_EQ(HitTargets(), expected) << label;
        if (c.returnDamage > 0) {
            // Being dealt first, the return damage is entry 0 whether or not the hit was dodged.
            EXPECT_EQ(port.damages[0].amount, c.returnDamage) << label;
            EXPECT_EQ(port.damages[0].source, 0u) << label; // a default hit
        }
        EXPECT_EQ(port.barks, c.dodged ? std::vector<std::string>{"dodged"} : std::vector<std::string>{}) << label;
        EXPECT_EQ(port.texts, c.dodged ? std::vector<std::string>{"modifier_positive"} : std::vector<std::string>{})
            << label;
        // Searched for instead of comparing the whole list, since a hit that lands plays a sound
        // of its own.
        const bool evaded = std::find(port.sounds.begin(), port.sounds.end(), "evade_01") != port.sounds.end();
        EXPECT_EQ(evaded, c.dodged) << label;
    }
}

// Checks the number of draws and their order against a copy of the generator, so an added, missing
// or swapped draw in the action shows up here.
TEST_F(MeleeTest, ExtraAttacksTwoGiveThreePunchesEachWithItsOwnDodgeTestAndRoll)
{
    definition->Properties["ExtraAttacks"] = Variant(2);
    MeleeDamage(*attackerDefinition).AmountExtra = 3;
    defenderDefinition->DodgeMelee = 0.5f;
    Actor& attacker = AddUnit(attackerDefinition, {2, 0});
    Actor& defender = AddUnit(defenderDefinition, {3, 0});
    attacker.meleeTargets = {static_cast<std::int32_t>(defender.id.value)};

    // Replays the draws: a dodge test per punch, then a roll for each hit that lands.
    Random replay = random;
    std::vector<std::int32_t> expected;
    std::int32_t dodges = 0;
    for (int punch = 0; punch < 3; ++punch) {
        // A dodged punch takes no damage roll, so the next draw already belongs to the following
        // punch's dodge test.
        if (replay.NextFloat() < 0.5f) {
            ++dodges;
            continue;
        }
        // NextInt(4) gives 0 to 3, so with a base of 5 a hit deals 5 to 8; the argument is
        // AmountExtra plus one.
        expected.push_back(5 + replay.NextInt(4));
    }

    ActionMelee melee(Shared());
    ASSERT_GT(Strike(melee, attacker, defender.id), 0);
    EXPECT_EQ(port.Count("punch"), 3);
    std::vector<std::int32_t> amounts;
    for (const ScriptedMeleePort::Damage& damage : port.damages)
        amounts.push_back(damage.amount);
    EXPECT_EQ(amounts, expected);
    EXPECT_EQ(static_cast<std::int32_t>(port.barks.size()), dodges);
    // Both generators must end in the same state, which shows that nothing else drew from the
    // shared one during the strike.
    EXPECT_EQ(random, replay);
}

// Gathers 80 rolls in one strike, one punch plus 79 extra, enough for this seed to show all four
// amounts.
TEST_F(MeleeTest, AmountExtraThreeAddsZeroToThreeToEveryHit)
{
    definition->Properties["ExtraAttacks"] = Variant(79);
    MeleeDamage(*attackerDefinition).AmountExtra = 3;
    attackerDefinition->MeleeDelay = 0.0f;
    // With neither delay nor length the punches pass quickly. Strike stops after 400 frames, which
    // leaves five for each of the 80 punches.
    port.punchFrames = 0;
    Actor& attacker = AddUnit(attackerDefinition, {2, 0});
    Actor& defender = AddUnit(defenderDefinition, {3, 0});
    attacker.meleeTargets = {static_cast<std::int32_t>(defender.id.value)};
    ActionMelee melee(Shared());
    ASSERT_GT(Strike(melee, attacker, defender.id), 0);
    ASSERT_EQ(port.damages.size(), 80u);
    std::set<std::int32_t> seen;
    for (const ScriptedMeleePort::Damage& damage : port.damages)
        seen.insert(damage.amount);
    EXPECT_EQ(seen, (std::set<std::int32_t>{5, 6, 7, 8}));
}

// The confirmed target is struck first and the rest follow in list order without it: confirming
// index 1 of three gives 1, 0, 2.
TEST_F(MeleeTest, SurroundStrikesTheOtherCandidatesInListOrderSkippingTheDestroyed)
{
    attackerDefinition->Properties["MeleeSurround"] = Variant(1);
    struct Case
    {
        const char* name;
        int firstPick;         // index of the confirmed target
        int destroyedAfterHit; // index destroyed once the first hit lands; -1 none
        std::vector<int> order;
    };
    const std::vector<Case> cases{
        {"all stand", 1, -1, {1, 0, 2}},
        {"the middle one falls", 0, 1, {0, 2}},
    };
    for (const Case& c : cases) {
        port = ScriptedMeleePort();
        Actor& attacker = AddUnit(attackerDefinition, {2, 0});
        std::vector<Actor*> foes{&AddUnit(defenderDefinition, {1, 0}), &AddUnit(defenderDefinition, {3, 0}),
                                 &AddUnit(defenderDefinition, {2, -1})};
        attacker.meleeTargets.clear();
        for (Actor* foe : foes)
            attacker.meleeTargets.push_back(static_cast<std::int32_t>(foe->id.value));
        ActionMelee melee(Shared());
        // Runs after every perform frame but acts only once damage has been recorded, so the
        // target is marked between the first and the second punch. Marking it again changes
        // nothing.
        const auto destroy = [&] {
            if (c.destroyedAfterHit >= 0 && !port.damages.empty())
                foes[static_cast<std::size_t>(c.destroyedAfterHit)]->destroyState = 1;
        };
        ASSERT_GT(Strike(melee, attacker, foes[static_cast<std::size_t>(c.firstPick)]->id, destroy), 0) << c.name;
        std::vector<std::uint32_t> expected;
        for (const int index : c.order)
            expected.push_back(foes[static_cast<std::size_t>(index)]->id.value);
        EXPECT_EQ(HitTargets(), expected) << c.name;
        // A destroyed candidate must not cost a punch either: the second case swings twice, not
        // three times.
        EXPECT_EQ(port.Count("punch"), static_cast<std::int32_t>(c.order.size())) << c.name;
    }
}

// Follows one hit to the left through all it leaves behind: position, amount, effect, angle and
// sound. The effect is found through the defender's material by the key "melee".
TEST_F(MeleeTest, TheHitLandsAtTheAttackBoneWithTheMaterialEffect)
{
    attackerDefinition->MeleeBone = mapped_const_string_ref::Intern("Fist");
    MaterialDefinition& flesh = Define<MaterialDefinition>("flesh");
    flesh.HitEffects[mapped_const_string_ref::Intern("melee")] = mapped_const_string_ref::Intern("blood_splat");
    defenderDefinition->Material = mapped_const_string_ref::Intern("flesh");
    Actor& attacker = AddUnit(attackerDefinition, {2, 0});
    Actor& defender = AddUnit(defenderDefinition, {1, 0});
    attacker.meleeTargets = {static_cast<std::int32_t>(defender.id.value)};

    // Without the bone the hit comes from the attacker's centre.
    for (const std::optional<fpVector2> bone :
         {std::optional<fpVector2>(fpVector2{250.0f, 10.0f}), std::optional<fpVector2>()}) {
        // Cleared for each pass, because the lists below must hold exactly one entry.
        port = ScriptedMeleePort();
        port.bonePosition = bone;
        // The previous pass left the unit turned to the left; facing it right again makes the turn
        // visible in this pass too.
        attacker.direction = {1.0f, 0.0f};
        ActionMelee melee(Shared());
        ASSERT_GT(Strike(melee, attacker, defender.id), 0);
        ASSERT_EQ(port.damages.size(), 1u);
        const fpVector2 expected = bone.value_or(attacker.GetCenter());
        EXPECT_EQ(port.damages[0].position.x, expected.x);
        EXPECT_EQ(port.damages[0].position.y, expected.y);
        EXPECT_EQ(port.damages[0].amount, 5);
        // The bone is asked for once per hit, also when the answer is empty.
        EXPECT_EQ(port.bones, std::vector<std::string>{"Fist"});
        EXPECT_EQ(port.effects, std::vector<std::string>{"blood_splat"});
        // The unit turned left to the target before striking.
        EXPECT_LT(attacker.direction.x, 0.0f);
        // Half a turn, the direction from tile 2 to tile 1, so the effect points the way the punch
        // goes.
        EXPECT_FLOAT_EQ(port.effectAngle, 3.14159265f);
        EXPECT_EQ(port.sounds, std::vector<std::string>{"punch_hit"});
    }
}

// The two extremes of waiting: a unit whose punch counts as finished at once, and one whose punch
// doesn't finish by itself.
TEST_F(MeleeTest, APunchThatNeverEndsIsFinishedThreeSecondsPastItsDelay)
{
    struct Case
    {
        const char* name;
        bool hasCharacter;
        bool ignoresDone;
        int maxFrames;
    };
    // Delay 0.25 s at 0.1 s a frame: the hit lands in frame 3.
    const std::vector<Case> cases{
        {"no character", false, false, 3},
        {"ignores done", true, true, 34},
    };
    // The time limit is 0.25 + 3 = 3.25 s, reached in frame 33; the bound of 34 leaves one frame
    // for rounding. Without a character the action ends in frame 3, together with the hit.
    for (const Case& c : cases) {
        port = ScriptedMeleePort();
        port.hasCharacter = c.hasCharacter;
        port.ignoresDone = c.ignoresDone;
        Actor& attacker = AddUnit(attackerDefinition, {2, 0});
        Actor& defender = AddUnit(defenderDefinition, {3, 0});
        attacker.meleeTargets = {static_cast<std::int32_t>(defender.id.value)};
        ActionMelee melee(Shared());
        const int frames = Strike(melee, attacker, defender.id);
        EXPECT_GT(frames, 0) << c.name;
        EXPECT_LE(frames, c.maxFrames) << c.name;
        // However long the punch is waited for, its hit lands once.
        EXPECT_EQ(port.damages.size(), 1u) << c.name;
        // The action asks the character to stop before it gives up waiting.
        if (c.ignoresDone)
            EXPECT_GT(port.Count("done"), 0) << c.name;
    }
}

TEST_F(MeleeTest, AZeroDelayLandsInTheFirstPerformFrameAndDoneEndsALongPunch)
{
    attackerDefinition->MeleeDelay = 0.0f;
    // Longer than the 400 frames Strike allows, so only "done" can bring this punch to an end in
    // time.
    port.punchFrames = 1000;
    Actor& attacker = AddUnit(attackerDefinition, {2, 0});
    Actor& defender = AddUnit(defenderDefinition, {3, 0});
    attacker.meleeTargets = {static_cast<std::int32_t>(defender.id.value)};
    ActionMelee melee(Shared());
    bool landedFirst = false;
    int frame = 0;
    const int frames = Strike(melee, attacker, defender.id, [&] {
        // Looks at the damage after the first frame only; later frames could not tell an immediate
        // hit from a late one.
        if (++frame == 1)
            landedFirst = port.damages.size() == 1;
    });
    EXPECT_TRUE(landedFirst);
    // "done" is sent once the punch overruns 2 s, and ends it.
    EXPECT_EQ(frames, 21);
    EXPECT_EQ(port.Count("done"), 1);
    EXPECT_FALSE(attacker.charging);
}

// The attacker has no candidates here, so the change in the answer comes from the running timer
// alone. The refusal gives no reason text.
TEST_F(MeleeTest, TheActionIsUnavailableWhileAnAttackIsUnderWay)
{
    Actor& attacker = AddUnit(attackerDefinition, {2, 0});
    ActionMelee melee(Shared());
    ActionContext context(nullptr, &world, &attacker);
    EXPECT_TRUE(melee.CanPerform(context));
    melee.attackTimer = 0.1f;
    EXPECT_FALSE(melee.CanPerform(context));
    EXPECT_TRUE(melee.reason.empty());
}

// The score is the number of columns plus rows to the target, with 10 added when it lies behind.
// For {3, 7} seen from {5, 5} facing right that is 2 + 2 + 10 = 14. A facing of 0 counts as right,
// so {4, 5} scores 11.
TEST(TargetScoreTest, BehindTheFacingCostsTenAndTheSameColumnIsNeverBehind)
{
    struct Case
    {
        iVector2 target;
        float facing;
        std::int32_t score;
    };
    const iVector2 unit{5, 5};
    const std::vector<Case> cases{
        {{6, 5}, 1.0f, 1}, {{4, 5}, 1.0f, 11}, {{4, 5}, -1.0f, 1}, {{6, 5}, -1.0f, 11}, {{4, 5}, 0.0f, 11},
        {{5, 4}, 1.0f, 1}, {{5, 4}, -1.0f, 1}, {{5, 6}, 0.0f, 1},  {{15, 5}, 1.0f, 10}, {{3, 7}, 1.0f, 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActionTargetList::ScoreTarget(unit, c.facing, c.target), c.score)
            << c.target.x << "," << c.target.y << " facing " << c.facing;
}

// The lower score wins: the unit ahead has 10, the adjacent one behind 1 + 10 = 11.
TEST_F(MeleeTest, TheDefaultTargetPrefersTenTilesAheadToOneBehind)
{
    Actor& attacker = AddUnit(attackerDefinition, {5, 0});
    attacker.direction = {1.0f, 0.0f};
    Actor& behind = AddUnit(defenderDefinition, {4, 0});
    Actor& ahead = AddUnit(defenderDefinition, {15, 0});
    // The unit behind is listed first, so the choice can't come from list order.
    attacker.meleeTargets = {static_cast<std::int32_t>(behind.id.value), static_cast<std::int32_t>(ahead.id.value)};
    ActionMelee melee(Shared());
    ActionStep step = MakeStep(attacker);
    melee.OnSelected(step);
    // A click left over from before the default target was chosen must be dropped, or it would
    // confirm a target the player has not picked.
    world.tacticsCursor.clicked = true;
    melee.UpdateSelected(kFrame, step);
    EXPECT_EQ(melee.current, ahead.id);
    EXPECT_EQ(world.tacticsCursor.tile, (iVector2{15, 0}));
    EXPECT_FALSE(world.tacticsCursor.clicked);
    EXPECT_FALSE(step.done);
}

// The first use of a tile picks a target and the second confirms it. Two units share tile {3, 0}
// and the destroyed one heads the list, so both ordering and skipping are put to the test.
TEST_F(MeleeTest, SelectingATileTakesItsFirstTargetAndAConfirmOnTheCurrentOneConfirms)
{
    Actor& attacker = AddUnit(attackerDefinition, {2, 0});
    Actor& first = AddUnit(defenderDefinition, {3, 0});
    Actor& second = AddUnit(defenderDefinition, {3, 0});
    Actor& gone = AddUnit(defenderDefinition, {1, 0});
    gone.destroyState = 1;
    attacker.meleeTargets = {static_cast<std::int32_t>(gone.id.value), static_cast<std::int32_t>(first.id.value),
                             static_cast<std::int32_t>(second.id.value)};
    ActionMelee melee(Shared());
    ActionStep step = MakeStep(attacker);
    melee.OnSelected(step);
    EXPECT_EQ(melee.targetTiles.size(), 2u); // the destroyed one gets no tile
    EXPECT_EQ(port.tutorials, 1);

    world.tacticsCursor.active = true;
    // The tile of the destroyed unit: triggering there must leave the current target empty.
    world.tacticsCursor.PlaceOn({1, 0});
    melee.Trigger(step);
    EXPECT_EQ(melee.current.value, 0u);
    EXPECT_FALSE(melee.confirmed);

    world.tacticsCursor.PlaceOn({3, 0});
    UserInput input;
    input.deviceKind = DeviceKind::GamepadGeneric;
    world.tacticsCursor.clicked = true;
    EXPECT_TRUE(melee.HandleInput(input, step));
    EXPECT_EQ(melee.current, first.id);
    EXPECT_FALSE(melee.confirmed);
    // Both units on the shared tile have their own entry, so the tile appears twice.
    EXPECT_EQ(world.tacticsCursor.tileList.size(), 2u);
    EXPECT_TRUE(melee.HandleInput(input, step));
    // The second press confirms the same unit instead of moving on to the other one on its tile.
    EXPECT_EQ(melee.current, first.id);
    EXPECT_TRUE(melee.confirmed);
}

TEST_F(MeleeTest, AClickOnATargetsBodyMovesTheCursorThereAndConfirms)
{
    Actor& attacker = AddUnit(attackerDefinition, {2, 0});
    Actor& left = AddUnit(defenderDefinition, {1, 0});
    Actor& right = AddUnit(defenderDefinition, {3, 0});
    attacker.meleeTargets = {static_cast<std::int32_t>(left.id.value), static_cast<std::int32_t>(right.id.value)};
    ActionMelee melee(Shared());
    ActionStep step = MakeStep(attacker);
    melee.OnSelected(step);
    world.tacticsCursor.active = true;
    // Starts on the attacker's own tile, so the cursor has to move for the click to count.
    world.tacticsCursor.PlaceOn({2, 0});
    world.tacticsCursor.pointerMode = 1;
    UserInput input;
    input.deviceKind = DeviceKind::MouseAndKeyboard;
    input.pointerActive = true;
    input.pointerPressed = true;
    const fpRect body = right.GetBounds();
    // One unit inside the left and bottom edges, close enough to show that the body reaches that
    // far.
    input.pointerX = body.x + 1.0f;
    input.pointerY = body.y + body.height - 1.0f;
    EXPECT_TRUE(melee.HandleInput(input, step));
    EXPECT_EQ(world.tacticsCursor.tile, (iVector2{3, 0}));
    EXPECT_EQ(melee.current, right.id);

    // The right and bottom edges lie outside the body.
    world.tacticsCursor.PlaceOn({2, 0});
    // Clears the mark of the first click, so the second one is judged by its position alone.
    world.tacticsCursor.clicked = false;
    // The left and top edges belong to the body, the right and bottom ones don't. By the fixture's
    // sizes this point, x = 460, still lies in tile 3, which spans 360 to 480, so the body decides
    // and not the tile.
    input.pointerX = body.x + body.width;
    EXPECT_FALSE(melee.HandleInput(input, step));
    EXPECT_EQ(world.tacticsCursor.tile, (iVector2{2, 0}));
}

} // namespace melee_test

} // namespace qrn
