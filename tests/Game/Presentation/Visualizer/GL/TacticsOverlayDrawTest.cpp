// The battle overlay drawn for real and read back: the move range's floor lines and link
// connectors, the walk strip along the floor anchors, the boxes around objects, what the
// overlay leaves out off the player's turn, and the letterbox bands.
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Game/Actions/Action.h"
#include "Game/Battle/Sequence.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Navigation/PathTree.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Presentation/Visualizer/TacticsOverlay.h"
#include "Game/Presentation/Visualizer/VisualRecords.h"
#include "Game/World/Actor.h"
#include "Game/World/Graph.h"
#include "Game/World/World.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"
#include "tests/Game/Presentation/Visualizer/GL/OverlayDrawSupport.h"

namespace qrn::gltest {
namespace tactics_overlay_draw_test {

// A graph without nodes: the move range only has to exist for the overlay to draw.
class NoGraph : public IGraphMap
{
public:
    GraphNode* GetNode(const iVector2&) override { return nullptr; }
    void ResetSearch() override {}
    void ResetMarkedSearch() override {}
};

// Black: the lines add onto what lies under them.
constexpr Rgb kBackground{0, 0, 0};
// Not black, so that the black letterbox bands can be told from what lies behind them.
constexpr Rgb kScenery{40, 80, 120};
constexpr Rgb kWalk{0, 200, 0};
constexpr Rgb kRun{200, 0, 0};
constexpr Rgb kStrip{0, 0, 255};
constexpr Rgb kBox{255, 255, 0};
constexpr Rgb kCorner{255, 0, 255};

// Sets up a battle in which the overlay shows everything: the player's turn, a move range, a unit
// with a walking action and a crate to be boxed. Tests then change single pieces of that state,
// call DrawOverlay and probe pixels.
class TacticsOverlayDrawTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        StartPlayersTurn(session_, world_, "player");
        world_.pathTree = std::make_shared<PathTree>(graph_, PathRequest{});

        auto unit = std::make_unique<Actor>(std::make_shared<ActorDefinition>());
        // The id has to be set before the unit is registered and before the turn order below
        // copies its value.
        unit->id = world_.TakeEntityId();
        auto walk = std::make_shared<ActionDefinition>();
        walk->ShowPathUI = true;
        unit->currentAction = ActionPtr(new Action(walk));
        // Phase 1 is the state in which the range shows; the test of the hidden overlay sets 2 for
        // a unit that is performing.
        unit->actionPhase = 1;
        world_.registry.Register(*unit);
        world_.turnOrder = {static_cast<std::int32_t>(unit->id.value)};
        // The registry was given the object itself, whose address does not change when the owning
        // pointer moves.
        unit_ = std::move(unit);

        auto crate = std::make_unique<GameObject>(0, std::make_shared<GameObjectDefinition>());
        crate->id = world_.TakeEntityId();
        // With the offset and size below, the box spans x 950 to 1050 and y 500 to 600; the corner
        // probes at (952, 502) and (1047, 597) lie just inside it.
        crate->SetPosition({1000.0f, 600.0f});
        crate->boundsOffset = {-50.0f, -100.0f};
        crate->boundsSize = {100.0f, 100.0f};
        world_.registry.Register(*crate);
        crate_ = std::move(crate);

        overlay_ = MakeFlatOverlay(world_, {kWalk, kRun, kStrip, kRun});
        TacticsOverlay& o = *overlay_;
        o.boxAction = Flat(kBox, 4);
        o.boxActionCorner = Flat(kCorner, 8);

        // A walk tile and a run tile side by side on the floor of row 5, a rising tile after
        // them, and a tile two rows up reached by a vertical link from (6, 5).
        Fill({2, 5}, false, 4, 0, {});
        // Tiles are 120 by 60 units, so this one spans x 360 to 480 and the floor of row 5 lies at
        // y = 6 * 60 = 360. The tile at (6, 3) has its floor at y = 240.
        Fill({3, 5}, true, 4, 0, {});
        Fill({4, 5}, false, 8, 0, {});
        Fill({6, 5}, false, 4, 0, {});
        Fill({6, 3}, false, 4, 1, {6, 5});
        o.walkBoxes.insert(static_cast<std::int32_t>(crate_->id.value));
    }

