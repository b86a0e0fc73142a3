// The minimap renderer without a window: the ship picture's cell rules, the icons' draw order and
// visibility, pixel snap, and the quads a frame adds for icons and zones.
#include "Game/Hud/MiniMapRenderer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Actions/ActionRoam.h"
#include "Game/Actions/ActionWalk.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/PointerDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/Graph.h"
#include "Game/World/Pointer.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

#include "tests/Game/World/WorldTestSupport.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/PromptContent.h"

namespace qrn {
namespace minimap_renderer_test {

// Texture names carry no extension: WritePng adds ".png" when it writes the file, while
// definitions intern the bare name.
constexpr const char* kUnitIcon = "Textures/Icons/map_unit";
constexpr const char* kUnitIconOff = "Textures/Icons/map_unit_off";
// Icon sizes tell the quads apart.
constexpr int kUnitW = 4, kUnitH = 8;
// CountSized compares width and height together, so each size here has to stay unique. A 4 x 8
// unit icon turned a quarter becomes 8 x 4, which still matches no other picture.
constexpr int kUnitOffW = 5, kUnitOffH = 5;
constexpr int kSelectionSide = 6;
constexpr int kEvacSide = 2;
constexpr int kObjectiveSide = 3;
constexpr int kMarkerSide = 7;
constexpr const char* kPointerIcon = "Textures/Minimap/pointer_test";
constexpr int kPointerW = 9, kPointerH = 11;
constexpr uint32_t kOut = cell::kOutside;
constexpr uint32_t kSeen = cell::kRevealed;

// Writes a fully white, opaque picture of w x h pixels with four bytes each. The encoded bytes
// reach the string through an iterator range, so zero bytes inside the PNG do not cut it short.
void WritePng(const std::string& dir, const std::string& name, int w, int h)
{
    const std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4), 255);
    const std::vector<uint8_t> png = EncodePngImage(pixels.data(), w, h, {});
    test::WriteContentFile(dir, name + ".png", std::string(png.begin(), png.end()));
}

// The axis-aligned bounds of one quad. Corner order is lost here, so a test that cares about
// mirroring has to read the raw vertices in quads_ instead.
struct QuadBox
{
    float x0, y0, x1, y1;
    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }
};

// A 12 x 8 ship at the world origin: a border of outside cells, the rest unexplored.
class MiniMapRendererTest : public ::testing::Test
{
protected:
    // The pictures are written while content_ is built, ahead of the components and the renderer
    // that use its assets. The map is in the registry before the renderer exists, but its event is
    // raised afterwards, because the renderer can react only once it is constructed.
    MiniMapRendererTest()
        : content_([](const std::string& dir) {
              WritePng(dir, kUnitIcon, kUnitW, kUnitH);
              WritePng(dir, kUnitIconOff, kUnitOffW, kUnitOffH);
              WritePng(dir, "Textures/Minimap/icon_selection", kSelectionSide, kSelectionSide);
              WritePng(dir, "Textures/Minimap/icon_evac", kEvacSide, kEvacSide);
              WritePng(dir, "Textures/Minimap/icon_objective_zone", kObjectiveSide, kObjectiveSide);
              WritePng(dir, "Textures/Minimap/icon_marker", kMarkerSide, kMarkerSide);
              WritePng(dir, kPointerIcon, kPointerW, kPointerH);
          }),
          quads_(2047)
    {
        world_.playerFactionName = "crew";
        components_ = std::make_unique<GameUIComponents>(content_.assets.get(), &content_.input, nullptr, nullptr,
                                                         &world_, nullptr, nullptr);
        // Columns 1 to 10 and rows 1 to 6 are ship, and the ring around them is outside. With
        // cells of 120 x 60 units the map covers 1440 x 480, the rectangle that Frame gives the
        // camera.
        map_ = test::MakeMap(12, 8, [](int c, int r) { return c == 0 || r == 0 || c == 11 || r == 7 ? kOut : 0u; });
        map_->id = world_.TakeEntityId();
        map_->ReferencePosition = map_->GetPosition();
        world_.registry.Register(*map_);
        renderer_ = std::make_shared<MiniMapRenderer>(components_.get(), nullptr, MenuItemDescription{}, SpriteRef());
        world_.onEntityRegistered.Raise(*map_);
        context_.quadBatch = &quads_;
        // Only the corner test draws the camera's corners.
        cornerPiece_ = renderer_->cameraCorner;
        // A blank texture keeps the camera frame out of the batch, so other tests can count quads
        // without allowing for four corner pieces.
        renderer_->cameraCorner = Texture{};
    }
    // The events are raised in the destructor's body because the members, the renderer among them,
    // are still alive there. The objects leave before the map they stand on.
    ~MiniMapRendererTest() override
    {
        for (auto& object : objects_)
            Remove(*object);
        world_.onEntityUnregistered.Raise(*map_);
        world_.registry.Unregister(*map_);
    }

    // Each call makes a fresh definition, so a test can change its flags without touching other
    // objects. Flags are set before the object is added, because registration already decides
    // which icon list it enters.
    std::shared_ptr<GameObjectDefinition> Definition(SmartObjectType type = SmartObjectType::None)
    {
        auto definition = std::make_shared<GameObjectDefinition>();
        definition->SpecialType = type;
        definition->MapIcon = mapped_const_string_ref::Intern(kUnitIcon);
        return definition;
    }

