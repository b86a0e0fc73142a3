#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Actions/ActionFreeFire.h"
#include "Game/Battle/AimSimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/Battle/SequenceTypes.h"
#include "Game/Battle/ShotPlan.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/BodyPartDefinition.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/DamageTypeDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/World/Actor.h"
#include "tests/Game/Battle/Projectiles/ProjectileTestSupport.h"

namespace qrn {
namespace aim_fire_test {

using test::ClearTable;
using test::Define;

TEST(ShotPlanTest, SplitsDamageIntoSharesAndRemainders)
{
    struct Case
    {
        std::int32_t damage, crit, projectiles, share, critShare, remainder, critRemainder;
    };
    const std::vector<Case> cases{
        {10, 0, 3, 3, 0, 1, 0}, {10, 5, 4, 2, 1, 2, 1}, {2, 0, 3, 0, 0, 2, 0},
        {9, 9, 1, 9, 9, 0, 0},  {7, 1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const DamageSplit split = SplitAttackDamage(c.damage, c.crit, c.projectiles);
        EXPECT_EQ(split.share, c.share) << c.damage << "/" << c.projectiles;
        EXPECT_EQ(split.critShare, c.critShare) << c.damage << "/" << c.projectiles;
        EXPECT_EQ(split.remainder, c.remainder) << c.damage << "/" << c.projectiles;
        EXPECT_EQ(split.critRemainder, c.critRemainder) << c.damage << "/" << c.projectiles;
    }
    EXPECT_EQ(CountAttackProjectiles(2, 3, 4), 24);
    EXPECT_EQ(CountAttackProjectiles(0, 3, 4), 1);
    EXPECT_EQ(CountAttackProjectiles(1 << 20, 1 << 20, 32), 2147483647);
}

TEST(ShotPlanTest, EvenSpreadFansFromMinusHalfAndRandomSpreadStaysInRange)
{
    Random random(1, 2);
    const float expected[] = {-0.2f, -0.1f, 0.0f, 0.1f};
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(GetSpreadOffset(i, 4, 0.4f, true, random), expected[i], 1e-6f) << i;
    for (int i = 0; i < 100; ++i) {
        const float offset = GetSpreadOffset(0, 4, 0.4f, false, random);
        EXPECT_GE(offset, -0.4f);
        EXPECT_LT(offset, 0.4f);
    }
    EXPECT_EQ(GetSpreadOffset(2, 4, 0.0f, true, random), 0.0f);
}

TEST(ShotPlanTest, KillForecastAddsHitsInTimeOrderUntilTheHitPoints)
{
    const Entity::ID a(5);
    const Entity::ID b(6);
    const Entity::ID c(7);
    const auto hitPoints = [&](Entity::ID id) { return id == a ? 5 : id == b ? 10 : 3; };
    // b takes 4 + 4 (not enough), a takes 3 then 3 (killed by the later hit), c is killed once.
    const std::vector<ForecastHit> hits{
        {a, 0.5f, 3}, {b, 0.1f, 4}, {a, 0.2f, 3}, {b, 0.3f, 4}, {c, 0.4f, 3}, {c, 0.6f, 3},
    };
    EXPECT_EQ(ForecastKills(hits, hitPoints), (std::vector<Entity::ID>{c, a}));
}

// A shooter at the left of an open room aiming right along y = 150 with a fixed muzzle, so that
// the shot starts where the unit stands.
class AimFireTest : public test::ProjectileBattle
{
protected:
    AimFireTest()
    {
        // The program registers the step kinds at start-up; this binary has no start-up of its own.
        RegisterSequenceTypes();
        Define<DamageTypeDefinition>("Default");
        Define<BodyPartDefinition>("actor_default");
        Define<BodyPartDefinition>("object_default");
        DefineShot("slug", [](ProjectileDefinition& d) { d.Damage.Amount = 0; });
        weapon = &Define<WeaponDefinition>("trio");
        weapon->Projectile = mapped_const_string_ref::Intern("slug");
        weapon->ProjectileCount = 3;
        weapon->Damage.Amount = 10;
        simulator.GetProjectileSimulator().SetCharacters(&characters);
        // Open revealed cells: targets under the fog take no hit.
        AddMap(std::vector<std::string>(6, ".........."));
    }
    ~AimFireTest() override
    {
        ClearTable<WeaponDefinition>();
        ClearTable<BodyPartDefinition>();
        ClearTable<DamageTypeDefinition>();
        ClearTable<ProjectileDefinition>();
    }

    Actor& AddShooter(const char* faction, const std::function<void(ActorDefinition&)>& define = {})
    {
        Actor& unit = AddUnit(1, 1, faction, [&](ActorDefinition& d) {
            d.Weapon = mapped_const_string_ref::Intern("trio");
            d.CanIgnoreNearbyCover = false;
            if (define)
                define(d);
        });
        unit.weapon = mapped_const_string_ref::Intern("trio");
        unit.SetPosition({100.0f, 150.0f});
        unit.aimAngle = 0.0f;
        unit.shotsOfAttack = 1;
        return unit;
    }

    std::vector<Projectile*> LiveShots() const
    {
        std::vector<Projectile*> shots;
        for (const auto& [id, entity] : world.registry.View(EntityType::Projectile)) {
            if (entity->destroyState == 0)
                shots.push_back(static_cast<Projectile*>(entity));
        }
        for (Entity* pending : world.pendingAddQueue) {
            if (pending->type == EntityType::Projectile && pending->destroyState == 0)
                shots.push_back(static_cast<Projectile*>(pending));
        }
        return shots;
    }

    SequenceProjectile* Step() const
    {
        return dynamic_cast<SequenceProjectile*>(FindUnfinishedStep(world.sequenceQueue, "projectile"));
    }

    AimSimulator& Aim() { return tactics->GetAim(); }

    WeaponDefinition* weapon = nullptr;
};

TEST_F(AimFireTest, TenOverThreeGivesThreeEachAndTheSparePointToTheFirstHitter)
{
    Actor& shooter = AddShooter("crew");
    GameObject& target = AddBox({500.0f, 150.0f}, {40.0f, 200.0f}, CollisionType::Actor, 0.0f, 50);
    Aim().Fire(shooter, nullptr, Entity::ID(), false);
    const std::vector<Projectile*> shots = LiveShots();
    ASSERT_EQ(shots.size(), 3u);
    std::int32_t total = 0;
    std::int32_t withSpare = 0;
    for (const Projectile* shot : shots) {
        total += shot->damage.Amount;
        withSpare += shot->damage.Amount == 4 ? 1 : 0;
        EXPECT_TRUE(shot->damage.Amount == 3 || shot->damage.Amount == 4);
        EXPECT_EQ(shot->mode, ProjectileMode::Live);
        EXPECT_TRUE(shot->events.empty());
        EXPECT_TRUE(shot->points.empty());
    }
    EXPECT_EQ(total, 10);
    EXPECT_EQ(withSpare, 1);
    EXPECT_EQ(shooter.damageRemainder, 1);
    EXPECT_EQ(shooter.damageRemainderUsed, 1);
    EXPECT_EQ(shooter.attackProjectiles, 3);
    ASSERT_NE(Step(), nullptr);
    EXPECT_EQ(Step()->shooter, shooter.id);
    EXPECT_EQ(target.hitPoints, 50);
}

TEST_F(AimFireTest, WithoutAHitterTheSparePointStaysUnused)
{
    Actor& shooter = AddShooter("crew");
    Aim().Fire(shooter, nullptr, Entity::ID(), false);
    std::int32_t total = 0;
    for (const Projectile* shot : LiveShots())
        total += shot->damage.Amount;
    EXPECT_EQ(total, 9);
    EXPECT_EQ(shooter.damageRemainderUsed, 0);
}

TEST_F(AimFireTest, EnemyProjectilesThatCarryNothingAreDropped)
{
    weapon->Damage.Amount = 2;
    Actor& shooter = AddShooter("pirates");
    Aim().Fire(shooter, nullptr, Entity::ID(), false);
    // 2 over 3: shares of 0 with a remainder of 2, so the third projectile carries nothing.
    EXPECT_EQ(LiveShots().size(), 2u);
    EXPECT_TRUE(shooter.shotDropped);

    Actor& player = AddShooter("crew");
    Aim().Fire(player, nullptr, Entity::ID(), false);
    EXPECT_FALSE(player.shotDropped);
}

TEST_F(AimFireTest, EvenSpreadTurnsEachProjectileByItsShare)
{
    weapon->ProjectileCount = 4;
    weapon->Spread = 0.4f;
    weapon->EvenSpread = true;
    Actor& shooter = AddShooter("crew");
    Aim().Fire(shooter, nullptr, Entity::ID(), false);
    std::vector<float> angles;
    for (const Projectile* shot : LiveShots())
        angles.push_back(std::atan2(shot->flightVelocity.y, shot->flightVelocity.x));
    std::sort(angles.begin(), angles.end());
    const float expected[] = {-0.2f, -0.1f, 0.0f, 0.1f};
    ASSERT_EQ(angles.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(angles[i], expected[i], 1e-4f) << i;
}

TEST_F(AimFireTest, AForecastKillRequestsBulletTimeByTheVictimsSide)
{
    struct Case
    {
        const char* victimFaction;
        bool disabled;
        std::int32_t expected;
    };
    const std::vector<Case> cases{{"pirates", false, 1}, {"crew", false, 3}, {"pirates", true, 0}};
    for (const Case& c : cases) {
        weapon->DisableBulletTime = c.disabled;
        world.sequenceQueue.clear();
        // Shooter and victim on opposite sides.
        Actor& shooter = AddShooter(std::string(c.victimFaction) == "crew" ? "pirates" : "crew");
        Actor& victim = AddUnit(5, 1, c.victimFaction);
        victim.SetPosition({500.0f, 200.0f});
        victim.hitPoints = 6;
        victim.alerted = true;
        victim.seenByPlayer = true;
        characters.Add(victim.id, {{"Body", 0, {470.0f, 100.0f, 60.0f, 100.0f}}});
        shooter.aimAngle = 0.0f;
        Aim().Fire(shooter, nullptr, Entity::ID(), false);
        ASSERT_NE(Step(), nullptr) << c.victimFaction;
        EXPECT_EQ(Step()->timeSlow, c.expected) << c.victimFaction << " " << c.disabled;
        for (Projectile* shot : LiveShots())
            simulator.GetEntitySimulator().DestroyEntityImmediate(*shot);
        simulator.GetEntitySimulator().DestroyEntityImmediate(victim);
        simulator.GetEntitySimulator().DestroyEntityImmediate(shooter);
    }
}

TEST_F(AimFireTest, NearbyCoverIsShotOverUpToSixtyUnitsAway)
{
    struct Case
    {
        float gap;
        bool ignored;
    };
    for (const Case& c : {Case{60.0f, true}, Case{61.0f, false}}) {
        Actor& shooter = AddShooter("crew", [](ActorDefinition& d) { d.CanIgnoreNearbyCover = true; });
        const fpRect body = shooter.GetBounds();
        // The cover's near edge lies `gap` units right of the unit's box.
        GameObject& cover = AddBox({body.x + body.width + c.gap + 10.0f, body.y + body.height / 2.0f}, {20.0f, 20.0f},
                                   CollisionType::CoverHard);
        Projectile* shot = Aim().CreateShotProjectile(shooter, shooter.GetPosition(), 0.0f);
        ASSERT_NE(shot, nullptr);
        const bool ignored = std::find(shot->ignoredEntities.begin(), shot->ignoredEntities.end(), cover.id) !=
                             shot->ignoredEntities.end();
        EXPECT_EQ(ignored, c.ignored) << c.gap;
        simulator.GetEntitySimulator().DestroyEntityImmediate(*shot);
        simulator.GetEntitySimulator().DestroyEntityImmediate(cover);
        simulator.GetEntitySimulator().DestroyEntityImmediate(shooter);
    }
}

TEST_F(AimFireTest, TheProjectileStepWaitsForTheFlightThenLingers)
{
    Actor& shooter = AddShooter("crew");
    Aim().Fire(shooter, nullptr, Entity::ID(), true);
    simulator.GetEntitySimulator().ProcessPendingEntities();
    SequenceProjectile* step = Step();
    ASSERT_NE(step, nullptr);
    step->lingerTime = 0.5f;
    Aim().Update(0.3f);
    EXPECT_FALSE(step->done);
    EXPECT_FLOAT_EQ(step->lingerTime, 0.5f);
    for (Projectile* shot : LiveShots())
        simulator.GetEntitySimulator().DestroyEntityImmediate(*shot);
    Aim().Update(0.3f);
    EXPECT_FALSE(step->done);
    Aim().Update(0.3f);
    EXPECT_TRUE(step->done);
}

// Aiming at a point splits the angle toward it into a front angle and a facing; the change of
// the front angle is kept as the aim offset, and the value beside the facing (left there by a
// turned placement) goes back to 0.
TEST_F(AimFireTest, AimingAtAPointTakesTheFrontAngleAndTheFacingItNeeds)
{
    struct Case
    {
        fpVector2 point;
        float facing;
    };
    // From (100, 150) the points lie 300 units to one side and 100 up: 0.3218 radians above level.
    const float front = -std::atan(100.0f / 300.0f);
    const std::vector<Case> cases{{{400.0f, 50.0f}, 1.0f}, {{-200.0f, 50.0f}, -1.0f}};
    Actor& shooter = AddShooter("crew");
    for (const Case& c : cases) {
        shooter.direction = {0.6f, 0.8f};
        shooter.steeredAimAngle = 0.1f;
        shooter.aimPoint = c.point;
        Aim().AimAtPoint(shooter);
        EXPECT_NEAR(shooter.steeredAimAngle, front, 1e-5f) << c.point.x;
        EXPECT_NEAR(shooter.aimOffset, 0.1f - front, 1e-5f) << c.point.x;
        EXPECT_EQ(shooter.direction.x, c.facing) << c.point.x;
        EXPECT_EQ(shooter.direction.y, 0.0f) << c.point.x;
    }
}

// A colour named by the unit's properties, then by its current action's, replaces the
// projectile's own sight-line colour; without either the projectile keeps its definition's.
TEST_F(AimFireTest, TheSightLineColourComesFromTheUnitThenItsAction)
{
    const Color4 own = TableOf<ProjectileDefinition>().Get("slug").SightLineColor;
    Actor& plain = AddShooter("crew");
    Projectile* shot = Aim().CreatePreviewProjectile(plain, plain.GetPosition(), 0.0f);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->sightLineColor, own);

    Actor& tinted = AddShooter("crew", [](ActorDefinition& d) {
        d.Name = mapped_const_string_ref::Intern("tinted");
        d.Properties["Projectile.SightLineColor"] = Variant(std::string("0 1 0 1"));
    });
    shot = Aim().CreatePreviewProjectile(tinted, tinted.GetPosition(), 0.0f);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->sightLineColor, (Color4{0.0f, 1.0f, 0.0f, 1.0f}));

    // The current action's colour goes over the unit's.
    Define<ActionDefinition>("tinted_shot").Properties["Projectile.SightLineColor"] = Variant(std::string("0 0 1 1"));
    tinted.currentAction = ActionPtr(new ActionFreeFire(ActionDefinition::GetShared("tinted_shot")));
    shot = Aim().CreatePreviewProjectile(tinted, tinted.GetPosition(), 0.0f);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->sightLineColor, (Color4{0.0f, 0.0f, 1.0f, 1.0f}));
    tinted.currentAction = nullptr;
    ClearTable<ActionDefinition>();
}

// Calls the hook as each of the battle's steps begins.
class StepHook final : public BattleTrace
{
public:
    void MemberCreated(const char*) override {}
    void StepBegins(std::int32_t step) override
    {
        if (onStep)
            onStep(step);
    }
    std::function<void(std::int32_t)> onStep;
};

// Wired: a shot fired while the battle's tactics step runs (where the fire actions fire) leaves
// through the battle's own members: the pending shot joins the World, flies frame by frame, hits
// the box and hurts it by the weapon's damage, and the "projectile" step it posted ends after its
// linger once the shot is gone.
TEST_F(AimFireTest, AShotFiredInTheTacticsStepFliesHitsAndEndsItsStepInTheRunningBattle)
{
    constexpr std::int32_t kTacticsStep = 8;
    constexpr float kFrame = 1.0f / 60.0f;
    weapon->ProjectileCount = 1;
    weapon->Damage.Amount = 7;
    Actor& shooter = AddShooter("crew");
    GameObject& target = AddBox({500.0f, 150.0f}, {40.0f, 200.0f}, CollisionType::Actor, 0.0f, 50);

    StepHook hook;
    bool fired = false;
    hook.onStep = [&](std::int32_t step) {
        if (step == kTacticsStep && !fired) {
            fired = true;
            Aim().Fire(shooter, nullptr, Entity::ID(), true);
        }
    };
    simulator.SetTrace(&hook);
    double clock = 0.0;
    const auto frame = [&] {
        clock += kFrame;
        simulator.Update({kFrame, clock, false});
    };

    frame();
    ASSERT_TRUE(fired);
    ASSERT_NE(Step(), nullptr);
    EXPECT_EQ(Step()->shooter, shooter.id);
    // Held, since the queue lets go of a step once it is done.
    std::shared_ptr<Sequence> step;
    for (const std::shared_ptr<Sequence>& queued : world.sequenceQueue) {
        if (queued.get() == Step())
            step = queued;
    }
    ASSERT_NE(step, nullptr);
    const std::vector<Projectile*> shots = LiveShots();
    ASSERT_EQ(shots.size(), 1u);
    const Entity::ID shotId = shots.front()->id;
    ASSERT_NE(world.registry.Find(shotId), nullptr);

    // The near face is 380 units away at 600 units per second: the hit lands in frame 38 or 39.
    int frames = 1;
    while (target.hitPoints == 50 && frames < 120) {
        frame();
        ++frames;
    }
    EXPECT_EQ(target.hitPoints, 43);
    EXPECT_GE(frames, 38);
    EXPECT_LE(frames, 40);

    // Gone within a few frames, then the step lingers for the tuned time.
    const double hitAt = clock;
    while (world.registry.Find(shotId) != nullptr && clock - hitAt < 0.5)
        frame();
    EXPECT_EQ(world.registry.Find(shotId), nullptr);
    const double goneAt = clock;
    while (!step->done && clock - goneAt < 3.0)
        frame();
    EXPECT_TRUE(step->done);
    EXPECT_NEAR(clock - goneAt, Constants::GetDefault().ProjectileCameraLingerTime, 2.0 * kFrame);
    simulator.SetTrace(nullptr);
}

} // namespace aim_fire_test
} // namespace qrn