    void TearDown() override
    {
        // The overlay holds a pointer to the world, so it goes first. Both objects must leave the
        // registry while they still exist, and the null checks cover a SetUp that returned early.
        overlay_.reset();
        if (crate_)
            world_.registry.Unregister(*crate_);
        if (unit_)
            world_.registry.Unregister(*unit_);
        GLTest::TearDown();
    }

    void Fill(const iVector2& tile, bool run, std::int32_t shapes, std::int32_t linkType, const iVector2& linkEnd)
    {
        RangeTile& record = overlay_->RangeTileAt(tile);
        record.run = run;
        record.shapes = shapes;
        record.linkType = linkType;
        record.linkEnd = linkEnd;
        // The left, middle and right cell of the tile's bottom row, half a tile apart: 240, 300
        // and 360 for tile (2, 5).
        for (const iVector2& cell : {iVector2(0, 2), iVector2(1, 2), iVector2(2, 2)})
            record.Anchor(cell);
    }

    void DrawOverlay()
    {
        BeginFrame(static_cast<uint8_t>(kBackground[0]), static_cast<uint8_t>(kBackground[1]),
                   static_cast<uint8_t>(kBackground[2]));
        RenderContext context;
        context.quadBatch = quads.get();
        context.primitiveBatch = primitives.get();
        // The batch must be open before the overlay adds quads to it, and the flush afterwards
        // draws those still held, so that the pixels can be read.
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        overlay_->Draw(context);
        quads->Flush();
    }

    struct Probe
    {
        float x, y;
        Rgb colour;
        const char* what;
    };
    void Check(const std::vector<Probe>& probes)
    {
        for (const Probe& p : probes)
            ExpectNear(PixelAt(p.x, p.y), p.colour, 3, p.what);
    }

    NoGraph graph_;
    GameSession session_;
    // Takes the session's address, so session_ has to be declared before it; members are built in
    // this order and destroyed in reverse.
    World world_{&session_};
    std::unique_ptr<Actor> unit_;
    std::unique_ptr<GameObject> crate_;
    std::unique_ptr<TacticsOverlay> overlay_;
};

// The probes come in pairs inside and outside a shape. The band around y = 360 still covers 366
// but no longer 376, and the connector is hit at y = 300, half way between the floors at 240 and
// 360.
TEST_F(TacticsOverlayDrawTest, RangeLinesLieOnTheReachableFloorsWithTheConnectorsAndBoxesAroundObjects)
{
    DrawOverlay();
    Check({
        {300, 360, kWalk, "walk tile's floor"},
        {300, 366, kWalk, "inside the band's half width"},
        {300, 376, kBackground, "below the band"},
        {300, 340, kBackground, "above the band"},
        {420, 360, kRun, "run tile's floor"},
        // The rising floor runs from (480, 360) up to (600, 300).
        {540, 330, kWalk, "the slope's middle anchor"},
        {570, 360, kBackground, "under the slope"},
        // The vertical link joins the middle anchors of (6, 3) and (6, 5).
        {780, 300, kWalk, "the vertical connector"},
        {750, 240, kWalk, "the upper tile's floor"},
        {1000, 550, kBox, "the box over the crate"},
        {952, 502, kCorner, "top-left corner"},
        {1047, 597, kCorner, "bottom-right corner"},
        {940, 550, kBackground, "beside the crate"},
    });
}

TEST_F(TacticsOverlayDrawTest, TheWalkStripRunsThroughTheFloorAnchorsOfThePath)
{
    // The unit's tile (2, 5) to the goal (4, 5) along the floor.
    for (const float x : {240.0f, 300.0f, 360.0f, 420.0f, 480.0f, 540.0f, 600.0f}) {
        // The points are 60 apart, half a tile, from the left edge of tile 2 to the right edge of
        // tile 4. White leaves the line texture's own blue unchanged.
        LinePoint p;
        p.x = x;
        p.y = 360.0f;
        p.color = PackedColor(0xFFFFFFFFu);
        overlay_->walkLine.push_back(p);
    }
    // Without this the green and red range lines would add to the blue strip on the same floor.
    overlay_->rangeTiles.clear();
    overlay_->walkBoxes.clear();
    DrawOverlay();
    Check({
        {300, 360, kStrip, "first anchor step"},
        {420, 375, kStrip, "within the strip's half width of 20"},
        {540, 360, kStrip, "goal tile's middle anchor"},
        {420, 390, kBackground, "below the strip"},
        {700, 360, kBackground, "past the goal"},
    });
}