    // Standing on the cell's bottom centre.
    GameObject& Add(std::unique_ptr<GameObject> object, int c, int r, int32_t state = 1)
    {
        // Id, state and faction are set before the event is raised: the renderer works out an
        // icon's order from type and state at registration and files the icon under it.
        object->id = world_.TakeEntityId();
        object->objectState = state;
        object->faction = mapped_const_string_ref::Intern("crew");
        // The extra 59 instead of 60 keeps the point inside its own row. Cell (3, 4) gives (420,
        // 299), and 299 / 60 is still row 4, while 300 would already be row 5.
        object->SetPosition({c * 120.0f + 60.0f, r * 60.0f + 59.0f});
        // A 20 x 20 box whose bottom edge lies on the object's point and which is centred on it
        // sideways.
        object->boundsOffset = {-10.0f, -20.0f};
        object->boundsSize = {20.0f, 20.0f};
        world_.registry.Register(*object);
        world_.onEntityRegistered.Raise(*object);
        // The list owns the object from here on. The object itself stays where it is on the heap
        // when the vector grows, so references returned by earlier calls remain valid.
        objects_.push_back(std::move(object));
        return *objects_.back();
    }
    GameObject& AddObject(int c, int r, int32_t state = 1, SmartObjectType type = SmartObjectType::None)
    {
        return Add(std::make_unique<GameObject>(0, Definition(type)), c, r, state);
    }
    // Takes the object out of the renderer and the registry but does not destroy it. It stays in
    // objects_ until a test erases it there or the fixture ends.
    void Remove(GameObject& object)
    {
        world_.onEntityUnregistered.Raise(object);
        world_.registry.Unregister(object);
    }
    // Sets one bit and keeps the cell's other flags. Nothing tells the renderer, so whatever it
    // worked out in its last update stays as it was until the next Step.
    void Reveal(int c, int r) { map_->GetActiveLayer().CellAt(c, r) |= kSeen; }
    // Icon visibility is worked out in Update and kept, so a test calls this after changing cells
    // or objects and before it looks at an icon's visible flag.
    void Step() { renderer_->Update(FrameParams{1.0f / 60.0f, 0.0, false}); }

    // The quads of one frame in the design view, the camera showing the whole ship.
    std::vector<QuadBox> Frame()
    {
        test::DesignViewScope view;
        // The centre of this rectangle is (720, 240), and it lands on the middle of the view at
        // (960, 540). The tests that check positions build their map origin from these two points.
        world_.camera.visibleRect = fpRect(0.0f, 0.0f, 1440.0f, 480.0f);
        // Emptying the batch first makes the result the quads of this frame alone. Box i belongs
        // to quad i, which lets tests go from a box back to its vertices.
        quads_.count = 0;
        renderer_->Draw(context_);
        std::vector<QuadBox> boxes;
        for (uint32_t i = 0; i < quads_.count; ++i) {
            const auto& q = quads_.vertices[i];
            QuadBox b{q.v[0].x, q.v[0].y, q.v[0].x, q.v[0].y};
            // Taking the minimum and maximum over all corners gives correct bounds for mirrored
            // and turned quads too, where the first corner is not the top left.
            for (const auto& v : q.v) {
                b.x0 = std::min(b.x0, v.x);
                b.y0 = std::min(b.y0, v.y);
                b.x1 = std::max(b.x1, v.x);
                b.y1 = std::max(b.y1, v.y);
            }
            boxes.push_back(b);
        }
        return boxes;
    }
    // The quads whose size is that of a w x h icon at the renderer's scale.
    static int CountSized(const std::vector<QuadBox>& boxes, float w, float h, float scale = 1.0f)
    {
        // Both sides must match within 0.01 pixels, which absorbs float rounding while whole-pixel
        // differences between icons still count.
        return static_cast<int>(std::count_if(boxes.begin(), boxes.end(), [&](const QuadBox& b) {
            return std::abs(b.Width() - w * scale) < 0.01f && std::abs(b.Height() - h * scale) < 0.01f;
        }));
    }

    test::PromptContent content_;
    GameSession session_;
    // Takes the session's address, so session_ has to be declared before it and is destroyed after
    // it.
    World world_{&session_};
    std::unique_ptr<GameUIComponents> components_;
    std::unique_ptr<TileMap> map_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    // Declared after the components, the map and the objects, so it is destroyed before them and
    // never outlives what it points to.
    std::shared_ptr<MiniMapRenderer> renderer_;
    QuadBatch quads_;
    RenderContext context_;
    // The corner texture the renderer loaded, kept so that the corner test can put it back.
    Texture cornerPiece_;
};

