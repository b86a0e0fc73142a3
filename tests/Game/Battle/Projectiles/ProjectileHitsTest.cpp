#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Persistence/Persistent.h"
#include "tests/Game/Battle/Projectiles/ProjectileTestSupport.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Persistence/Fixture.h"

namespace qrn {
namespace projectile_hits_test {

using Events = std::vector<ProjectileEventKind>;
constexpr auto kStart = ProjectileEventKind::Start;
constexpr auto kBounce = ProjectileEventKind::Bounce;
constexpr auto kHit = ProjectileEventKind::Hit;
constexpr auto kPass = ProjectileEventKind::PassThrough;
constexpr auto kStop = ProjectileEventKind::Stop;

// A room between two projectile-stopping walls (x 120 and x 1200), the player's unit at the left
// and an enemy at x 780 whose character has a "Head", a hat above it and a "Shield" in front.
class ProjectileHitsTest : public test::ProjectileBattle
{
protected:
    ProjectileHitsTest()
    {
        DefineMaterials();
        map = &AddMap({"W.........W.", "W.........W.", "W.........W.", "############"});
        // Every wall tile is of the material "flesh", so bounces and stops show effects.
        TileRecord wall;
        wall.Index = 1;
        wall.Material = mapped_const_string_ref::Intern("flesh");
        auto& tiles = map->GetActiveLayer().TileSet->Tiles;
        tiles.resize(2);
        tiles[1] = wall;

        shooter = &AddUnit(1, 2, "crew", Unit);
        characters.Add(shooter->id, {{"Torso", 0, {150.0f, 80.0f, 60.0f, 100.0f}}});
        enemy = &AddUnit(6, 2, "raiders", Unit);
        enemy->hat = mapped_const_string_ref::Intern("cap");
        // Inside its collision box (x 750..810, y 80..180), the hat on top.
        characters.Add(enemy->id, {{"Hat", 4, {760.0f, 82.0f, 40.0f, 12.0f}},
                                   {"Head", 0, {760.0f, 94.0f, 40.0f, 26.0f}},
                                   {"Torso", 0, {755.0f, 120.0f, 50.0f, 60.0f}},
                                   {"Shield", 1, {752.0f, 125.0f, 3.0f, 55.0f}}});
    }

    static void Unit(ActorDefinition& d)
    {
        d.CollisionType = CollisionType::Actor;
        d.Material = mapped_const_string_ref::Intern("flesh");
    }