TEST_F(TacticsOverlayDrawTest, NothingOfTheRangeOrPathShowsOffThePlayersTurnOrWhileStaged)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each gets what
        // it changes through its parameters.
        void (*change)(World&, Actor&, TacticsOverlay&);
    };
    const Case cases[] = {
        {"enemy turn", [](World& w, Actor&, TacticsOverlay&) { w.factionOrder = {"enemy"}; }},
        {"input frozen", [](World& w, Actor&, TacticsOverlay&) { w.inputFreeze = 1; }},
        {"no move range", [](World& w, Actor&, TacticsOverlay&) { w.pathTree.reset(); }},
        {"departing",
         [](World& w, Actor&, TacticsOverlay&) {
             auto step = std::make_shared<Sequence>();
             step->key = "evac";
             w.sequenceQueue = {step};
         }},
        {"performing", [](World&, Actor& a, TacticsOverlay&) { a.actionPhase = 2; }},
        {"no action", [](World&, Actor& a, TacticsOverlay&) { a.currentAction.reset(); }},
        {"debug switch", [](World&, Actor&, TacticsOverlay& o) { o.disablePath = true; }},
        {"free mode", [](World& w, Actor&, TacticsOverlay&) { w.gameSession->SetGameState(GameState::Roaming); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These copies keep the range and the action alive through the cases that reset them, so
        // both can be put back afterwards.
        const std::shared_ptr<PathTree> range = world_.pathTree;
        const ActionPtr action = unit_->currentAction;
        c.change(world_, *unit_, *overlay_);
        DrawOverlay();
        Check({{300, 360, kBackground, "walk tile's floor"}, {1000, 550, kBackground, "the crate's box"}});
        // Back to the player's turn for the next case.
        world_.factionOrder = {"player"};
        world_.inputFreeze = 0;
        world_.pathTree = range;
        world_.sequenceQueue.clear();
        unit_->actionPhase = 1;
        unit_->currentAction = action;
        overlay_->disablePath = false;
        session_.SetGameState(GameState::Tactics);
    }
    // Shows that the state really was restored. Otherwise a later case could pass only because an
    // earlier one had left the overlay hidden.
    DrawOverlay();
    Check({{300, 360, kWalk, "walk tile's floor, shown again"}});
}

TEST_F(TacticsOverlayDrawTest, LetterboxBandsEaseInToTheirFullHeight)
{
    // The band heights below assume that the view shows the full design screen, so the test stops
    // if it does not.
    const ScreenView* view = FindScreenView(0);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->visibleArea, fpRect(0.0f, 0.0f, 1920.0f, 1080.0f));
    Letterbox letterbox;
    // With an ease time of 1, progress can be read directly as the eased fraction.
    letterbox.easeTime = 1.0f;
    // 1920 / 2.4 = 800 framed: bands of (1080 - 800) / 2 = 140.
    letterbox.currentRatio = 2.4f;
    struct Case
    {
        float progress;
        float band;
    };
    // Half the ease time: 1 - (1 - 1/2)^2 = 3/4 of the band.
    const Case cases[] = {{1.0f, 140.0f}, {0.5f, 105.0f}};
    for (const Case& c : cases) {
        letterbox.progress = c.progress;
        BeginFrame(static_cast<uint8_t>(kScenery[0]), static_cast<uint8_t>(kScenery[1]),
                   static_cast<uint8_t>(kScenery[2]));
        RenderContext context;
        context.viewIndex = 0;
        context.quadBatch = quads.get();
        context.primitiveBatch = primitives.get();
        letterbox.Draw(context);
        const Rgb black{0, 0, 0};
        Check({
            {960, 2, black, "top band's top"},
            {960, c.band - 3, black, "top band's edge"},
            {960, c.band + 3, kScenery, "below the top band"},
            {960, 1080 - c.band + 3, black, "bottom band's edge"},
            {960, 1080 - c.band - 3, kScenery, "above the bottom band"},
            {10, 1077, black, "bottom band's corner"},
        });
    }
    // No progress: no band.
    letterbox.progress = 0.0f;
    BeginFrame(static_cast<uint8_t>(kScenery[0]), static_cast<uint8_t>(kScenery[1]), static_cast<uint8_t>(kScenery[2]));
    RenderContext context;
    context.primitiveBatch = primitives.get();
    letterbox.Draw(context);
    Check({{960, 2, kScenery, "nothing at the top"}});
}

} // namespace tactics_overlay_draw_test
} // namespace qrn::gltest