TEST(MiniMapPictureTest, CellsShrinkOnTheTargetAsShipsGrowSoEveryShipShowsAtTheSameSize)
{
    const struct
    {
        int32_t count;
        int32_t stretch;
    } cases[] = {{1, 1}, {80, 1}, {85, 1}, {86, 2}, {150, 2}, {170, 2}, {171, 3}, {200, 3}, {256, 3}};
    // The breakpoints fit cells of 18 x 9 target pixels. 85 columns take 1530 of 1536 pixels, 86
    // would take 1548 and so need a stretch of 2, 171 at half size take 1539 and need 3, and 256
    // at a third fill 1536 exactly. Rows have half the cell size and half the target, so they
    // break at the same counts.
    for (const auto& c : cases) {
        EXPECT_EQ(MapStretch(1536, kMapCellPixelsX, c.count), c.stretch) << c.count << " columns";
        EXPECT_EQ(MapStretch(768, kMapCellPixelsY, c.count), c.stretch) << c.count << " rows";
        // On screen a cell is the same size whatever the stretch.
        EXPECT_FLOAT_EQ(kMapCellPixelsX / static_cast<float>(c.stretch) * static_cast<float>(c.stretch),
                        kMapCellPixelsX);
    }
}

TEST(MiniMapPictureTest, OuterCellsShowOnlyWhereTheyRoundOffACornerOfTheHull)
{
    // 4 x 4: outside cells (O) around a ship block of 2 x 2 (the middle), all unexplored.
    const uint32_t o = kOut;
    const std::vector<uint32_t> cells = {o, o, o, o, //
                                         o, 0, 0, o, //
                                         o, 0, 0, o, //
                                         o, o, o, o};
    // The grid points into the vector, which must outlive it. Cells lie row by row, so (c, r) is
    // at index r * 4 + c.
    const MapCellGrid grid{cells.data(), 4, 4};
    // Left of the ship's left column: ship cells only to the right on its row, none above or below.
    EXPECT_FALSE(ClassifyMapCell(grid, 0, 1).drawn);
    // Corner (0, 0) has no ship neighbour at all.
    EXPECT_FALSE(ClassifyMapCell(grid, 0, 0).drawn);

    // An L-shaped gap: (1, 1) is outside with ship cells right of and below it.
    const std::vector<uint32_t> notch = {o, o, o, o, //
                                         o, o, 0, o, //
                                         o, 0, 0, o, //
                                         o, o, o, o};
    const MapCellGrid corner{notch.data(), 4, 4};
    const MapCellQuad outer = ClassifyMapCell(corner, 1, 1);
    ASSERT_TRUE(outer.drawn);
    EXPECT_EQ(outer.texture, MapCellTexture::SlopeOuter);
    // The input word holds just the outside flag, so these slope bits are derived from where the
    // ship neighbours lie. Here they are to the right (2, 1) and below (1, 2).
    EXPECT_EQ(outer.value & cell::kSlopeMask, cell::kSlope | cell::kSlopeFloor | cell::kSlopeLeft);

    // Ship above and below (same axis) is no corner.
    const std::vector<uint32_t> column = {o, 0, o, //
                                          o, o, o, //
                                          o, 0, o};
    EXPECT_FALSE(ClassifyMapCell(MapCellGrid{column.data(), 3, 3}, 1, 1).drawn);
}

// Cells are classified in order of precedence: a ladder wins over a solid cell, a projectile
// stopper is filled unless its floor rises, and a solid cell is a platform unless its ceiling
// rises. An unexplored cell is filled as long as no neighbour is uncovered.
TEST(MiniMapPictureTest, UnexploredInteriorIsFilledAndUncoveredCellsShowWhatTheyAre)
{
    const uint32_t s = kSeen;
    const struct
    {
        uint32_t centre;
        uint32_t around;
        bool drawn;
        MapCellTexture texture;
    } cases[] = {
        {0u, 0u, true, MapCellTexture::Filled},
        {0u, s, true, MapCellTexture::Inner}, // open, but a neighbour is uncovered
        {s, s, true, MapCellTexture::Inner},
        {s | cell::kLadder, s, true, MapCellTexture::Ladder},
        {s | cell::kLadder | cell::kSolid, s, true, MapCellTexture::Ladder},
        {s | cell::kStopsProjectiles, s, true, MapCellTexture::Filled},
        {s | cell::kStopsProjectiles | cell::kFloorUp, s, true, MapCellTexture::SlopeInner},
        {s | cell::kSolid, s, true, MapCellTexture::Platform},
        {s | cell::kSolid | cell::kCeilingUp, s, true, MapCellTexture::SlopePlatform},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> cells(9, c.around);
        // Index 4 is the middle of the 3 x 3 grid, cell (1, 1), the one classified below. The
        // other eight cells keep the surrounding value.
        cells[4] = c.centre;
        const MapCellQuad quad = ClassifyMapCell(MapCellGrid{cells.data(), 3, 3}, 1, 1);
        EXPECT_EQ(quad.drawn, c.drawn) << std::hex << c.centre;
        EXPECT_EQ(quad.texture, c.texture) << std::hex << c.centre;
    }
    // The grid's edge never counts as interior: an unexplored edge cell shows by its own flags.
    const std::vector<uint32_t> open(9, 0u);
    // The grid's words are the same as in the first case above, where the middle cell came out
    // Filled. Cell (0, 1) lacks a left neighbour, so it cannot count as interior and falls through
    // to Inner.
    EXPECT_EQ(ClassifyMapCell(MapCellGrid{open.data(), 3, 3}, 0, 1).texture, MapCellTexture::Inner);
}

