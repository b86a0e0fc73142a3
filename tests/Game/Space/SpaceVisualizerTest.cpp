// The space map's renderer on a recording quad batch: node looks, marks and gates, the draw list's
// order and blend switches, edges and direction lines, culling and the views that draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "Framework/Code/Common/Graphics/Camera2D.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Game/Definitions/Mission/SpaceCharacterDefinition.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Space/SpaceVisualizer.h"
#include "tests/Game/Space/SpaceFixture.h"
#include "tests/Game/Space/SpaceVisualContent.h"
#include "tests/Support/CharacterContent.h"
#include "tests/Support/DesignView.h"

namespace qrn {
namespace space_visualizer_test {

// A quad batch that keeps, for every quad, its picture, the blend and the flushes before it.
class RecordingQuadBatch : public QuadBatch
{
public:
    // Taken as the quad is added, because the batch's blend, flush count and camera change while a
    // frame is drawn and could not be read back afterwards.
    struct Record
    {
        std::string texture;
        std::int32_t blend = 0;
        std::uint64_t flushes = 0;
        // Where the quad's anchor lands: its matrix, then the batch's camera.
        Matrix4 matrix;
        Matrix4 camera;
    };

    RecordingQuadBatch() : QuadBatch(2047) {}
    // The base version is not called, so a recorded quad is not queued in the batch itself.
    void AddQuad(const QuadDescription& d) override
    {
        records.push_back({d.texture != nullptr ? d.texture->name.str() : std::string(), blendMode, flushCount,
                           d.matrix, viewProjection.combined});
    }

    std::vector<Record> records;
};

// One bone, one quad, "Idle" and "Move".
IrcDescription Probe()
{
    IrcDescription d;
    d.textures = {"body.png"};
    d.bones = {{"Root", 0}};
    d.quads = {{"body", 0, 0, {}}};
    const IrcDescription::Frame pose = test::Pose({fpMatrix43()});
    d.animations = {test::HeldAnimation("Idle", 4, pose), test::HeldAnimation("Move", 4, pose)};
    return d;
}

// Gives a test its own definitions, a world with a known visible area and a renderer that draws
// into the recording batch. The usual course is Build, PlaceShip where a ship matters, Step to
// update the visuals, and Draw when recorded quads are to be checked.
class SpaceVisualizerTest : public test::SpaceFixture
{
protected:
    SpaceVisualizerTest()
    {
        previousRandom_ = GetGlobalRandom();
        SetGlobalRandom(&random_);
        test::ClearTable<EncounterDefinition>();
        // "challenge" is a tolva mission as well, so the sprite test can see which of the two
        // wins.
        test::LoadElements<EncounterDefinition>(
            test::Element<EncounterDefinition>("main_mission", "<MissionType>tolva</MissionType>"
                                                               "<SpaceCharacter>mission</SpaceCharacter>") +
            test::Element<EncounterDefinition>("dressed_mission", "<MissionType>tolva</MissionType>"
                                                                  "<SpaceCharacter>dressed</SpaceCharacter>") +
            test::Element<EncounterDefinition>("challenge", "<MissionType>tolva</MissionType>"
                                                            "<IsChallenge>true</IsChallenge>") +
            test::Element<EncounterDefinition>("side_bar", "<MissionType>bar</MissionType>"));
        test::ClearTable<SpaceCharacterDefinition>();
        // The three positions of "mission" differ, so a mark put at the wrong one shows. "hull"
        // has an uneven scale, so that mirroring can be told from a swapped or lost scale.
        test::LoadElements<SpaceCharacterDefinition>(
            test::Element<SpaceCharacterDefinition>("mission",
                                                    "<MissionInfoPosition>0 -70</MissionInfoPosition>"
                                                    "<ReputationIconPosition>40 -40</ReputationIconPosition>"
                                                    "<ReputationGatePosition>0 -60</ReputationGatePosition>") +
            test::Element<SpaceCharacterDefinition>(
                "dressed", "<RigidCharacter Depth=\"100\">Characters/probe.irc</RigidCharacter>"
                           "<MissionInfoPosition>0 -70</MissionInfoPosition>"
                           "<Effects><Effect>spacegame_node_glow</Effect></Effects>") +
            test::Element<SpaceCharacterDefinition>(
                "hull", "<RigidCharacter Scale=\"2 1\" Depth=\"20\">Characters/probe.irc</RigidCharacter>"));
        test::ClearTable<SpaceActorDefinition>();
        test::LoadElements<SpaceActorDefinition>(test::Element<SpaceActorDefinition>(
            "ship", "<SpaceCharacter>hull</SpaceCharacter><Movement MaxSpeed=\"6\"/>"));

        // The visible area is as large as the viewport and centred on the world's origin: x runs
        // from -960 to 960 and y from -540 to 540. A node at 700, -250 is inside it, one at 5000,
        // 0 is outside.
        world.viewport = fpRect(0.0f, 0.0f, 1920.0f, 1080.0f);
        world.camera.visibleRect = fpRect(-960.0f, -540.0f, 1920.0f, 1080.0f);
        context_.quadBatch = &batch_;
    }
    ~SpaceVisualizerTest() override
    {
        // The visualizer holds a pointer to the world, so it goes before the world is cleared and
        // before the character definitions are taken away.
        visualizer_.reset();
        world.Clear();
        test::ClearTable<SpaceCharacterDefinition>();
        SetGlobalRandom(previousRandom_);
    }

