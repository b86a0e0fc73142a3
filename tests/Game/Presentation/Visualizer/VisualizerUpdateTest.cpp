/*
 * Drives a headless visualizer through its update and checks the presentation state it derives
 * from the world. Most tests set fields on the world, session or visualizer, call Step with a
 * chosen number of seconds, then compare results worked out by hand. The trail tests call
 * UpdateProjectileTrail and UpdateTrails directly, so laying points and ageing them can be checked
 * apart. State carries over between steps within one test, so in the staged tables the order of
 * the rows matters. Two derived fixtures add ready-made trails and a tile map with props.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include <box2d/b2_dynamic_tree.h>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/Base/TrailDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/World/Actor.h"
#include "Game/World/GameObject.h"
#include "Game/World/Projectile.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/Presentation/Visualizer/VisualizerStepSupport.h"
#include "tests/Game/World/WorldTestSupport.h"
#include "tests/Support/CharacterContent.h"

namespace qrn {
namespace visualizer_update_test {

using VisualizerUpdateTest = test::HeadlessVisualizer;

// At this step a rate of 900 per second becomes exactly 15, which lets the aim icon test count
// alpha in whole steps.
constexpr float kStep = 1.0f / 60.0f;

// Definition and object get the same hit points, so the object starts at full health. Its bounds
// run from 20 left to 20 right and from 40 above up to the position itself, which puts their
// centre at (0, -20) from the position.
std::unique_ptr<GameObject> MakeObject(std::int32_t maxHitPoints, const fpVector2& position)
{
    auto definition = std::make_shared<GameObjectDefinition>();
    definition->HitPoints = maxHitPoints;
    auto object = std::make_unique<GameObject>(0, definition);
    object->hitPoints = maxHitPoints;
    object->boundsOffset = fpVector2(-20.0f, -40.0f);
    object->boundsSize = fpVector2(40.0f, 40.0f);
    object->SetPosition(position);
    return object;
}

// The active unit of the turn.
Actor& MakeActive(test::HeadlessVisualizer& f, Actor& actor)
{
    // The turn order stores the id, not the actor, so the actor must have been added to the world
    // under its final id before this is called.
    f.world.turnOrder = {static_cast<std::int32_t>(actor.id.value)};
    f.world.turnIndex = 0;
    return actor;
}

// The bounds are left as constructed; a test that depends on them, such as the actor bar one, sets
// them itself.
std::unique_ptr<Actor> MakeUnit()
{
    auto definition = std::make_shared<ActorDefinition>();
    definition->HitPoints = 4;
    return std::make_unique<Actor>(definition);
}

TEST_F(VisualizerUpdateTest, AStepOfZeroRefreshesCameraCullRectangleAndBeamEnds)
{
    // The cull rectangle is the view grown by 5% of its size on each side: 50 across and 25 down
    // here, so (100, 200, 1000, 500) becomes (50, 175, 1100, 550).
    world.camera.visibleRect = fpRect(100.0f, 200.0f, 1000.0f, 500.0f);
    GameObject& a = Add(MakeObject(5, fpVector2(0.0f, 0.0f)), 1);
    Add(MakeObject(5, fpVector2(400.0f, 100.0f)), 2);
    world.shieldPairs = {{1, 2}};

    // No time passes, so whatever changes here is recomputed on each step instead of being eased
    // toward.
    Step(0.0f);
    EXPECT_EQ(visualizer->camera.visibleRect, fpRect(100.0f, 200.0f, 1000.0f, 500.0f));
    EXPECT_EQ(visualizer->cullRect, fpRect(50.0f, 175.0f, 1100.0f, 550.0f));
    ASSERT_EQ(visualizer->beams.size(), 1u);
    // Each end is the centre of its entity's bounds.
    EXPECT_EQ(visualizer->beams[0].from, fpVector2(0.0f, -20.0f));
    EXPECT_EQ(visualizer->beams[0].to, fpVector2(400.0f, 80.0f));

    world.camera.visibleRect = fpRect(0.0f, 0.0f, 200.0f, 100.0f);
    // The beam already exists, so this checks that its ends follow a moving entity: the new centre
    // is (-50, 10 - 20) = (-50, -10).
    a.SetPosition(fpVector2(-50.0f, 10.0f));
    Step(0.0f);
    EXPECT_EQ(visualizer->cullRect, fpRect(-10.0f, -5.0f, 220.0f, 110.0f));
    EXPECT_EQ(visualizer->beams[0].from, fpVector2(-50.0f, -10.0f));
    EXPECT_FLOAT_EQ(visualizer->beams[0].age, 0.0f);
}

TEST_F(VisualizerUpdateTest, TheTravelStreaksFadeInOverFiveSecondsAndOutOverOne)
{
    struct Case
    {
        float start;
        bool travelling;
        float seconds;
        float expected;
    };
    // Fading in runs at 1/5 per second, so 1 s gives 0.2, and 9 s is held at 1. Fading out runs at
    // 1 per second, so 0.3 is used up well before 2 s and is held at 0.
    const Case cases[] = {
        {0.0f, true, 1.0f, 0.2f},  {0.0f, true, 5.0f, 1.0f},  {0.0f, true, 9.0f, 1.0f},
        {1.0f, false, 0.5f, 0.5f}, {1.0f, false, 1.0f, 0.0f}, {0.3f, false, 2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Writing the start value directly makes the cases independent of one another.
        visualizer->speedTrailIntensity = c.start;
        session.travelling = c.travelling;
        // Without the "speed_trail" effect the intensity is still kept.
        Step(c.seconds);
        EXPECT_NEAR(visualizer->speedTrailIntensity, c.expected, 1e-5f) << c.start << " " << c.seconds;
        EXPECT_FLOAT_EQ(session.travelFade, visualizer->speedTrailIntensity);
    }
}

TEST_F(VisualizerUpdateTest, TheTravelStreaksTakeTheIntensityAndStopEmittingAtOnce)
{
    ParticleEffectDefinition definition;
    visualizer->speedTrail =
        std::make_shared<ParticleEffect>(definition, nullptr, nullptr, std::make_shared<ParticleCommon>());
    // The rectangle is centred on the origin, so the middle of its left edge is (-640, 0) and that
    // of its right edge is (640, 0).
    screen = fpRect(-640.0f, -360.0f, 1280.0f, 720.0f);
    session.travelling = true;
    session.shipSpeed = 300.0f;
    Step(1.0f);
    ParticleCommon& common = visualizer->speedTrail->GetCommon();
    EXPECT_FALSE(common.stopped);
    EXPECT_NEAR(common.emissionScale, 0.2f, 1e-6f);
    // Forward flight: the streaks start at the middle of the left edge.
    EXPECT_EQ(visualizer->speedTrail->GetPosition(), fpVector2(-640.0f, 0.0f));

    // Flying backwards moves the source of the streaks to the opposite edge, within a single step.
    session.shipSpeed = -300.0f;
    Step(kStep);
    EXPECT_EQ(visualizer->speedTrail->GetPosition(), fpVector2(640.0f, 0.0f));

    // Emission stops on the first step without travel, while the intensity still fades: it was
    // about 0.203 and loses 1/60, leaving about 0.187. The last check therefore expects a value
    // above zero.
    session.travelling = false;
    Step(kStep);
    EXPECT_TRUE(common.stopped);
    EXPECT_GT(common.emissionScale, 0.0f);
}

// A trail of one definition, made the way the projectile's first update makes it.
class TrailFixture : public VisualizerUpdateTest
{
protected:
    TrailFixture()
    {
        // The definition table is shared beyond this fixture, so it is emptied before and after
        // each test; otherwise a definition loaded by one test could be found by another.
        test::ClearTable<TrailDefinition>();
        // The width sets how fast u grows along a trail: one unit of distance is 1/64.
        texture_->width = 64.0f;
        texture_->height = 16.0f;
    }
    ~TrailFixture() override { test::ClearTable<TrailDefinition>(); }

    // Adds a projectile and hangs one hand-made trail on it, without going through the definition
    // table. The trails keep a pointer to the one definition_, so a later call also changes the
    // spacing and lifetime seen by earlier trails.
    VisualProjectile& Fire(const std::vector<TrajectoryPoint>& path, float elapsed, const fpVector2& position,
                           float spacing)
    {
        definition_.SegmentSpacing = spacing;
        definition_.LifeTime = 1.0f;
        auto projectile = std::make_unique<Projectile>(std::make_shared<ProjectileDefinition>());
        projectile->points = path;
        projectile->elapsed = elapsed;
        projectile->SetPosition(position);
        // The id is counted up per call, so a test can fire several projectiles without a clash.
        // Adding also creates the visual that the next line looks up.
        Projectile& p = Add(std::move(projectile), ++nextId_);
        VisualProjectile& visual = *visualizer->projectileVisuals.at(p.id.value);
        auto trail = std::make_shared<VisualTrail>();
        trail->texture = Texture::FromPhysical(texture_);
        trail->definition = &definition_;
        visual.trails.push_back(trail);
        // The trail is shared by two lists: the projectile's own, through which points are laid,
        // and the visualizer's, through which they age and expire.
        visualizer->trails.push_back(trail);
        // Marks the trails as made; otherwise the first update would look up the definition's
        // trails itself.
        visual.trailsStarted = true;
        return visual;
    }

    TrailDefinition definition_;
    std::shared_ptr<PhysicalTexture> texture_ = std::make_shared<PhysicalTexture>();
    std::uint32_t nextId_ = 100;
};

TEST_F(TrailFixture, FlightSamplesBecomePointsUnlessTooCloseAndLongGapsAreFilled)
{
    struct Case
    {
        float secondX;
        std::size_t points;
    };
    // Spacing 10: 3 units is under 4 and adds nothing; 5 is one point; 50 is over 17.5, so
    // round(50 / 10) = 5 parts: four between and the sample itself.
    const Case cases[] = {{3.0f, 1}, {5.0f, 2}, {17.0f, 2}, {50.0f, 6}};
    for (const Case& c : cases) {
        // The first number of a sample is its time. With 0.1 s elapsed both samples are due in the
        // same update.
        const std::vector<TrajectoryPoint> path = {{0.0f, 0.0f, 0.0f}, {0.1f, c.secondX, 0.0f}};
        // The projectile sits on its last sample: nothing is laid toward it.
        VisualProjectile& visual = Fire(path, 0.1f, fpVector2(c.secondX, 0.0f), 10.0f);
        visualizer->UpdateProjectileTrail(visual);
        const std::vector<TrailPoint>& points = visual.trails[0]->points;
        ASSERT_EQ(points.size(), c.points) << c.secondX;
        // A sample that is too close still counts as taken, so the 3-unit case reports two samples
        // but one point.
        EXPECT_EQ(visual.trails[0]->samplesTaken, 2u);
        EXPECT_FLOAT_EQ(points.front().x, 0.0f);
        if (c.points > 1) {
            EXPECT_FLOAT_EQ(points.back().x, c.secondX);
        }
        // Points that fill a gap must come before the sample that ends it; appending them after it
        // would make the trail double back.
        for (std::size_t i = 1; i < points.size(); ++i)
            EXPECT_LT(points[i - 1].x, points[i].x) << "in order along the path";
    }
}

TEST_F(TrailFixture, ATrailCatchesUpWithItsProjectileOneSpacingAtATime)
{
    // An empty path leaves the projectile's position as the sole source of points.
    VisualProjectile& visual = Fire({}, 0.0f, fpVector2(0.0f, 0.0f), 10.0f);
    visualizer->UpdateProjectileTrail(visual);
    ASSERT_EQ(visual.trails[0]->points.size(), 1u) << "a trail without samples starts at the projectile";

    // Over 35 units the trail gets points at 10, 20 and 30. The remaining 5 are less than one
    // spacing and add no point yet.
    visual.projectile->SetPosition(fpVector2(0.0f, 35.0f));
    visualizer->UpdateProjectileTrail(visual);
    const std::vector<TrailPoint>& points = visual.trails[0]->points;
    ASSERT_EQ(points.size(), 4u);
    EXPECT_FLOAT_EQ(points[1].y, 10.0f);
    EXPECT_FLOAT_EQ(points[3].y, 30.0f);
    // u follows the distance: 10 units of a 64-pixel picture per point.
    EXPECT_NEAR(points[3].u - points[2].u, 10.0f / 64.0f, 1e-6f);
}

TEST_F(TrailFixture, ASpacingThatIsNotPositiveSkipsTheTrailAndIsReportedOnce)
{
    // One definition exists but has a spacing of zero, and the second name is not in the table at
    // all. Neither may produce a trail, and neither may stop the update.
    test::LoadElements<TrailDefinition>("<Trail><Name>flat</Name><Texture>trail</Texture>"
                                        "<SegmentSpacing>0</SegmentSpacing></Trail>");
    // Capturing starts after the definition is loaded, so the count covers what the updates write.
    test::LogCapture log;
    auto definition = std::make_shared<ProjectileDefinition>();
    definition->Trails = {mapped_const_string_ref::Intern("flat"), mapped_const_string_ref::Intern("absent")};
    // Two projectiles share the definition, which is what shows that the report is made once per
    // definition and not once per projectile.
    for (std::uint32_t id : {201u, 202u}) {
        Projectile& p = Add(std::make_unique<Projectile>(definition), id);
        p.points = {{0.0f, 0.0f, 0.0f}};
        p.SetPosition(fpVector2(100.0f, 0.0f));
        VisualProjectile& visual = *visualizer->projectileVisuals.at(id);
        visualizer->UpdateProjectileTrail(visual);
        // The flag is set even though no trail was made, so the lookup counts as done for this
        // projectile.
        EXPECT_TRUE(visual.trailsStarted);
        EXPECT_TRUE(visual.trails.empty());
    }
    EXPECT_TRUE(visualizer->trails.empty());
    std::size_t reports = 0;
    // A line counts when it names both the field and the trail, so a message about the absent
    // trail does not disturb the total.
    for (const std::string& line : log.Lines())
        reports += line.find("SegmentSpacing") != std::string::npos && line.find("flat") != std::string::npos;
    EXPECT_EQ(reports, 1u);
}

TEST_F(TrailFixture, AStoppedTrailFadesOutAndLeavesTheList)
{
    // With both ends of the range equal, the drift is exactly 10 units down per second and the
    // positions can be predicted.
    definition_.VelocityMin = definition_.VelocityMax = fpVector2(0.0f, 10.0f);
    // Spacing 20: the second sample is too near to fill a gap before it.
    VisualProjectile& visual = Fire({{0.0f, 0.0f, 0.0f}, {0.5f, 20.0f, 0.0f}}, 0.5f, fpVector2(20.0f, 0.0f), 20.0f);
    visualizer->UpdateProjectileTrail(visual);
    // Holding a share of the trail keeps its points readable after the visualizer has dropped it
    // from its list.
    const std::shared_ptr<VisualTrail> trail = visual.trails[0];
    ASSERT_EQ(trail->points.size(), 2u);
    // Laid 0.5 s ago: it already drifted 5 units.
    EXPECT_FLOAT_EQ(trail->points[0].y, 5.0f);
    EXPECT_FLOAT_EQ(trail->points[0].age, 0.5f);

    // The older point expires past the lifetime of 1 s; the newer one 0.5 s later.
    visualizer->UpdateTrails(0.6f);
    ASSERT_EQ(trail->points.size(), 1u);
    EXPECT_FLOAT_EQ(trail->points[0].x, 20.0f);
    EXPECT_FLOAT_EQ(trail->points[0].y, 6.0f);
    ASSERT_EQ(visualizer->trails.size(), 1u);
    // The last point reaches 1.1 s. The emptied trail leaves the list in the same call, not one
    // update later.
    visualizer->UpdateTrails(0.5f);
    EXPECT_TRUE(trail->points.empty());
    EXPECT_TRUE(visualizer->trails.empty());
}

TEST_F(TrailFixture, AClampedTrailDropsThePointsBeforeOneThatRanPastThePicture)
{
    struct Case
    {
        bool clamp;
        std::vector<float> us;
        std::size_t left;
    };
    // u of a whole picture is 1: everything up to the point before the first one past it goes.
    const Case cases[] = {
        {false, {0.2f, 0.5f, 1.2f}, 3},
        {true, {0.2f, 0.5f, 1.2f}, 1},
        {true, {0.2f, 1.5f, 0.6f, 1.1f}, 1},
        {true, {0.2f, 0.5f, 0.9f}, 3},
    };
    for (const Case& c : cases) {
        definition_.UClamp = c.clamp;
        // A long lifetime and an update of zero seconds rule out expiry by age, so a point that
        // disappears was dropped by the clamp.
        definition_.LifeTime = 10.0f;
        auto trail = std::make_shared<VisualTrail>();
        trail->texture = Texture::FromPhysical(texture_);
        trail->definition = &definition_;
        for (const float u : c.us) {
            TrailPoint point;
            point.u = u;
            trail->points.push_back(point);
        }
        visualizer->trails = {trail};
        visualizer->UpdateTrails(0.0f);
        ASSERT_EQ(trail->points.size(), c.left) << c.clamp << " " << c.us.size();
        // The newest point survives in each row, so the trail stays attached at its growing end.
        EXPECT_FLOAT_EQ(trail->points.back().u, c.us.back());
    }
}

TEST_F(VisualizerUpdateTest, ABeamThatLeavesFadesAndOneThatComesBackLaterStartsOver)
{
    Add(MakeObject(5, fpVector2(0.0f, 0.0f)), 1);
    Add(MakeObject(5, fpVector2(100.0f, 0.0f)), 2);
    Add(MakeObject(5, fpVector2(200.0f, 0.0f)), 3);
    world.shieldPairs = {{1, 2}, {2, 3}};
    Step(0.1f);
    ASSERT_EQ(visualizer->beams.size(), 2u);

    // The beam whose pair is gone stays in the list and fades, while the other keeps a fade of
    // zero.
    world.shieldPairs = {{2, 3}};
    Step(0.1f);
    ASSERT_EQ(visualizer->beams.size(), 2u);
    EXPECT_FLOAT_EQ(visualizer->beams[0].fade, 0.1f);
    EXPECT_FLOAT_EQ(visualizer->beams[1].fade, 0.0f);

    // Back while it still fades: the same beam, its fade stops growing.
    world.shieldPairs = {{1, 2}, {2, 3}};
    Step(0.1f);
    ASSERT_EQ(visualizer->beams.size(), 2u);
    // Made at age 0 on the first step.
    EXPECT_FLOAT_EQ(visualizer->beams[0].age, 0.2f);
    EXPECT_FLOAT_EQ(visualizer->beams[0].fade, 0.1f);

    // Fading resumes from the 0.1 s already collected instead of starting again: 0.14 s still
    // shows the beam, 0.16 s removes it.
    world.shieldPairs = {{2, 3}};
    Step(0.04f);
    ASSERT_EQ(visualizer->beams.size(), 2u) << "0.14 s of fading";
    Step(0.02f);
    ASSERT_EQ(visualizer->beams.size(), 1u);
    EXPECT_EQ(visualizer->beams[0].a, 2u);

    // No object has id 0 or 9 here, yet the pair gets a beam. The beams follow the order of the
    // pairs, so the two new ones stand before the surviving {2, 3}. The pair {1, 2} had been
    // removed, so it returns with age and fade at zero.
    world.shieldPairs = {{0, 9}, {1, 2}, {2, 3}};
    Step(0.05f);
    ASSERT_EQ(visualizer->beams.size(), 3u);
    EXPECT_EQ(visualizer->beams[0].a, 0u);
    EXPECT_EQ(visualizer->beams[1].a, 1u);
    EXPECT_FLOAT_EQ(visualizer->beams[1].age, 0.0f);
    EXPECT_FLOAT_EQ(visualizer->beams[1].fade, 0.0f);
}

TEST_F(VisualizerUpdateTest, TheLetterboxKeepsItsRatioWhenTheModeChangesAfterTheEase)
{
    visualizer->letterbox.ratio = 1.8f;
    visualizer->letterbox.thickRatio = 2.4f;
    visualizer->letterbox.easeTime = 1.0f;
    struct Stage
    {
        std::int32_t tension;
        EncounterState phase;
        float seconds;
        std::uint32_t mode;
        float progress;
        float ratio;
    };
    // The rows run in sequence on one letterbox. Progress moves by seconds over the ease time of 1
    // s and is held at 1, so 0.5 + 0.7 gives 1. A new ratio is taken while progress is below 1:
    // docking at full progress keeps 1.8, but boarding at 0.75 switches to 2.4. Easing out also
    // keeps the ratio, so the bars shrink from the shape they had.
    const Stage stages[] = {
        {1, EncounterState::Battle, 0.5f, 0, 0.0f, 1.0f},
        {2, EncounterState::Battle, 0.5f, 1, 0.5f, 1.8f},
        {2, EncounterState::Battle, 0.7f, 1, 1.0f, 1.8f},
        // Thick framing while docking, but the eased-in ratio stays.
        {2, EncounterState::Docking, 0.5f, 2, 1.0f, 1.8f},
        {0, EncounterState::Docking, 0.25f, 0, 0.75f, 1.8f},
        // Back before it eased out: the thick ratio is taken.
        {3, EncounterState::Boarding, 0.1f, 2, 0.85f, 2.4f},
    };
    for (const Stage& s : stages) {
        world.tensionLevel = s.tension;
        world.encounterPhase = s.phase;
        Step(s.seconds);
        EXPECT_EQ(visualizer->letterbox.mode, s.mode) << s.tension;
        EXPECT_NEAR(visualizer->letterbox.progress, s.progress, 1e-5f) << s.tension;
        EXPECT_FLOAT_EQ(visualizer->letterbox.currentRatio, s.ratio) << s.tension;
    }
}

TEST_F(VisualizerUpdateTest, TheAimIconFadesInWholeStepsAndHidesWhenTheAimIsSuppressed)
{
    Actor& actor = MakeActive(*this, Add(MakeUnit(), 7));
    // Spends the change of active unit before aiming begins, so the counted steps below start from
    // a hidden icon.
    Step(kStep);
    actor.aiming = true;
    struct Stage
    {
        int steps;
        bool clear;
        bool suppressed;
        std::uint32_t alpha;
    };
    // 900 per second at 60 steps a second is 15 a step: 255 after 17 steps (0.28 s).
    const Stage stages[] = {
        {16, false, false, 240}, {1, false, false, 255}, {5, false, false, 255},
        {2, true, false, 225},   {1, false, true, 0},    {1, false, false, 15},
    };
    for (const Stage& s : stages) {
        actor.aimClear = s.clear;
        actor.aimSuppressed = s.suppressed;
        for (int i = 0; i < s.steps; ++i)
            Step(kStep);
        // The multiplication copies the alpha into all four bytes, so colour and alpha fade
        // together: 240 gives 0xF0F0F0F0.
        EXPECT_EQ(visualizer->aimIconColor, s.alpha * 0x01010101u) << s.alpha;
    }

    // The aim on a new unit starts hidden.
    Actor& other = MakeActive(*this, Add(MakeUnit(), 8));
    other.aiming = false;
    Step(kStep);
    EXPECT_EQ(visualizer->aimIconColor, 0u);
    EXPECT_EQ(visualizer->lastActorId, 8u);
}

TEST_F(VisualizerUpdateTest, TheAimIconPopsWhileBlockedAndDecays)
{
    Actor& actor = MakeActive(*this, Add(MakeUnit(), 7));
    actor.aimBlocked = true;
    Step(kStep);
    EXPECT_FLOAT_EQ(visualizer->aimIconPop, 1.0f);
    actor.aimBlocked = false;
    // The pop loses 3 per second, so 0.1 s leaves 0.7 and a further second ends at 0 without going
    // negative.
    Step(0.1f);
    EXPECT_NEAR(visualizer->aimIconPop, 0.7f, 1e-6f);
    Step(1.0f);
    EXPECT_FLOAT_EQ(visualizer->aimIconPop, 0.0f);
    // The pulse time wraps every 2 s.
    Step(1.0f);
    // The four steps add up to kStep + 2.1 s, and one wrap of 2 s leaves kStep + 0.1.
    EXPECT_NEAR(visualizer->aimIconTime, kStep + 0.1f, 1e-5f);
}

TEST_F(VisualizerUpdateTest, TheHealthBarEasesToTheHitPointsThenCountsDown)
{
    // The view is centred on the object, because the easing below applies to objects in view.
    world.camera.visibleRect = fpRect(-500.0f, -500.0f, 1000.0f, 1000.0f);
    GameObject& object = Add(MakeObject(50, fpVector2(0.0f, 0.0f)), 3);
    const GameObjectVisual& visual = *visualizer->objectVisuals.at(3);
    Step(0.1f);
    EXPECT_TRUE(visual.visible);
    EXPECT_FLOAT_EQ(visual.barTimer, 0.0f);

    // 25 per second: half the maximum.
    object.hitPoints = 40;
    struct Stage
    {
        int steps;
        float shown;
        float timer;
    };
    // A 0.1 s step moves the shown value by 2.5, so 50 reaches 40 in four steps. The timer is held
    // at 1.5 s while the value moves and starts to run down on the next step: 1.4 after one, 0.4
    // after ten more, then held at 0.
    const Stage stages[] = {{1, 47.5f, 1.5f}, {3, 40.0f, 1.5f}, {1, 40.0f, 1.4f}, {10, 40.0f, 0.4f}, {4, 40.0f, 0.0f}};
    for (const Stage& s : stages) {
        for (int i = 0; i < s.steps; ++i)
            Step(0.1f);
        EXPECT_NEAR(visual.shownHitPoints, s.shown, 1e-4f);
        EXPECT_NEAR(visual.barTimer, s.timer, 1e-4f);
    }

    // Out of view the bar shows the real value and is down.
    object.hitPoints = 10;
    object.SetPosition(fpVector2(5000.0f, 0.0f));
    Step(0.1f);
    EXPECT_FALSE(visual.visible);
    EXPECT_FLOAT_EQ(visual.shownHitPoints, 10.0f);
    EXPECT_FLOAT_EQ(visual.barTimer, 0.0f);
}

TEST_F(VisualizerUpdateTest, ObjectsAreVisibleOnlyWhenTheyOverlapTheView)
{
    world.camera.visibleRect = fpRect(0.0f, 0.0f, 1000.0f, 500.0f);
    visualizer->smallLineHeight = 0.0f;
    struct Case
    {
        fpVector2 position;
        bool visible;
    };
    // The visual box is (-20, -40, 40, 80) around the position; touching edges do not count.
    const Case cases[] = {{{500.0f, 250.0f}, true},  {{-20.0f, 250.0f}, false}, {{-19.0f, 250.0f}, true},
                          {{500.0f, 540.0f}, false}, {{500.0f, 539.0f}, true},  {{1020.0f, 10.0f}, false}};
    std::uint32_t id = 60;
    for (const Case& c : cases)
        Add(MakeObject(1, c.position), ++id);
    Step(kStep);
    // The ids are counted up before use, so they run from 61 to 66; starting over from the same
    // number pairs each case with its object again.
    id = 60;
    for (const Case& c : cases)
        EXPECT_EQ(visualizer->objectVisuals.at(++id)->visible, c.visible) << c.position.x << "," << c.position.y;

    // Ambient occlusion reaches 5% past each edge, so objects there are kept up to date too.
    visualizer->aoEnabled = true;
    Step(kStep);
    EXPECT_TRUE(visualizer->objectVisuals.at(62)->visible);
    EXPECT_TRUE(visualizer->objectVisuals.at(66)->visible);
}

TEST_F(VisualizerUpdateTest, ATransitionStopsTheUpdateAfterTheFades)
{
    session.transition = true;
    visualizer->overlayAlpha = 0.0f;
    world.camera.visibleRect = fpRect(0.0f, 0.0f, 100.0f, 100.0f);
    // In the letterbox test this tension selects a mode other than 0, so a mode of 0 below shows
    // that the update ended before that stage.
    world.tensionLevel = 2;
    Step(0.1f);
    // The overlay gains 4 per second even during a transition, and the cull rectangle is refreshed
    // as well.
    EXPECT_NEAR(visualizer->overlayAlpha, 0.4f, 1e-6f);
    EXPECT_EQ(visualizer->cullRect, fpRect(-5.0f, -5.0f, 110.0f, 110.0f));
    EXPECT_EQ(visualizer->letterbox.mode, 0u) << "the letterbox waits";
}

TEST_F(VisualizerUpdateTest, TheActorBarPointsFromTheViewEdgeAtUnitsOfOtherFactions)
{
    world.camera.visibleRect = fpRect(0.0f, 0.0f, 1000.0f, 500.0f);
    // One still keyframe is all a sprite needs to place itself.
    const SpriteKeyframe still{};
    visualizer->actorBar = SpritePtr(new Sprite());
    // The sprite keeps a plain pointer to this local keyframe, so it must be released before the
    // test returns.
    visualizer->actorBar->keyframes = &still;
    visualizer->actorBar->keyframeCount = 1;
    Actor& actor = MakeActive(*this, Add(MakeUnit(), 7));
    actor.isCombatant = true;
    actor.boundsOffset = fpVector2(-20.0f, -40.0f);
    actor.boundsSize = fpVector2(40.0f, 40.0f);
    struct Case
    {
        const char* faction;
        fpVector2 position;
        fpVector2 barPosition;
        float rotation;
        float alpha;
    };
    // The view less 60 on each side is (60, 60, 880, 380), centred on (500, 250).
    const float pointing = std::atan2(-20.0f, 1500.0f) + static_cast<float>(M_PI) * 0.5f;
    // The bar sits where that line crosses the inset edge at x = 940, which is 1060 of 1500 back
    // from the target: y = 230 + 14.13 = 244.13. In the last row the bar is placed the same way
    // but is transparent, so faction affects its colour and not its position.
    const Case cases[] = {
        {"robots", {2000.0f, 250.0f}, {940.0f, 230.0f + 20.0f * 1060.0f / 1500.0f}, pointing, 1.0f},
        // In view: on the unit, upright.
        {"robots", {500.0f, 300.0f}, {500.0f, 300.0f}, 0.0f, 1.0f},
        {"cowbots", {2000.0f, 250.0f}, {940.0f, 230.0f + 20.0f * 1060.0f / 1500.0f}, pointing, 0.0f},
    };
    for (const Case& c : cases) {
        actor.faction = mapped_const_string_ref::Intern(c.faction);
        actor.SetPosition(c.position);
        Step(kStep);
        const Sprite& bar = *visualizer->actorBar;
        EXPECT_NEAR(bar.position.x, c.barPosition.x, 1e-2f) << c.faction << " " << c.position.x;
        EXPECT_NEAR(bar.position.y, c.barPosition.y, 1e-2f) << c.faction << " " << c.position.x;
        EXPECT_NEAR(bar.rotation, c.rotation, 1e-5f) << c.faction << " " << c.position.x;
        EXPECT_FLOAT_EQ(bar.color.a, c.alpha) << c.faction;
    }
    {
        // The safe area moves the edge in by half its share of the view on each side: (110, 85).
        SettingsHandler settings;
        // The handler lives for this block alone, so the safe area does not affect the check after
        // it. A share of 0.1 adds 1000 x 0.1 / 2 = 50 across and 25 down to the margin of 60.
        settings.Declare("Screen.SafeAreaScale", "", Variant(0.1f), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
        actor.faction = mapped_const_string_ref::Intern("robots");
        actor.SetPosition(fpVector2(2000.0f, 250.0f));
        Step(kStep);
        const fpVector2 centre(500.0f, 250.0f);
        const float x = 1000.0f - 110.0f;
        EXPECT_NEAR(visualizer->actorBar->position.x, x, 1e-2f);
        // The same crossing for the nearer edge: 890 is 1110 of 1500 back from the target, so y =
        // 230 + 14.8 = 244.8.
        EXPECT_NEAR(visualizer->actorBar->position.y, 230.0f + 20.0f * (2000.0f - x) / (2000.0f - centre.x), 1e-2f);
    }
    actor.isCombatant = false;
    // The faction stays one that shows the bar, so leaving the fight is the sole reason for it to
    // vanish.
    actor.faction = mapped_const_string_ref::Intern("robots");
    Step(kStep);
    EXPECT_FLOAT_EQ(visualizer->actorBar->color.a, 0.0f) << "not in the fight";
    // Releases the sprite while its keyframe still exists; otherwise the visualizer would hold a
    // pointer to a dead local.
    visualizer->actorBar.reset();
}

// One tile map at (600, 0) whose layer (depth 100) holds three props, only the first of them in
// the default view (0, 0, 1280, 720).
class PropCulling : public VisualizerUpdateTest
{
protected:
    // A marker position that no placed prop gets in these tests; an effect still at it was not
    // touched by the step.
    static constexpr fpVector2 kUnmoved{-1.0f, -1.0f};

    PropCulling()
    {
        map_.SetPosition(fpVector2(600.0f, 0.0f));
        auto layer = std::make_shared<TileMapLayer>();
        layer->Depth = 100.0f;
        map_.Layers.push_back(layer);

        // The smallest character that can be posed: one root bone and a single held animation.
        IrcDescription description;
        description.bones = {{"Root", 0}};
        description.animations = {test::HeldAnimation("Idle", 1, test::Pose({{}}))};
        const auto definition = test::LoadDescription(description);

        auto visual = std::make_unique<TileMapVisual>();
        visual->tileMap = &map_;
        TileLayerVisual record;
        record.tileMap = &map_;
        // Moving the owning pointer into the visualizer later does not move the object, so this
        // back pointer stays valid.
        record.visual = visual.get();
        record.propTree = std::make_shared<b2DynamicTree>();
        for (const fpVector2 offset :
             {fpVector2(100.0f, 100.0f), fpVector2(5000.0f, 100.0f), fpVector2(100.0f, 3000.0f)}) {
            Prop prop;
            prop.effect = std::make_shared<HandledRigidCharacter>(definition);
            prop.effect->position = kUnmoved;
            prop.position = offset;
            prop.bounds = fpRect(offset.x, offset.y, 0.0f, 0.0f);
            b2AABB box;
            // The tree works in units of 120 pixels, so 5000 is stored as about 41.67. The boxes
            // are relative to the map, not to the world.
            box.lowerBound.Set(offset.x / 120.0f, offset.y / 120.0f);
            box.upperBound = box.lowerBound;
            // The tree entry carries the prop's index as its user data. It must be created before
            // the prop is appended, while the current count still equals that index.
            record.propTree->CreateProxy(box,
                                         reinterpret_cast<void*>(static_cast<std::uintptr_t>(record.props.size())));
            record.props.push_back(prop);
        }
        visual->layers.push_back(std::move(record));
        visualizer->tileMapVisuals[900] = std::move(visual);
    }

    const std::vector<Prop>& Props() const { return visualizer->tileMapVisuals.at(900)->layers[0].props; }

    TileMap map_;
};

TEST_F(PropCulling, OnlyPropsInViewAreAnimatedAndGetTheirDepthMargin)
{
    struct Case
    {
        const char* name;
        fpRect screen;
        bool stopCulling;
        bool hideLayer;
        bool animated;
        // Half the extra height of the first prop's box: 0.65 x 100 / aspect.
        float marginY;
    };
    // The camera's view stays the same throughout; the screen supplies just the aspect. At 1280 x
    // 720 the vertical margin is 65 x 0.5625 = 36.56, and on a square screen it is the full 65.
    const Case cases[] = {
        {"16:9 window", {0.0f, 0.0f, 1280.0f, 720.0f}, false, false, true, 65.0f * 720.0f / 1280.0f},
        {"square window", {0.0f, 0.0f, 500.0f, 500.0f}, false, false, true, 65.0f},
        // Minimised: no aspect, no vertical margin (and nothing that is not finite).
        {"no height", {0.0f, 0.0f, 1280.0f, 0.0f}, false, false, true, 0.0f},
        {"culling stopped", {0.0f, 0.0f, 1280.0f, 720.0f}, true, false, false, 0.0f},
        {"hidden layer skipped", {0.0f, 0.0f, 1280.0f, 720.0f}, false, true, false, 0.0f},
    };
    for (const Case& c : cases) {
        TileLayerVisual& layer = visualizer->tileMapVisuals.at(900)->layers[0];
        // A step overwrites the box and position of a visible prop, so both are put back;
        // otherwise a later case could pass on results left by an earlier one.
        for (Prop& prop : layer.props) {
            prop.effect->position = kUnmoved;
            prop.bounds = fpRect(prop.position.x, prop.position.y, 0.0f, 0.0f);
        }
        screen = c.screen;
        visualizer->switches.stopPropCulling = c.stopCulling;
        visualizer->switches.cullHiddenLayers = c.hideLayer;
        // The flag and its switch are set together, since the case covers a hidden layer that is
        // being skipped.
        layer.hidden = c.hideLayer;
        Step(kStep);

        const std::vector<Prop>& props = Props();
        // The props out of view keep both their marker and their empty box in every case, whatever
        // the switches say.
        EXPECT_EQ(props[1].effect->position, kUnmoved) << c.name;
        EXPECT_EQ(props[2].effect->position, kUnmoved) << c.name;
        EXPECT_EQ(props[1].bounds, fpRect(5000.0f, 100.0f, 0.0f, 0.0f)) << c.name;
        // Stopping the culling also leaves the visible prop unplaced and its box ungrown, just as
        // skipping the layer does.
        if (!c.animated) {
            EXPECT_EQ(props[0].effect->position, kUnmoved) << c.name;
            EXPECT_EQ(props[0].bounds, fpRect(100.0f, 100.0f, 0.0f, 0.0f)) << c.name;
            continue;
        }
        // Placed on the map; the box stays in the map's frame, grown by 0.65 x depth across.
        EXPECT_EQ(props[0].effect->position, fpVector2(700.0f, 100.0f)) << c.name;
        // The effect is at x = 700 in the world, but the box is measured from the map at 600, so
        // it runs from 35 to 165.
        const fpRect& b = props[0].bounds;
        EXPECT_FLOAT_EQ(b.x, 100.0f - 65.0f) << c.name;
        EXPECT_FLOAT_EQ(b.width, 130.0f) << c.name;
        EXPECT_NEAR(b.y, 100.0f - c.marginY, 1e-3f) << c.name;
        EXPECT_NEAR(b.height, 2.0f * c.marginY, 1e-3f) << c.name;
        EXPECT_TRUE(std::isfinite(b.height)) << c.name;
    }
}

} // namespace visualizer_update_test
} // namespace qrn