TEST_F(MiniMapRendererTest, IconsAreOrderedBySpecialTypeAndState)
{
    const struct
    {
        SmartObjectType type;
        int32_t state;
        int32_t order;
    } cases[] = {{SmartObjectType::None, 1, 20}, {SmartObjectType::None, 0, 1},
                 {SmartObjectType::Loot, 1, 40}, {SmartObjectType::ShieldGenerator, 0, 30},
                 {SmartObjectType::Zone, 0, 50}, {SmartObjectType::Turret, 1, 10},
                 {SmartObjectType::Door, 1, 0}};
    for (const auto& c : cases) {
        // All objects stand on the same cell, which does no harm: icons are filed by order and
        // object, not by place.
        GameObject& object = AddObject(3, 3, c.state, c.type);
        EXPECT_EQ(MiniMapRenderer::OrderValue(object), c.order) << static_cast<int>(c.type);
        EXPECT_EQ(renderer_->iconKeys.at(&object).first, c.order);
    }
    // Lower orders first in the map.
    int32_t last = -1;
    for (const auto& [key, entry] : renderer_->icons) {
        // Equal orders are allowed, since the object's address is the second half of the key and
        // separates icons that share an order.
        EXPECT_GE(key.first, last);
        last = key.first;
    }
    // An order of 0, as the door has, is still a valid place in the list and does not drop the
    // icon.
    EXPECT_EQ(renderer_->icons.size(), std::size(cases));
}

// An icon's key is fixed at registration and remembered in iconKeys. Removal has to use that
// remembered key: after death the order computed afresh is 1, which would miss the entry filed
// under 20 and leave a pointer to a destroyed object behind.
TEST_F(MiniMapRendererTest, AUnitThatDiedIsRemovedUnderTheKeyItWasFiledUnder)
{
    auto owned = std::make_unique<GameObject>(0, Definition());
    GameObject* unit = owned.get();
    Add(std::move(owned), 3, 3, 1);
    ASSERT_EQ(renderer_->icons.count({20, unit}), 1u);
    unit->objectState = 0; // dead: its order would now be 1
    Remove(*unit);
    EXPECT_TRUE(renderer_->icons.empty());
    EXPECT_TRUE(renderer_->iconKeys.empty());
    // The object is gone; a frame must not read it.
    objects_.clear();
    Step();
    // An empty frame also shows that the ship's own picture adds no quads to this batch, so the
    // counts in these tests concern icons, zones, markers and corners.
    EXPECT_TRUE(Frame().empty());
}

TEST_F(MiniMapRendererTest, StaticAndEmptyMapIconsMakeNoMovableIcon)
{
    auto still = Definition();
    still->MapIconStatic = true;
    // A static icon goes into staticIcons in place of the movable list, and unregistering the
    // object clears it from there as well. An object with an empty MapIcon enters neither.
    GameObject& console = Add(std::make_unique<GameObject>(0, still), 4, 4);
    auto none = Definition();
    none->MapIcon = {};
    Add(std::make_unique<GameObject>(0, none), 5, 4);
    EXPECT_TRUE(renderer_->icons.empty());
    ASSERT_EQ(renderer_->staticIcons.size(), 1u);
    EXPECT_TRUE(renderer_->staticIcons.count(&console));
    Remove(console);
    EXPECT_TRUE(renderer_->staticIcons.empty());
}

TEST_F(MiniMapRendererTest, AUnitInUnexploredCellsShowsFromTheUpdateAfterANeighbourIsUncovered)
{
    GameObject& unit = AddObject(5, 4);
    // The key does not change while the object is registered, so it can be looked up once and
    // reused over several updates.
    const MapIconKey key = renderer_->iconKeys.at(&unit);
    Step();
    EXPECT_FALSE(renderer_->icons.at(key).visible);
    EXPECT_EQ(CountSized(Frame(), kUnitW, kUnitH), 0);

    Reveal(6, 4); // the right neighbour
    EXPECT_FALSE(renderer_->icons.at(key).visible) << "only the next update sees it";
    Step();
    EXPECT_TRUE(renderer_->icons.at(key).visible);
    EXPECT_EQ(CountSized(Frame(), kUnitW, kUnitH), 1);

    // A diagonal neighbour is not enough.
    GameObject& other = AddObject(8, 2);
    // Cell (9, 3) touches (8, 2) only at a corner. The cell uncovered earlier, (6, 4), is not next
    // to it either, so the unit has no uncovered neighbour to the side, above or below.
    Reveal(9, 3);
    Step();
    EXPECT_FALSE(renderer_->icons.at(renderer_->iconKeys.at(&other)).visible);
}

TEST_F(MiniMapRendererTest, LootDetectionShowsCollectedLootInUnexploredCells)
{
    auto loot = Definition(SmartObjectType::Loot);
    // The flag sits on the definition and is the difference between the two crates: both are loot
    // in state 0 in cells that were never uncovered. Detection alone therefore makes the first
    // visible and leaves the second hidden.
    loot->IsLootCollected = true;
    GameObject& crate = Add(std::make_unique<GameObject>(0, loot), 5, 4, 0);
    GameObject& plain = AddObject(7, 4, 0, SmartObjectType::Loot);
    const MapIconKey crateKey = renderer_->iconKeys.at(&crate);
    const MapIconKey plainKey = renderer_->iconKeys.at(&plain);
    Step();
    EXPECT_FALSE(renderer_->icons.at(crateKey).visible);
    world_.lootDetection = true;
    Step();
    EXPECT_TRUE(renderer_->icons.at(crateKey).visible);
    EXPECT_FALSE(renderer_->icons.at(plainKey).visible);
}