    // Nodes reachable and passable unless a test says otherwise; the visualizer built over them.
    void Build(const std::string& nodes, const std::string& edges = "")
    {
        LoadGraph({test::SpaceGraphFile(nodes, edges)});
        // Overwrites the flags as loaded, so a test that wants a blocking or unreachable node has
        // to change it after this call.
        for (SpaceMapNode& node : session.spaceMap.GetNodes()) {
            node.reachable = true;
            node.blocking = false;
        }
        // The graph has to be loaded by now, and the event is raised last so that the visualizer
        // exists when it arrives.
        visualizer_ = std::make_unique<SpaceVisualizer>(&world, content_.Services());
        session.mapOpened.Raise();
    }
    // The player's ship standing at the node.
    SpaceActor& PlaceShip(const std::string& node)
    {
        SpaceActor& ship = world.SpawnActor("ship", Node(node).position);
        world.playerShip = &ship;
        // This tells the visualizer which node the ship is at: tests change legStart to send the
        // ship elsewhere and leave its position alone.
        ship.legStart = &Node(node);
        ship.legPoint = ship.position;
        return ship;
    }
    void Step(float dt = 0.1f)
    {
        clock_ += dt;
        visualizer_->Update(FrameTime{dt, clock_, false});
    }
    VisualSpaceMapNode& Visual(const std::string& node)
    {
        return *visualizer_->nodeVisuals.at(static_cast<std::uint32_t>(Node(node).id));
    }
    std::vector<std::string> EffectNames(const std::string& node)
    {
        std::vector<std::string> names;
        for (const VisualNodeEffect& entry : Visual(node).effects)
            names.push_back(entry.effect->GetDefinition().name.str());
        return names;
    }
    const Texture& Loaded(const char* name) const
    {
        // The loaded pictures stand at the same index as their entries in SpacePictures. A name
        // that is not listed gets the first picture instead of a failure, so pass one of the
        // visualizer's own constants.
        for (std::size_t i = 0; i < test::SpacePictures().size(); ++i)
            if (std::string(test::SpacePictures()[i].name) == name)
                return content_.loaded[i];
        return content_.loaded.front();
    }
    std::size_t CountRecords(const std::string& texture) const
    {
        std::size_t n = 0;
        for (const RecordingQuadBatch::Record& record : batch_.records)
            n += record.texture == texture ? 1 : 0;
        return n;
    }