    TileMap* map = nullptr;
    Actor* shooter = nullptr;
    Actor* enemy = nullptr;
};

// A default shot on a body part: hit and stop; the stop adds no second impact effect.
TEST_F(ProjectileHitsTest, HitOnABodyPartStops)
{
    const std::string name = DefineShot("bullet", {});
    Projectile& shot = Fire(name, {300.0f, 100.0f}, {1.0f, 0.0f}, shooter->id);
    FlyAll();
    ASSERT_EQ(Kinds(shot), (Events{kStart, kHit, kStop}));
    EXPECT_EQ(shot.events[1].name, "Head");
    EXPECT_EQ(shot.events[1].entity, enemy->id);
    EXPECT_NEAR(shot.GetEventPoint(shot.events[1]).x, 760.0f - 1.5f, 1e-2f);
    EXPECT_EQ(enemy->hitPoints, 10 - 6) << "4 on the head, 1.5 times";
    EXPECT_EQ(shooter->hitPoints, 10);
    EXPECT_EQ(CountEffects("blood"), 1);
}

// Without "actor" in its stop mask the shot damages the unit once, passes on and stops at the wall.
TEST_F(ProjectileHitsTest, AShotThatDoesNotStopPiercesOnce)
{
    const std::string name = DefineShot("piercer", [](ProjectileDefinition& d) {
        d.ObjectStopMask = static_cast<CollisionType>(0);
        d.Distance = 0.0f;
    });
    Projectile& shot = Fire(name, {300.0f, 150.0f}, {1.0f, 0.0f}, shooter->id);
    // The shield would deflect it; this unit carries none at this height.
    characters.Clear();
    characters.Add(enemy->id, {{"Torso", 0, {755.0f, 120.0f, 50.0f, 60.0f}}});
    FlyAll();
    ASSERT_EQ(Kinds(shot), (Events{kStart, kHit, kStop}));
    EXPECT_EQ(shot.events[2].entity, Entity::ID());
    EXPECT_NE(shot.events[2].tileMap, Entity::ID());
    EXPECT_EQ(enemy->hitPoints, 10 - 4) << "hit once on the torso";
    EXPECT_EQ(shot.touchedEntities, std::vector<Entity::ID>{enemy->id});
}

// A shot through the hat alone knocks it off once it is clear of it; a hit on the same unit right
// behind the hat leaves the hat to that hit.
TEST_F(ProjectileHitsTest, HatsFlyOnlyWhenTheShotGoesOn)
{
    const std::string name = DefineShot("hatter", [](ProjectileDefinition& d) { d.Distance = 0.0f; });
    Projectile& over = Fire(name, {300.0f, 88.0f}, {1.0f, 0.0f}, shooter->id);
    FlyAll();
    ASSERT_EQ(Kinds(over), (Events{kStart, kPass, kStop}));
    EXPECT_EQ(over.events[1].name, "Hat");
    EXPECT_TRUE(enemy->hat.empty());
    EXPECT_TRUE(enemy->hatLost);
    EXPECT_EQ(enemy->hitPoints, 10) << "a hat takes no damage";

    // A second unit whose hat hangs just in front of its head.
    Actor& other = AddUnit(8, 2, "raiders", Unit);
    other.hat = mapped_const_string_ref::Intern("cap");
    characters.Add(other.id, {{"Hat", 4, {995.0f, 85.0f, 6.0f, 10.0f}}, {"Head", 0, {1008.0f, 80.0f, 36.0f, 30.0f}}});
    // No shooter: the line from the player's unit would clip the start at the first enemy.
    Projectile& into = Fire(name, {903.0f, 90.0f}, {1.0f, 0.0f});
    FlyAll();
    ASSERT_EQ(Kinds(into), (Events{kStart, kPass, kHit, kStop}));
    EXPECT_EQ(into.events[2].name, "Head");
    EXPECT_FALSE(other.hat.empty());
    EXPECT_FALSE(other.hatLost);
}

// A "Shield" part deflects without damage even though the unit is in the damage mask.
TEST_F(ProjectileHitsTest, AShieldDeflects)
{
    EXPECT_TRUE(IsShieldPart("Shield"));
    EXPECT_TRUE(IsShieldPart("ShieldLeft"));
    EXPECT_FALSE(IsShieldPart("shield"));
    EXPECT_FALSE(IsShieldPart("Shiel"));

    const std::string name = DefineShot("deflected", [](ProjectileDefinition& d) { d.MaxTraceTime = 0.6f; });
    Projectile& shot = Preview(name, {505.0f, 150.0f}, {1.0f, 0.0f}, shooter->id);
    flight->PreviewTrajectory(shot);
    ASSERT_GE(shot.events.size(), 2u);
    EXPECT_EQ(shot.events[1].kind, kBounce);
    EXPECT_EQ(shot.events[1].name, "Shield");
    EXPECT_EQ(shot.events[1].velocity, fpVector2(600.0f, 0.0f)) << "the incoming velocity";
    EXPECT_NEAR(shot.flightVelocity.x, -600.0f, 1e-3f);

    Projectile& live = Fire(name, {505.0f, 150.0f}, {1.0f, 0.0f}, shooter->id);
    FlyAll();
    EXPECT_EQ(enemy->hitPoints, 10);
    EXPECT_EQ(live.events[1].kind, kBounce);
}

// With MaxBounces 2 and Distance 5000 the third wall contact stops the shot; hard bounces show
// the wall's bounce effect, the stop its hit effect.
TEST_F(ProjectileHitsTest, BouncesEndAtMaxBounces)
{
    const std::string name = DefineShot("ricochet", [](ProjectileDefinition& d) {
        d.MaxBounces = 2;
        d.Distance = 5000.0f;
    });
    Projectile& preview = Preview(name, {600.0f, 30.0f}, {1.0f, 0.0f}, shooter->id);
    flight->PreviewTrajectory(preview);
    ASSERT_EQ(Kinds(preview), (Events{kStart, kBounce, kBounce, kStop}));
    EXPECT_EQ(preview.bounceCount, 2);
    EXPECT_EQ(preview.events[1].normal, fpVector2(-1.0f, 0.0f));
    EXPECT_EQ(preview.events[2].normal, fpVector2(1.0f, 0.0f));
    EXPECT_EQ(CountEffects("spark"), 0) << "previews show nothing";

    Projectile& live = Fire(name, {600.0f, 30.0f}, {1.0f, 0.0f}, shooter->id);
    FlyAll(400);
    EXPECT_EQ(Kinds(live), (Events{kStart, kBounce, kBounce, kStop}));
    EXPECT_EQ(CountEffects("spark"), 2);
    EXPECT_EQ(CountEffects("blood"), 1);
}

// The shooter and objects without hit points are never hit; the unit behind them is.
TEST_F(ProjectileHitsTest, ShooterAndDeadObjectsAreNeverHit)
{
    AddBox({500.0f, 150.0f}, {40.0f, 60.0f}, CollisionType::CoverSoft, 0.0f, 0);
    characters.Clear();
    characters.Add(shooter->id, {{"Torso", 0, {150.0f, 80.0f, 60.0f, 100.0f}}});
    characters.Add(enemy->id, {{"Torso", 0, {755.0f, 120.0f, 50.0f, 60.0f}}});
    // Fast enough to meet six walls within the 10 s a preview may fly.
    const std::string name = DefineShot("through", [](ProjectileDefinition& d) { d.MuzzleSpeed = 2400.0f; });
    Projectile& shot = Preview(name, {160.0f, 150.0f}, {1.0f, 0.0f}, shooter->id);
    flight->PreviewTrajectory(shot);
    ASSERT_EQ(Kinds(shot), (Events{kStart, kHit, kStop}));
    EXPECT_EQ(shot.events[1].entity, enemy->id);

    // Friends are passed too unless FriendlyFire is set.
    enemy->faction = shooter->faction;
    flight->PreviewTrajectory(shot);
    EXPECT_EQ(Kinds(shot), (Events{kStart, kBounce, kBounce, kBounce, kBounce, kBounce, kStop}));
}

// A pop-up cover is hit only while it is raised; lowered or about to move, it lets shots by.
TEST_F(ProjectileHitsTest, APopUpCoverIsHitOnlyWhileRaised)
{
    GameObject& cover = AddBox({500.0f, 150.0f}, {40.0f, 60.0f}, CollisionType::CoverSoft);
    characters.Clear();
    characters.Add(shooter->id, {{"Torso", 0, {150.0f, 80.0f, 60.0f, 100.0f}}});
    characters.Add(enemy->id, {{"Torso", 0, {755.0f, 120.0f, 50.0f, 60.0f}}});
    const std::string name = DefineShot("cover", [](ProjectileDefinition& d) { d.MuzzleSpeed = 2400.0f; });
    for (const auto& [state, target] :
         {std::pair{0, cover.id}, std::pair{1, enemy->id}, std::pair{2, enemy->id}, std::pair{3, enemy->id}}) {
        SCOPED_TRACE(state);
        cover.objectState = state;
        Projectile& shot = Preview(name, {160.0f, 150.0f}, {1.0f, 0.0f}, shooter->id);
        flight->PreviewTrajectory(shot);
        ASSERT_GE(shot.events.size(), 2u);
        EXPECT_EQ(Kinds(shot)[1], kHit);
        EXPECT_EQ(shot.events[1].entity, target);
    }
}

// An explosion deals at least a fifth of its damage at the edge of its radius.
TEST_F(ProjectileHitsTest, ExplosionFalloffHasAFloor)
{
    const std::string name = DefineShot("grenade", [](ProjectileDefinition& d) {
        d.Damage.Amount = 10;
        d.Damage.DamageRadius = 100.0f;
        d.Damage.DamageRadiusFalloff = true;
    });
    GameObject& centre = AddBox({500.0f, 150.0f}, {20.0f, 20.0f}, CollisionType::CoverSoft, 0.0f, 20);
    GameObject& edge = AddBox({500.0f + 95.0f + 10.0f, 150.0f}, {20.0f, 20.0f}, CollisionType::CoverSoft, 0.0f, 20);
    GameObject& beyond = AddBox({500.0f + 120.0f, 150.0f}, {20.0f, 20.0f}, CollisionType::CoverSoft, 0.0f, 20);
    Projectile& shot = Fire(name, {500.0f, 150.0f}, {1.0f, 0.0f});
    flight->Explode(shot);
    EXPECT_EQ(centre.hitPoints, 20 - 10);
    EXPECT_EQ(edge.hitPoints, 20 - 2) << "a fifth of 10 at 95 of 100 units";
    EXPECT_EQ(beyond.hitPoints, 20);
    EXPECT_EQ(enemy->hitPoints, 10);

    std::vector<GameObject*> inside;
    flight->GetObjectsInCircle({500.0f, 150.0f}, 100.0f, inside);
    EXPECT_EQ(inside.size(), 2u);
}

// An explosion hurts the player's side by the amount its definition gives the campaign's
// difficulty, when it names one; everyone else, and every side without such an entry, takes the
// shot's own damage.
TEST_F(ProjectileHitsTest, ExplosionsHurtThePlayersSideByTheDifficultysAmount)
{
    struct Case
    {
        const char* difficulty;
        std::int32_t playerLoss;
    };
    const std::vector<Case> cases{{"easy", 3}, {"normal", 5}, {"hard", 10}, {"unknown", 10}, {nullptr, 10}};
    for (const char* name : {"easy", "normal", "hard"})
        test::Define<DifficultyDefinition>(name);
    const bool ownsQuests = TableOf<QuestDefinition>().size() == 0;
    const std::string grenade = DefineShot("grenade", [](ProjectileDefinition& d) {
        d.Damage.Amount = 10;
        d.Damage.DamageRadius = 100.0f;
        d.Damage.DamageRadiusFalloff = false;
        d.PlayerDamageOverride = {3, 5};
    });
    for (const Case& c : cases) {
        const std::string label = c.difficulty != nullptr ? c.difficulty : "no campaign";
        session.persistent = nullptr;
        if (c.difficulty != nullptr) {
            session.persistent = test::NewCampaign();
            session.persistent->Summary.DifficultyName = c.difficulty;
        }
        GameObject& ours = AddBox({480.0f, 150.0f}, {20.0f, 20.0f}, CollisionType::CoverSoft, 0.0f, 20);
        ours.faction = mapped_const_string_ref::Intern(world.playerFactionName.c_str());
        GameObject& theirs = AddBox({520.0f, 150.0f}, {20.0f, 20.0f}, CollisionType::CoverSoft, 0.0f, 20);
        theirs.faction = mapped_const_string_ref::Intern("raiders");
        Projectile& shot = Fire(grenade, {500.0f, 150.0f}, {1.0f, 0.0f});
        flight->Explode(shot);
        EXPECT_EQ(ours.hitPoints, 20 - c.playerLoss) << label;
        EXPECT_EQ(theirs.hitPoints, 20 - 10) << label;
        EXPECT_EQ(shot.damage.Amount, 10) << label << ": the shot keeps its own damage";
        EntitySimulator& entities = simulator.GetEntitySimulator();
        entities.DestroyEntityImmediate(shot);
        entities.DestroyEntityImmediate(ours);
        entities.DestroyEntityImmediate(theirs);
    }
    session.persistent = nullptr;
    test::ClearTable<DifficultyDefinition>();
    if (ownsQuests)
        test::ClearTable<QuestDefinition>();
}

// Box entries: a start inside takes the nearest side's normal; a turned box gives a turned normal.
TEST_F(ProjectileHitsTest, BoxEntriesAndNormals)
{
    GameObject& box = AddBox({500.0f, 100.0f}, {100.0f, 40.0f}, CollisionType::CoverHard);
    struct Case
    {
        const char* name;
        fpVector2 start;
        fpVector2 normal;
    };
    // The box spans x 450..550, y 80..120.
    const std::vector<Case> cases{
        {"near the top edge (low y)", {500.0f, 82.0f}, {0.0f, -1.0f}},
        {"near the bottom edge (high y)", {500.0f, 118.0f}, {0.0f, 1.0f}},
        {"near the left side", {452.0f, 100.0f}, {-1.0f, 0.0f}},
        {"near the right side", {548.0f, 100.0f}, {1.0f, 0.0f}},
        {"a corner ties toward the vertical choice", {452.0f, 82.0f}, {0.0f, -1.0f}},
    };
    std::vector<HitCandidate> candidates;
    for (const Case& c : cases) {
        flight->QueryObjects(c.start, c.start + fpVector2(5.0f, 0.0f), 0x80, false, candidates);
        ASSERT_EQ(candidates.size(), 1u) << c.name;
        EXPECT_EQ(candidates[0].object, &box) << c.name;
        EXPECT_EQ(candidates[0].t, 0.0f) << c.name;
        EXPECT_EQ(candidates[0].oneMinusT, 1.0f) << c.name;
        EXPECT_EQ(candidates[0].point, c.start) << c.name;
        EXPECT_EQ(candidates[0].normal, c.normal) << c.name;
    }

    // Entering from the left along the box's axis at 30 degrees: the normal is turned alike.
    const float angle = 30.0f * 3.14159265f / 180.0f;
    box.angle = angle;
    const fpVector2 axis{std::cos(angle), std::sin(angle)};
    const fpVector2 start = fpVector2(500.0f, 100.0f) - axis * 100.0f;
    flight->QueryObjects(start, start + axis * 80.0f, 0x80, false, candidates);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_NEAR(candidates[0].t, 50.0f / 80.0f, 1e-4f);
    EXPECT_NEAR(candidates[0].normal.x, -axis.x, 1e-5f);
    EXPECT_NEAR(candidates[0].normal.y, -axis.y, 1e-5f);
    flight->QueryObjects(start, start + axis * 40.0f, 0x80, false, candidates);
    EXPECT_TRUE(candidates.empty()) << "a segment that ends before the box";
}

// A preview records its hits but leaves the world state, sounds, entities, damage and effects alone.
TEST_F(ProjectileHitsTest, PreviewsOnlyRecord)
{
    const std::string name = DefineShot("aim", [](ProjectileDefinition& d) {
        d.Distance = 0.0f;
        d.Effects = {mapped_const_string_ref::Intern("spark")};
    });
    Projectile& shot = Preview(name, {300.0f, 88.0f}, {1.0f, 0.0f}, shooter->id);
    const auto stateBytes = [&] {
        OutputArchive output(1024);
        world.Save(output);
        simulator.GetEntitySimulator().SaveEntities(output);
        return test::BytesOf(output);
    };
    const std::vector<std::uint8_t> before = stateBytes();
    const std::size_t sounds = session.soundRequests.size();
    const std::size_t entities = world.registry.All().size();
    // Through the hat, into the head, onto the shield.
    const std::vector<std::pair<float, ProjectileEventKind>> cases{{88.0f, kPass}, {100.0f, kHit}, {150.0f, kStop}};
    for (const auto& [y, second] : cases) {
        shot.SetPosition({300.0f, y});
        flight->PreviewTrajectory(shot);
        ASSERT_GE(shot.events.size(), 2u) << y;
        EXPECT_EQ(shot.events[1].kind, second) << y;
        EXPECT_EQ(shot.events.back().kind, kStop) << y;
    }
    EXPECT_EQ(stateBytes(), before);
    EXPECT_EQ(session.soundRequests.size(), sounds);
    EXPECT_EQ(world.registry.All().size(), entities);
    EXPECT_EQ(enemy->hitPoints, 10);
    EXPECT_FALSE(enemy->hat.empty());
    EXPECT_FALSE(shot.effectsSpawned);
}

// The material of a tile hit comes from the tileset; a cell naming a tile past its end has none.
TEST_F(ProjectileHitsTest, TileMaterialsStayInsideTheTileset)
{
    ProjectileHitEvent event;
    event.kind = kStop;
    event.tileMap = map->id;
    struct Case
    {
        std::uint32_t cell;
        bool found;
    };
    for (const Case& c : {Case{1u | cell::kSolid, true}, Case{0u, false}, Case{2u, false}, Case{0x3ffu, false}}) {
        event.cell = c.cell;
        const MaterialDefinition* material = flight->GetHitMaterial(event);
        EXPECT_EQ(material != nullptr, c.found) << c.cell;
    }
    event.tileMap = {};
    event.entity = enemy->id;
    const MaterialDefinition* flesh = flight->GetHitMaterial(event);
    ASSERT_NE(flesh, nullptr);
    EXPECT_EQ(flesh->Name.str(), "flesh");
}

// A pending hat flies once the shot is more than 0.04 s or 240 units past it, or once a later
// event is on another object; a later event on the same unit takes the hat's place.
TEST_F(ProjectileHitsTest, PendingHatsWaitForTimeDistanceOrTheNextEvent)
{
    const std::string name = DefineShot("pending", {});
    struct Case
    {
        const char* name;
        float seconds;
        float distance;
        // After the pass-through: none, a hit on the same unit, a stop at a wall.
        int later;
        bool knocked;
        bool kept;
    };
    const std::vector<Case> cases{
        {"close in time and space", 0.03f, 200.0f, 0, false, true},
        {"later than 0.04 s", 0.05f, 10.0f, 0, true, false},
        {"farther than 240 units", 0.01f, 250.0f, 0, true, false},
        {"the same unit next", 0.0f, 0.0f, 1, false, false},
        {"a wall next", 0.0f, 0.0f, 2, true, false},
    };
    for (const Case& c : cases) {
        enemy->hat = mapped_const_string_ref::Intern("cap");
        enemy->hatLost = false;
        Projectile& shot = Fire(name, {300.0f, 88.0f}, {1.0f, 0.0f});
        shot.points = {{0.0f, 300.0f, 88.0f}, {0.1f, 760.0f, 88.0f}};
        ProjectileHitEvent start;
        ProjectileHitEvent pass;
        pass.kind = kPass;
        pass.entity = enemy->id;
        pass.velocity = {600.0f, 0.0f};
        pass.point = 1;
        shot.events = {start, pass};
        if (c.later != 0) {
            ProjectileHitEvent next;
            next.kind = c.later == 1 ? kHit : kStop;
            next.entity = c.later == 1 ? enemy->id : Entity::ID();
            next.point = 1;
            shot.events.push_back(next);
        }
        shot.pendingHats = {{enemy->id, 1}};
        shot.elapsed = 0.1f + c.seconds;
        shot.SetPosition({760.0f + c.distance, 88.0f});
        flight->ProcessPendingHats(shot);
        EXPECT_EQ(enemy->hat.empty(), c.knocked) << c.name;
        EXPECT_EQ(enemy->hatLost, c.knocked) << c.name;
        EXPECT_EQ(shot.pendingHats.size(), c.kept ? 1u : 0u) << c.name;
    }
}

// The battle's projectile port is the member: a live shot that stops runs its end effects when
// its destruction is requested; a preview never does.
TEST_F(ProjectileHitsTest, TheEndOfAFlightRunsTheEndEffects)
{
    const std::string name = DefineShot("shell", [](ProjectileDefinition& d) {
        d.Distance = 0.0f;
        d.EffectOnEnd = mapped_const_string_ref::Intern("spark");
        d.CameraShake.Distance = 5.0f;
        d.CameraShake.Time = 0.5f;
    });
    Projectile& preview = Preview(name, {300.0f, 30.0f}, {1.0f, 0.0f});
    flight->PreviewTrajectory(preview);
    EXPECT_EQ(CountEffects("spark"), 0);
    EXPECT_EQ(world.cameraState.shakeRemaining, 0.0f);

    Projectile& live = Fire(name, {300.0f, 30.0f}, {1.0f, 0.0f});
    FlyAll();
    ASSERT_NE(live.destroyState, 0);
    EXPECT_EQ(CountEffects("spark"), 1);
    EXPECT_FLOAT_EQ(world.cameraState.shakeRemaining, 0.5f);
    EXPECT_FLOAT_EQ(world.cameraState.shakeStrength, 5.0f);
    EXPECT_NEAR(live.GetPosition().x, 1200.0f - 1.5f, 1e-3f) << "placed where it stopped";
}

} // namespace projectile_hits_test
} // namespace qrn