TEST_F(MiniMapRendererTest, HideRulesAndTheDisabledPicture)
{
    auto definition = Definition();
    definition->MapIconDisabled = mapped_const_string_ref::Intern(kUnitIconOff);
    GameObject& door = Add(std::make_unique<GameObject>(0, definition), 5, 4);
    auto hiding = Definition();
    hiding->MapIconHideWhenActive = true;
    GameObject& console = Add(std::make_unique<GameObject>(0, hiding), 6, 4);
    // Uncovers the whole ship part of row 4, so that visibility cannot be the reason an icon is
    // absent below.
    for (int c = 1; c < 11; ++c)
        Reveal(c, 4);
    Step();
    std::vector<QuadBox> boxes = Frame();
    EXPECT_EQ(CountSized(boxes, kUnitW, kUnitH), 2);
    door.interaction.Enabled = false;
    console.interaction.Active = true;
    Step();
    boxes = Frame();
    EXPECT_EQ(CountSized(boxes, kUnitW, kUnitH), 0);
    // Counting both sizes separates the two rules: the disabled door swaps its 4 x 8 picture for
    // the 5 x 5 one, while the active console draws nothing at all.
    EXPECT_EQ(CountSized(boxes, kUnitOffW, kUnitOffH), 1);
}

TEST_F(MiniMapRendererTest, ALeftFacingUnitIsMirroredAndARotatingIconTurnsToItsFacing)
{
    for (int c = 1; c < 11; ++c)
        Reveal(c, 4);
    GameObject& unit = AddObject(5, 4);
    Step();
    // Draws a fresh frame and expects a single quad in it. When there is none it returns an empty
    // box, so the test fails on the checks and not by reading past the end.
    const auto only = [&] {
        const std::vector<QuadBox> boxes = Frame();
        EXPECT_EQ(boxes.size(), 1u);
        return boxes.empty() ? QuadBox{} : boxes[0];
    };
    // Facing right: the pivot (bottom centre) on the unit's point.
    const QuadBox right = only();
    // Copied, because the next frame overwrites the batch.
    const auto rq = quads_.vertices[0];
    const fpVector2 point(right.x0 + kUnitW * 0.5f, right.y1);
    EXPECT_FLOAT_EQ(right.y1 - right.y0, static_cast<float>(kUnitH));
    // No Step follows: the facing is read while drawing, so the very next frame shows the mirrored
    // icon.
    unit.direction = {-1.0f, 0.0f};
    const QuadBox left = only();
    const auto lq = quads_.vertices[0];
    // Same place, the picture's left edge now on the right.
    EXPECT_FLOAT_EQ(left.x0, right.x0);
    EXPECT_FLOAT_EQ(left.x1, right.x1);
    EXPECT_LT(rq.v[0].x, rq.v[2].x);
    EXPECT_GT(lq.v[0].x, lq.v[2].x);

    auto turning = Definition();
    turning->MapIconRotate = true;
    GameObject& turret = Add(std::make_unique<GameObject>(0, turning), 5, 4);
    Remove(unit);
    // The unit was added first, so it is at the front. With it gone the turret, which stands on
    // the same point, is the one quad left and can be measured against the point saved above.
    objects_.erase(objects_.begin());
    turret.direction = {0.0f, 1.0f}; // facing down: a quarter turn
    Step();
    const QuadBox turned = only();
    EXPECT_NEAR(turned.Width(), static_cast<float>(kUnitH), 0.01f);
    EXPECT_NEAR(turned.Height(), static_cast<float>(kUnitW), 0.01f);
    // Turned about its pivot, which stays on the object's point: the picture's bottom now faces left.
    EXPECT_NEAR(turned.x0, point.x, 0.01f);
    // Upright, the picture spans -2 to 2 sideways and -8 to 0 upwards from its pivot. A quarter
    // turn clockwise maps (x, y) to (-y, x), giving 0 to 8 sideways and -2 to 2 in height, hence a
    // left edge on the point and a top edge 2 pixels above it.
    EXPECT_NEAR(turned.y0, point.y - kUnitW * 0.5f, 0.01f);
}

TEST_F(MiniMapRendererTest, PixelSnapStepsTwentyWorldUnits)
{
    // Each axis is rounded to the nearest multiple of 20, with halves going away from zero: 10
    // becomes 20 and -10 becomes -20. For -31 the quotient is -1.55, which rounds to -2 and gives
    // -40.
    const struct
    {
        fpVector2 point;
        fpVector2 snapped;
    } cases[] = {{{0.0f, 0.0f}, {0.0f, 0.0f}},
                 {{9.9f, 10.0f}, {0.0f, 20.0f}},
                 {{29.0f, -31.0f}, {20.0f, -40.0f}},
                 {{-10.0f, 30.0f}, {-20.0f, 40.0f}},
                 {{1234.0f, 57.0f}, {1240.0f, 60.0f}}};
    renderer_->pixelSnap = false;
    for (const auto& c : cases) {
        // With snapping off the point must come back untouched, hence the exact comparison instead
        // of the float tolerance used below.
        EXPECT_EQ(renderer_->SnapToMapPixel(c.point).x, c.point.x);
        EXPECT_EQ(renderer_->SnapToMapPixel(c.point).y, c.point.y);
    }
    renderer_->pixelSnap = true;
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(renderer_->SnapToMapPixel(c.point).x, c.snapped.x) << c.point.x;
        EXPECT_FLOAT_EQ(renderer_->SnapToMapPixel(c.point).y, c.snapped.y) << c.point.y;
    }
    // On the map a step is 3 pixels at scale 1.
    EXPECT_FLOAT_EQ(kMapSnapUnits * kMapPixelsPerUnit, 3.0f);
}