    test::DesignViewScope view_;
    // The callback writes the probe's file while the members are being set up, before the
    // constructor's body loads the definitions that refer to it.
    test::SpaceVisualContent content_{
        [](const std::string& dir) { test::WriteCharacterFile(dir, "Characters/probe.irc", Probe()); }};
    Random random_;
    Random* previousRandom_ = nullptr;
    double clock_ = 0.0;
    RecordingQuadBatch batch_;
    RenderContext context_;
    std::unique_ptr<SpaceVisualizer> visualizer_;
};

TEST_F(SpaceVisualizerTest, EachNodeKindGetsItsSpriteAndGlowAndAnUnvisitedBarPingsUntilVisited)
{
    Build(test::SpaceNode(1, "plain", 0, 0) + test::SpaceNode(2, "tolva", 100, 0, "main_mission") +
          test::SpaceNode(3, "hard", 200, 0, "challenge") + test::SpaceNode(4, "bar", 300, 0, "side_bar"));
    Step();
    struct Case
    {
        const char* node;
        const char* sprite;
        std::vector<std::string> effects;
    };
    const std::vector<Case> cases = {
        {"plain", SpaceVisualizer::kNodeFriendlyTexture, {SpaceVisualizer::kNodeGlow}},
        {"tolva", SpaceVisualizer::kNodeHostileTexture, {SpaceVisualizer::kHostileNodeGlow}},
        // A challenge that is also a main mission shows the challenge sprite.
        {"hard", SpaceVisualizer::kNodeChallengeTexture, {SpaceVisualizer::kHostileNodeGlow}},
        {"bar", SpaceVisualizer::kNodeFriendlyTexture, {SpaceVisualizer::kMapPing, SpaceVisualizer::kNodeGlow}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Visual(c.node).sprite.texture.physical, Loaded(c.sprite).physical) << c.node;
        EXPECT_EQ(Visual(c.node).sprite.depth, SpaceVisualizer::kNodeDepth) << c.node;
        EXPECT_EQ(EffectNames(c.node), c.effects) << c.node;
    }

    // Visiting the bar changes nothing until the visuals are rebuilt.
    session.persistent->Encounters["side_bar"].Started = true;
    Step();
    EXPECT_EQ(EffectNames("bar").size(), 2u);
    // The event asks for a rebuild and the next Step lets it take effect: Started is read again,
    // the ping is left out and the glow stays.
    session.mapViewReset.Raise();
    Step();
    EXPECT_EQ(EffectNames("bar"), std::vector<std::string>{SpaceVisualizer::kNodeGlow});
}

TEST_F(SpaceVisualizerTest, ThreeObtainableOneEarnedShowsOneActiveAndTwoPassiveMarksInOneRow)
{
    Build(test::SpaceNode(1, "tolva", 0, 0, "main_mission"));
    Node("tolva").tolvaMission = true;
    EncounterProgress& record = session.persistent->Encounters["main_mission"];
    // Three marks in total: one active for what is earned and 3 - 1 = 2 passive for the rest.
    record.ReputationAvailable = 3;
    record.ReputationEarned = 1;
    Step();
    const std::vector<VisualQuad>& quads = Visual("tolva").quads;
    ASSERT_EQ(quads.size(), 3u);
    // Each mark is spaced by its own picture's width and 5.
    const std::vector<std::pair<const char*, fpVector2>> expected = {
        {SpaceVisualizer::kRepActiveTexture, {0.0f, -70.0f}},
        {SpaceVisualizer::kRepPassiveTexture, {15.0f, -70.0f}},
        {SpaceVisualizer::kRepPassiveTexture, {30.0f, -70.0f}},
    };
    // The offsets come to 0, 15 and 30: the step of 15 is a picture width of 10 plus 5, counted
    // from the character's MissionInfoPosition of 0, -70.
    for (std::size_t i = 0; i < quads.size(); ++i) {
        EXPECT_EQ(quads[i].texture.physical, Loaded(expected[i].first).physical) << i;
        EXPECT_EQ(quads[i].offset, expected[i].second) << i;
        // The anchor is a pointer to the node's own position, so the quad depends on the node
        // staying where it is in memory.
        EXPECT_EQ(quads[i].anchor, &Node("tolva").position) << i;
        EXPECT_EQ(quads[i].depth, SpaceVisualizer::kNodeDepth) << i;
    }

    visualizer_->Draw(context_);
    EXPECT_EQ(CountRecords(SpaceVisualizer::kRepActiveTexture), 1u);
    EXPECT_EQ(CountRecords(SpaceVisualizer::kRepPassiveTexture), 2u);
    EXPECT_EQ(CountRecords(SpaceVisualizer::kNodeHostileTexture), 1u);
}

TEST_F(SpaceVisualizerTest, AClosedGateShowsItsMarksAndNumberUntilAMarksRebuildAfterItOpens)
{
    Build(test::SpaceNode(1, "start", 0, 0) + test::SpaceNode(2, "gate", 200, 0, "main_mission"),
          test::SpaceEdge(1, 2));
    SpaceMapNode& gate = Node("gate");
    gate.gate = true;
    gate.requiredReputation = 9;
    PlaceShip("start");
    Step();
    // The reference is kept over the later updates, so rebuilding the marks has to refill this
    // same object and not replace it.
    const VisualSpaceMapNode& visual = Visual("gate");
    ASSERT_EQ(visual.quads.size(), 2u);
    EXPECT_EQ(visual.quads[0].texture.physical, Loaded(SpaceVisualizer::kGateTexture).physical);
    EXPECT_EQ(visual.quads[0].offset, fpVector2(0.0f, -60.0f));
    EXPECT_EQ(visual.quads[1].texture.physical, Loaded(SpaceVisualizer::kRepActiveTexture).physical);
    EXPECT_EQ(visual.quads[1].offset, fpVector2(40.0f, -40.0f));
    ASSERT_NE(visual.label, nullptr);
    EXPECT_EQ(visual.label->text, "9");
    // The label is placed in map coordinates, not relative to the node: x is 200 for the node, 40
    // for the icon and 35 more, which makes 275; y is 0 - 40 - 27 = -67.
    EXPECT_EQ(visual.label->rect, fpRect(200.0f + 40.0f + 35.0f, -40.0f - 27.0f, 200.0f, 100.0f));

    // Opened while the ship is elsewhere: the marks stay until the ship stands on it.
    gate.gate = false;
    Step();
    EXPECT_EQ(visual.quads.size(), 2u);
    // Standing on the node is what brings the rebuild. With the gate open it leaves no marks, and
    // the label goes with them.
    world.playerShip->legStart = &gate;
    Step();
    EXPECT_TRUE(visual.quads.empty());
    EXPECT_EQ(visual.label, nullptr);
}

TEST_F(SpaceVisualizerTest, DrawItemsSortFarFirstThenOrderKindPictureAndSequence)
{
    const Texture& a = Loaded(SpaceVisualizer::kRepActiveTexture);
    const Texture& b = Loaded(SpaceVisualizer::kRepPassiveTexture);
    VisualQuad low;
    VisualQuad high;
    // The sort compares pictures by the address of their physical texture, which can change from
    // run to run. Choosing low and high by that address keeps the expected places valid whichever
    // was allocated first.
    const bool aFirst = a.physical.get() < b.physical.get();
    low.texture = aFirst ? a : b;
    high.texture = aFirst ? b : a;
    using Kind = VisualDrawItem::Kind;
    // These ints just lend addresses to the effect and character items, so the sort must not read
    // through those objects.
    int dummy[4] = {};
    // Appended in this order (sequence 1..); the expected place of each after sorting.
    struct Case
    {
        float depth;
        std::int32_t order;
        Kind kind;
        void* object;
        std::size_t place;
    };
    // Depth 100 comes first: order -1 fills places 0 and 1, order 0 places 2 and 3, order 1 place
    // 4. At depth 60 the effect takes 5, the two low quads 6 and 7, the high quad 8 and the text
    // 9. The low quads, appended third and tenth, differ in sequence alone, so the earlier one
    // wins.
    const std::vector<Case> cases = {
        {60.0f, 0, Kind::Text, &dummy[0], 9},
        {60.0f, 0, Kind::Quad, &high, 8},
        {60.0f, 0, Kind::Quad, &low, 6},
        {100.0f, 0, Kind::Effect, &dummy[1], 2},
        {100.0f, -1, Kind::Effect, &dummy[2], 0},
        {100.0f, 1, Kind::Effect, &dummy[3], 4},
        {100.0f, 0, Kind::Character, &dummy[0], 3},
        {60.0f, 0, Kind::Effect, &dummy[1], 5},
        {100.0f, -1, Kind::Quad, &low, 1},
        {60.0f, 0, Kind::Quad, &low, 7},
    };
    std::vector<VisualDrawItem> items;
    for (std::size_t i = 0; i < cases.size(); ++i)
        items.push_back({cases[i].depth, cases[i].order, cases[i].kind, cases[i].object,
                         static_cast<std::int32_t>(i + 1), PackedColor(0u)});
    // Texts compare by their font page; one text here.
    TextLayout text("x");
    // Replaces the address of an int, from which the comparison could not read a font page.
    items[0].object = &text;
    SortDrawItems(items);
    ASSERT_EQ(items.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(items[cases[i].place].sequence, static_cast<std::int32_t>(i + 1)) << "appended " << i + 1;
}

TEST_F(SpaceVisualizerTest, BlendSwitchesOnlyBetweenEffectsAndTheRest)
{
    // A dressed mission (character at depth 100 with an attached effect and marks at its depth)
    // beside a plain node, and the ship with its look at depth 20: effects and the rest interleave
    // by depth.
    Build(test::SpaceNode(1, "start", 0, 0) + test::SpaceNode(2, "dressed", 200, 0, "dressed_mission"),
          test::SpaceEdge(1, 2));
    Node("dressed").tolvaMission = true;
    session.persistent->Encounters["dressed_mission"].ReputationAvailable = 2;
    PlaceShip("start");
    // Standing still for 0.8 in all is long enough for the direction lines to appear, which the
    // next check confirms.
    for (int i = 0; i < 8; ++i)
        Step();
    ASSERT_FALSE(visualizer_->currentLines.empty());
    const std::uint64_t flushesBefore = batch_.flushCount;
    visualizer_->Draw(context_);

    const std::vector<VisualDrawItem>& items = visualizer_->drawItems;
    ASSERT_FALSE(items.empty());
    std::size_t boundaries = 0;
    // A boundary is a neighbouring pair in which one item is an effect and the other is not. A
    // quad followed by a text costs no switch.
    for (std::size_t i = 1; i < items.size(); ++i) {
        EXPECT_GE(items[i - 1].depth, items[i].depth) << i;
        const bool wasEffect = items[i - 1].kind == VisualDrawItem::Kind::Effect;
        boundaries += wasEffect != (items[i].kind == VisualDrawItem::Kind::Effect) ? 1 : 0;
    }
    // Begun in effect mode: a list that starts with another kind switches once more.
    if (items.front().kind != VisualDrawItem::Kind::Effect)
        ++boundaries;
    // With fewer switches the flush count below would prove little. Three switches, for instance,
    // must give four flushes.
    EXPECT_GE(boundaries, 3u);
    // No overlay effect yet: the edges are skipped, so the flushes are the switches and the last.
    EXPECT_EQ(batch_.flushCount - flushesBefore, boundaries + 1);
    std::size_t effectQuads = 0;
    for (const RecordingQuadBatch::Record& record : batch_.records) {
        // The effects in this scene draw pictures with "spark" in the name, which tells their
        // quads from the rest.
        const bool effect = record.texture.find("spark") != std::string::npos;
        effectQuads += effect ? 1 : 0;
        EXPECT_EQ(record.blend, effect ? 6 : 1) << record.texture;
    }
    // Without this, a draw that recorded no effect quad at all would pass the loop above.
    EXPECT_GT(effectQuads, 0u);
    EXPECT_EQ(CountRecords(SpaceVisualizer::kRepPassiveTexture), 2u);
}

TEST_F(SpaceVisualizerTest, EdgesBetweenBlockingNodesOrToUnreachableOnesAreNeitherDrawnNorOffered)
{
    Build(test::SpaceNode(1, "hub", 0, 0) + test::SpaceNode(2, "open", 300, 0) + test::SpaceNode(3, "blockA", 0, 300) +
              test::SpaceNode(4, "blockB", 300, 300) + test::SpaceNode(5, "far", -300, 0),
          test::SpaceEdge(1, 2) + test::SpaceEdge(3, 4) + test::SpaceEdge(3, 1) + test::SpaceEdge(1, 5));
    Node("blockA").blocking = true;
    Node("blockB").blocking = true;
    Node("far").reachable = false;
    // Edges are skipped as long as there is no overlay, and the count below would be zero.
    visualizer_->SetOverlay(std::make_unique<ColorTextureOverlay>());

    // One two-point strip's quads, as the edges draw them.
    QuadBatch scratch(64);
    scratch.Begin(Matrix4::Identity(), 2);
    // The strip is 300 long like hub-open and blockA-hub, with the same picture and width, so its
    // quad count is what one drawn edge should add.
    const std::vector<LinePoint> one = {{0.0f, 0.0f, PackedColor(SpaceVisualizer::kEdgeColour)},
                                        {300.0f, 0.0f, PackedColor(SpaceVisualizer::kEdgeColour)}};
    DrawLineStrip(scratch, Loaded(SpaceVisualizer::kEdgeStripTexture), one, SpaceVisualizer::kEdgeWidth * 0.5f,
                  SpaceVisualizer::kNodeDepth);
    const std::uint32_t perEdge = scratch.count;
    // A zero would let the later comparison pass with no edge drawn.
    ASSERT_GT(perEdge, 0u);

    // Emptied so that draws from earlier flushes do not get into the sum.
    batch_.lastFlushDraws.clear();
    visualizer_->DrawEdges(context_);
    std::uint32_t drawn = 0;
    for (const std::uint32_t n : batch_.lastFlushDraws)
        drawn += n;
    // hub-open and blockA-hub; not blockA-blockB, not hub-far.
    EXPECT_EQ(drawn, 2 * perEdge);
    EXPECT_EQ(batch_.blendMode, 2);

    // From the blocking node only the way to the hub is offered.
    PlaceShip("blockA");
    for (int i = 0; i < 8; ++i)
        Step();
    ASSERT_EQ(visualizer_->currentLines.size(), 1u);
    // From blockA at 0, 300 to the hub at 0, 0 the direction is 0, -1, an angle of minus a quarter
    // turn. The line starts at the node itself, since this neighbour is not to the side.
    EXPECT_EQ(visualizer_->currentLines[0]->GetRotation(), std::atan2(-1.0f, 0.0f));
    EXPECT_EQ(visualizer_->currentLines[0]->GetPosition(), Node("blockA").position);
}

TEST_F(SpaceVisualizerTest, LinesShowAfterTheShipStandsStillAndFadeOutWhenItLeaves)
{
    // The start is the first end of one edge and the second end of the other, so lines must be
    // found from either end.
    Build(test::SpaceNode(1, "start", 0, 0) + test::SpaceNode(2, "east", 300, 0) + test::SpaceNode(3, "south", 0, 300),
          test::SpaceEdge(1, 2) + test::SpaceEdge(3, 1));
    SpaceActor& ship = PlaceShip("start");
    // Two steps of 0.3 are not yet enough; two more, after the ship has stopped again, are.
    Step(0.3f);
    Step(0.3f);
    EXPECT_TRUE(visualizer_->currentLines.empty());
    // While the ship moves the wait does not advance.
    ship.moving = true;
    Step(0.3f);
    Step(0.3f);
    EXPECT_TRUE(visualizer_->currentLines.empty());
    ship.moving = false;
    Step(0.3f);
    Step(0.3f);
    ASSERT_EQ(visualizer_->currentLines.size(), 2u);
    // Sideways neighbours' lines start 30 out; the one below starts at the node.
    EXPECT_EQ(visualizer_->currentLines[0]->GetPosition(), fpVector2(30.0f, 0.0f));
    EXPECT_EQ(visualizer_->currentLines[1]->GetPosition(), fpVector2(0.0f, 0.0f));

    // Changing legStart is enough to leave the node. The lines are stopped and handed to
    // fadingLines rather than dropped at once, and nodeTime is back at zero, so the wait starts
    // over at "east".
    ship.legStart = &Node("east");
    Step();
    EXPECT_TRUE(visualizer_->currentLines.empty());
    ASSERT_EQ(visualizer_->fadingLines.size(), 2u);
    EXPECT_TRUE(visualizer_->fadingLines[0]->IsStopped());
    EXPECT_EQ(visualizer_->nodeTime, 0.0f);

    // Without a node: no lines and no node forced to update.
    ship.legStart = nullptr;
    // Ten steps add up to 1.0, longer than the 0.8 that brings up lines in other tests, so their
    // absence comes from the missing node.
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_TRUE(visualizer_->currentLines.empty());
    EXPECT_EQ(visualizer_->lastNode, -1);
}

TEST_F(SpaceVisualizerTest, NodesOutsideTheViewNeitherUpdateNorDrawUnlessCullingIsOff)
{
    Build(test::SpaceNode(1, "near", 0, 0) + test::SpaceNode(2, "away", 5000, 0));
    Step();
    // An effect's elapsed time grows when its node is updated, so it shows whether the node was
    // skipped.
    const double nearTime = Visual("near").effects[0].effect->elapsedTime;
    const double awayTime = Visual("away").effects[0].effect->elapsedTime;
    Step();
    EXPECT_GT(Visual("near").effects[0].effect->elapsedTime, nearTime);
    EXPECT_EQ(Visual("away").effects[0].effect->elapsedTime, awayTime);
    visualizer_->Draw(context_);
    EXPECT_EQ(CountRecords(SpaceVisualizer::kNodeFriendlyTexture), 1u);

    visualizer_->culling = false;
    Step();
    EXPECT_GT(Visual("away").effects[0].effect->elapsedTime, awayTime);
    // The first draw left one friendly sprite in the list; kept, it would make the count 3.
    batch_.records.clear();
    visualizer_->Draw(context_);
    EXPECT_EQ(CountRecords(SpaceVisualizer::kNodeFriendlyTexture), 2u);
}

// The view point of a recorded quad's anchor through the perspective it was drawn with, on a view
// of that area (y grows downwards).
fpVector2 DrawnAt(const RecordingQuadBatch::Record& record, const fpRect& area)
{
    const float* m = record.camera.m;
    // The matrix is column-major, so its translation, where the anchor lands, is in elements 12 to
    // 14.
    const float x = record.matrix.m[12], y = record.matrix.m[13], z = record.matrix.m[14];
    const float clipX = m[0] * x + m[4] * y + m[8] * z + m[12];
    const float clipY = m[1] * x + m[5] * y + m[9] * z + m[13];
    // Depth goes into w as well, and dividing by w is what pulls deeper points towards the middle.
    // The point must not lie where w is zero.
    const float clipW = m[3] * x + m[7] * y + m[11] * z + m[15];
    // Clip x from -1 to 1 maps to the area's left to right edge, so 0 on an area 1920 wide gives
    // 960. Clip y is turned round, 1 being the top.
    return {area.x + (clipX / clipW + 1.0f) * 0.5f * area.width, area.y + (1.0f - clipY / clipW) * 0.5f * area.height};
}

// What the dump reports of a node must be where its sprite is drawn, and at depth 0 the point a click
// there picks (the camera's plain view transform).
TEST_F(SpaceVisualizerTest, APointProjectsWhereItsSpriteIsDrawnAndThePlaneWhereClicksPick)
{
    Build(test::SpaceNode(1, "centre", 100, 50) + test::SpaceNode(2, "corner", 700, -250));
    Camera2D& camera = world.camera;
    camera.viewport = world.viewport;
    camera.position = fpVector2(100.0f, 50.0f);
    camera.scale = 1.25f;
    // Has to come after the fields are set: view and inverseView, read further down, follow from
    // them.
    camera.UpdateTransform();
    Step();
    visualizer_->Draw(context_);
    const fpRect area = world.viewport;
    std::vector<fpVector2> drawn;
    for (const RecordingQuadBatch::Record& record : batch_.records)
        if (record.texture == SpaceVisualizer::kNodeFriendlyTexture)
            drawn.push_back(DrawnAt(record, area));
    ASSERT_EQ(drawn.size(), 2u);
    for (const char* name : {"centre", "corner"}) {
        SCOPED_TRACE(name);
        const fpVector2 projected = visualizer_->ProjectToView(Node(name).position, SpaceVisualizer::kNodeDepth);
        // Exactly one sprite must lie within half a unit, so a projection that put both nodes in
        // one place would fail.
        const auto near = [&projected](const fpVector2& at) { return (at - projected).Length() < 0.5f; };
        EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(), near), 1) << projected.x << " " << projected.y;
        // What the briefing places its bubble by.
        EXPECT_LT((visualizer_->NodeOnView(Node(name)) - projected).Length(), 0.01f);
    }
    // The camera's centre stays put at any depth; elsewhere depth pulls a point towards it.
    EXPECT_NEAR(visualizer_->ProjectToView(Node("centre").position, 500.0f).x, 960.0f, 0.01f);
    EXPECT_NEAR(visualizer_->ProjectToView(Node("centre").position, 500.0f).y, 540.0f, 0.01f);
    const fpVector2 corner = Node("corner").position;
    // At depth 0 the perspective and this plain transform must agree. Deeper, the corner's x gets
    // smaller, because the corner is to the right of the middle and depth draws it inwards.
    const fpVector2 flat = camera.view.TransformPoint(corner);
    EXPECT_NEAR(visualizer_->ProjectToView(corner, 0.0f).x, flat.x, 0.01f);
    EXPECT_NEAR(visualizer_->ProjectToView(corner, 0.0f).y, flat.y, 0.01f);
    EXPECT_LT(visualizer_->ProjectToView(corner, SpaceVisualizer::kNodeDepth).x, flat.x);
    const fpVector2 back = camera.inverseView.TransformPoint(visualizer_->ProjectToView(corner, 0.0f));
    EXPECT_LT((back - corner).Length(), 0.01f) << "a click on the plane point picks the node's own position";
}

TEST_F(SpaceVisualizerTest, OnlyTheFirstViewDrawsAndTheScreenProjectionIsRestored)
{
    Build(test::SpaceNode(1, "start", 0, 0));
    // The visuals are updated first, so an empty result for view 1 comes from the view index and
    // not from having nothing to draw.
    Step();
    context_.viewIndex = 1;
    visualizer_->Draw(context_);
    EXPECT_TRUE(batch_.records.empty());
    EXPECT_TRUE(visualizer_->drawItems.empty());
    EXPECT_EQ(batch_.flushCount, 0u);

    context_.viewIndex = 0;
    visualizer_->Draw(context_);
    EXPECT_EQ(CountRecords(SpaceVisualizer::kNodeFriendlyTexture), 1u);
    // The nodes are drawn with a perspective; if it stayed set, whatever uses the batch next would
    // be drawn with it as well.
    EXPECT_TRUE(batch_.viewProjection.orthographic);
}

TEST_F(SpaceVisualizerTest, AGraphReplacedWithoutTheResetEventIsRebuiltBeforeItsNodesAreRead)
{
    Build(test::SpaceNode(1, "old", 0, 0) + test::SpaceNode(2, "gone", 100, 0));
    Step();
    visualizer_->Draw(context_);
    // The old visuals still point at nodes that this load has replaced, and neither mapOpened nor
    // mapViewReset is raised to tell of it.
    LoadGraph({test::SpaceGraphFile(test::SpaceNode(7, "new", 50, 0), "")});
    Node("new").reachable = true;
    // Drawn before the next update: the old visuals are left out rather than read.
    visualizer_->drawItems.clear();
    visualizer_->Draw(context_);
    EXPECT_TRUE(visualizer_->drawItems.empty());
    // The update notices the new graph and rebuilds: the two old entries are gone and id 7 points
    // at the new node.
    Step();
    ASSERT_EQ(visualizer_->nodeVisuals.size(), 1u);
    EXPECT_EQ(visualizer_->nodeVisuals.at(7)->node, &Node("new"));
}

TEST_F(SpaceVisualizerTest, AShipFacingLeftIsMirroredAndItsAnimationRestartsOnlyOnAChange)
{
    Build(test::SpaceNode(1, "start", 0, 0) + test::SpaceNode(2, "west", -300, 0), test::SpaceEdge(1, 2));
    SpaceActor& ship = PlaceShip("start");
    VisualSpaceActor* visual = visualizer_->FindActorVisual(ship.id);
    ASSERT_NE(visual, nullptr);
    ASSERT_NE(visual->character, nullptr);
    Step();
    EXPECT_TRUE(visual->visible);
    EXPECT_EQ(visual->currentAnimation, "Idle");
    EXPECT_EQ(visual->character->scale, fpVector2(2.0f, 1.0f));
    EXPECT_EQ(visual->character->depth, 20.0f);
    ASSERT_EQ(visual->character->player.tracks.size(), 1u);
    // A mark on the running track: a restart would replace it.
    visual->character->player.tracks[0].weight = 0.5f;
    Step();
    // Still one track with the marked weight: the animation was neither restarted nor started a
    // second time.
    ASSERT_EQ(visual->character->player.tracks.size(), 1u);
    EXPECT_EQ(visual->character->player.tracks[0].weight, 0.5f);

    // The sign of the x scale follows the heading, 2 becoming -2, while its size and y stay.
    ship.heading = fpVector2(-1.0f, 0.0f);
    ship.moving = true;
    Step();
    EXPECT_EQ(visual->currentAnimation, "Move");
    EXPECT_EQ(visual->character->scale, fpVector2(-2.0f, 1.0f));

    // The id is copied first, because neither ship nor visual may be used once the actor has been
    // purged.
    const std::uint32_t id = ship.id;
    world.Destroy(ship);
    world.PurgeDestroyed();
    EXPECT_EQ(visualizer_->FindActorVisual(id), nullptr);
}

} // namespace space_visualizer_test
} // namespace qrn