TEST_F(MiniMapRendererTest, TheActiveUnitIsDrawnLastWithTheSelectionPicture)
{
    for (int c = 1; c < 11; ++c)
        Reveal(c, 4);
    auto definition = std::make_shared<ActorDefinition>();
    definition->MapIcon = mapped_const_string_ref::Intern(kUnitIcon);
    GameObject& hero = Add(std::make_unique<Actor>(definition), 2, 4);
    GameObject& mate = AddObject(4, 4);
    GameObject& foe = AddObject(6, 4, 0);
    // Changed after registration, which still moves the unit to the other list: the side is
    // decided when the icons are collected, by comparing with the player's faction name.
    foe.faction = mapped_const_string_ref::Intern("pirates");
    // The active unit is found through the turn order, which holds entity ids, and the index into
    // it. The hero has to be an Actor for this.
    world_.turnOrder = {static_cast<int32_t>(hero.id.value)};
    world_.turnIndex = 0;
    ASSERT_EQ(world_.GetActiveActor(), &hero);
    Step();
    const MapIconLists lists = renderer_->CollectIcons();
    ASSERT_EQ(lists.players.size(), 2u);
    EXPECT_EQ(lists.players.front().first, &mate);
    // Hero and mate share the same order, so their addresses would decide who comes first. The
    // active unit has to end up last whichever way that falls.
    EXPECT_EQ(lists.players.back().first, &hero);
    ASSERT_EQ(lists.others.size(), 1u);
    EXPECT_EQ(lists.others.front().first, &foe);

    const std::vector<QuadBox> boxes = Frame();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NEAR(boxes.back().Width(), kSelectionSide, 0.01f);
    // The selection picture replaces the hero's own icon instead of being laid over it, so just
    // the mate and the foe are left at unit size.
    EXPECT_EQ(CountSized(boxes, kUnitW, kUnitH), 2);
    // The foe (other list, right of the mate) comes first, then the mate.
    EXPECT_GT(boxes[0].x0, boxes[1].x0);
}

TEST_F(MiniMapRendererTest, ZoneCellsShowOnlyWhereUncoveredOrOutsideTheShip)
{
    TileMapZone evac;
    evac.Type = ZoneType::Evacuation;
    // Covers the cases along one route: (3, 2) gets uncovered, (0, 2) lies in the outside border,
    // and (2, 2) and (4, 2) stay unexplored. Unlike a unit's icon, a zone cell gains nothing from
    // an uncovered neighbour.
    evac.Route = {{2, 2}, {3, 2}, {4, 2}, {0, 2}};
    TileMapZone objective;
    objective.Type = ZoneType::ZoneObjective;
    objective.Route = {{6, 5}, {7, 5}};
    map_->Zones = {evac, objective};
    Reveal(3, 2);
    Reveal(7, 5);
    Step();
    const std::vector<QuadBox> boxes = Frame();
    // (3, 2) uncovered and (0, 2) outside; (2, 2) and (4, 2) unexplored.
    EXPECT_EQ(CountSized(boxes, kEvacSide, kEvacSide), 2);
    EXPECT_EQ(CountSized(boxes, kObjectiveSide, kObjectiveSide), 1);
    // The same cells, with their kinds, are what the map reports it shows.
    const auto listed = [this] {
        std::vector<std::pair<ZoneType, iVector2>> cells;
        for (const ShownZoneCell& shown : MiniMapRenderer::ShownZoneCells(*map_))
            cells.emplace_back(shown.type, shown.cell);
        return cells;
    };
    using Cells = std::vector<std::pair<ZoneType, iVector2>>;
    // Cells are listed zone by zone and in route order within a zone, so (3, 2) comes before (0,
    // 2).
    EXPECT_EQ(
        listed(),
        (Cells{{ZoneType::Evacuation, {3, 2}}, {ZoneType::Evacuation, {0, 2}}, {ZoneType::ZoneObjective, {7, 5}}}));
    Reveal(6, 5);
    // There is no Step after the reveal: zone cells are tested against the map while drawing, not
    // kept from the last update.
    EXPECT_EQ(CountSized(Frame(), kObjectiveSide, kObjectiveSide), 2);
    EXPECT_EQ(listed().size(), 4u);
}

// A pointer shows on the map over the top centre of the entity it marks, between the other icons
// and the crew's, once the crew can see that entity; it fades with its owner.
TEST_F(MiniMapRendererTest, PointerMarkersShowOverOwnersTheCrewCanSee)
{
    for (int c = 1; c < 11; ++c)
        Reveal(c, 4);
    auto marked = std::make_shared<PointerDefinition>();
    marked->Minimap = mapped_const_string_ref::Intern(kPointerIcon);
    const auto plain = std::make_shared<PointerDefinition>();
    // Without a map icon the owners draw nothing themselves, so what the frame contains comes from
    // their pointers.
    const auto quiet = std::make_shared<GameObjectDefinition>(); // no map icon of its own
    GameObject& door = Add(std::make_unique<GameObject>(0, quiet), 3, 4);
    // Row 2 is two rows above the uncovered row 4, so neither this cell nor any cell beside it has
    // been seen.
    GameObject& hidden = Add(std::make_unique<GameObject>(0, quiet), 3, 2);
    GameObject& console = Add(std::make_unique<GameObject>(0, quiet), 6, 4);
    GameObject& gone = Add(std::make_unique<GameObject>(0, quiet), 8, 4);
    const auto point = [&](std::shared_ptr<const PointerDefinition> definition, Entity::ID owner) {
        auto pointer = std::make_shared<Pointer>(std::move(definition));
        // The pointer keeps its owner's id, not its address, so it can outlast the owner without
        // pointing at freed memory.
        pointer->owner = owner;
        return pointer;
    };
    world_.pointers["door"] = point(marked, door.id);
    world_.pointers["hidden"] = point(marked, hidden.id);    // stands in unexplored cells
    world_.pointers["console"] = point(plain, console.id);   // no minimap picture
    world_.pointers["script"] = point(marked, Entity::ID()); // keyed by a name: no owner
    world_.pointers["gone"] = point(marked, gone.id);
    // The owner is unregistered and, as the last one added, destroyed by pop_back, while its
    // pointer stays in the world. The id then finds no entity and no marker is drawn.
    Remove(gone);
    objects_.pop_back();
    Step();

    std::vector<QuadBox> boxes = Frame();
    ASSERT_EQ(CountSized(boxes, kPointerW, kPointerH), 1);
    const auto marker = std::find_if(boxes.begin(), boxes.end(), [](const QuadBox& b) {
        return std::abs(b.Width() - kPointerW) < 0.01f && std::abs(b.Height() - kPointerH) < 0.01f;
    });
    // Bottom centre on the top centre of the door's bounds, on a map centred on the camera.
    const float s = renderer_->PixelsPerUnit();
    const fpRect bounds = door.GetBounds();
    // The map's world origin on screen: the view's centre minus the camera's centre in map pixels.
    // At 0.15 pixels per unit this is (852, 504), so the door's top centre at (420, 279) lands at
    // (915, 545.85).
    const fpVector2 origin(960.0f - 720.0f * s, 540.0f - 240.0f * s);
    EXPECT_NEAR((marker->x0 + marker->x1) * 0.5f, origin.x + (bounds.x + bounds.width * 0.5f) * s, 0.01f);
    EXPECT_NEAR(marker->y1, origin.y + bounds.y * s, 0.01f);
    // The box's position in the list is also the quad's index in the batch. The top byte of the
    // vertex colour is its opacity.
    const uint32_t solid = quads_.vertices[marker - boxes.begin()].v[0].color;

    // Half faded out, the owner's marker is half as opaque.
    door.fadeOutLevel = 0.5f;
    boxes = Frame();
    ASSERT_EQ(CountSized(boxes, kPointerW, kPointerH), 1);
    const auto faded = std::find_if(boxes.begin(), boxes.end(),
                                    [](const QuadBox& b) { return std::abs(b.Width() - kPointerW) < 0.01f; });
    const uint32_t half = quads_.vertices[faded - boxes.begin()].v[0].color;
    EXPECT_EQ(solid >> 24, 255u);
    // Half of 255 is 127.5, so the tolerance of 1 accepts rounding in either direction.
    EXPECT_NEAR(static_cast<int>(half >> 24), 128, 1);

    // Uncovered, the other owner shows too.
    Reveal(3, 2);
    // Drawn without a Step, so a pointer's visibility is checked in the frame itself. The
    // half-faded door marker still counts, as fading changes its colour and not its size.
    EXPECT_EQ(CountSized(Frame(), kPointerW, kPointerH), 2);
    world_.pointers.clear();
}

TEST_F(MiniMapRendererTest, FourCornerPiecesFrameWhatTheCameraShows)
{
    renderer_->cameraCorner = cornerPiece_;
    // Stops here if the piece was never loaded, since its width is the measure for the checks
    // below.
    ASSERT_TRUE(cornerPiece_.physical);
    renderer_->scale = 2.0f;
    renderer_->cameraCornerScale = 0.5f;
    const std::vector<QuadBox> boxes = Frame();
    ASSERT_EQ(boxes.size(), 4u);
    // The camera's rectangle is centred in the view; at scale 2 it spans 0.3 pixels per unit.
    const float sx = 0.15f * 2.0f;
    const float w = 1440.0f * sx;
    const float h = 480.0f * sx;
    const fpRect shown(960.0f - w * 0.5f, 540.0f - h * 0.5f, w, h);
    const float side = cornerPiece_.rect.width; // corner scale x map scale = 1
    // The pieces lie inside the rectangle, so those on the right and at the bottom are moved in by
    // one side length. The order is top left, top right, bottom left, bottom right, as the
    // renderer draws them.
    const fpVector2 corners[] = {{shown.x, shown.y},
                                 {shown.x + w - side, shown.y},
                                 {shown.x, shown.y + h - side},
                                 {shown.x + w - side, shown.y + h - side}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(boxes[i].x0, corners[i].x, 0.01f) << i;
        EXPECT_NEAR(boxes[i].y0, corners[i].y, 0.01f) << i;
        EXPECT_NEAR(boxes[i].Width(), side, 0.01f) << i;
    }
}

TEST_F(MiniMapRendererTest, TheMarkerShowsWhereTheActiveUnitIsHeading)
{
    // This definition has no map icon, so the hero draws nothing and the marker can be checked as
    // the first quad of the frame.
    auto definition = std::make_shared<ActorDefinition>();
    auto& hero = static_cast<Actor&>(Add(std::make_unique<Actor>(definition), 2, 4));
    world_.turnOrder = {static_cast<int32_t>(hero.id.value)};
    world_.turnIndex = 0;
    GraphNode goal;
    goal.tileX = 8;
    goal.tileY = 4;
    boost::intrusive_ptr<ActionWalk> walk(new ActionWalk(std::make_shared<ActionDefinition>()));
    // The path keeps the node's address, so changing goal later in the test changes where the walk
    // leads.
    walk->path.points.push_back({&goal, 0, 0});
    // The action is shared between the hero and this test, so edits made through walk are seen the
    // next time a target is looked up.
    hero.currentAction = walk;
    const auto markers = [&] { return CountSized(Frame(), kMarkerSide, kMarkerSide); };
    // Neither the cursor's switches nor roaming: no marker.
    session_.SetGameState(GameState::Tactics);
    EXPECT_EQ(markers(), 0);
    world_.tacticsCursor.active = true;
    EXPECT_EQ(markers(), 0) << "one switch is not enough";
    world_.tacticsCursor.minimapMarker = true;
    ASSERT_EQ(markers(), 1);
    iVector2 target;
    ASSERT_TRUE(renderer_->FindMarkerTarget(target));
    EXPECT_EQ(target, iVector2(8, 4));
    // Its pivot (bottom centre) on the cell's bottom centre, through the same mapping as the cells.
    const std::vector<QuadBox> boxes = Frame();
    const float s = kMapPixelsPerUnit;
    // The same origin as in the pointer test, (852, 504). The bottom centre of cell (8, 4) is
    // (1020, 300) in world units, which puts the marker's pivot at (1005, 549).
    const fpVector2 origin(960.0f - 720.0f * s, 540.0f - 240.0f * s);
    EXPECT_NEAR(boxes[0].x0 + kMarkerSide * 0.5f, origin.x + (8 * 120.0f + 60.0f) * s, 0.01f);
    EXPECT_NEAR(boxes[0].y1, origin.y + (4 * 60.0f + 60.0f) * s, 0.01f);

    // A walk at a door goes to the door's cell.
    GameObject& door = AddObject(5, 2, 0);
    // An interaction target takes precedence over the path, which still ends at (8, 4).
    walk->interactionTarget = door.id;
    ASSERT_TRUE(renderer_->FindMarkerTarget(target));
    EXPECT_EQ(target, iVector2(5, 2));
    // Heading for its own cell shows nothing.
    walk->interactionTarget = {};
    // With the door cleared the path counts again, and it now leads to (2, 4), the cell the hero
    // already stands in.
    goal.tileX = 2;
    EXPECT_EQ(markers(), 0);

    // Roaming shows it without the switches.
    world_.tacticsCursor = {};
    session_.SetGameState(GameState::Roaming);
    boost::intrusive_ptr<ActionRoam> roam(new ActionRoam(std::make_shared<ActionDefinition>()));
    GraphNode far;
    far.tileX = 9;
    far.tileY = 5;
    roam->path.points.push_back({&far, 0, 0});
    hero.currentAction = roam;
    EXPECT_EQ(markers(), 1);
    ASSERT_TRUE(renderer_->FindMarkerTarget(target));
    EXPECT_EQ(target, iVector2(9, 5));
}

TEST_F(MiniMapRendererTest, CellCheckIsTrueOnlyInsideUnexploredCellsOfAListedMap)
{
    // Cell (5, 4), with unexplored ship cells on its sides, above and below. The border test that
    // follows uses (1, 4), whose left neighbour is outside.
    EXPECT_TRUE(renderer_->CellCheck(map_.get(), {5 * 120.0f + 60.0f, 4 * 60.0f + 30.0f}));
    // Next to the outside border.
    EXPECT_FALSE(renderer_->CellCheck(map_.get(), {1 * 120.0f + 60.0f, 4 * 60.0f + 30.0f}));
    // The point lies in cell (5, 5), which is deep in unexplored ship on the fixture's map, so the
    // null map is what makes this false. The unlisted map below is given the same point for the
    // same reason.
    EXPECT_FALSE(renderer_->CellCheck(nullptr, {600.0f, 300.0f}));
    // A point left of the map belongs to no cell and gives false.
    EXPECT_FALSE(renderer_->CellCheck(map_.get(), {-500.0f, 300.0f}));
    // This map was never announced to the renderer, so it is not among the maps it knows.
    TileMap unlisted;
    EXPECT_FALSE(renderer_->CellCheck(&unlisted, {600.0f, 300.0f}));
}

} // namespace minimap_renderer_test
} // namespace qrn
