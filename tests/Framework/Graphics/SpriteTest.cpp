/*
 * Tests sprite trees from content files to drawn quads. The fixture collects definitions, writes
 * them with a small atlas into a temporary content folder and loads them through a SpriteManager,
 * which then creates trees by name. A tree is changed through its nodes, brought up to date by
 * Update and read back from world matrices, colours and revisions, or drawn into a batch that
 * records what it is given. Definitions must be complete before Load, and most changes show only
 * after the next Update. Nodes are updated either as a whole tree from the root or one at a time
 * with parents first.
 */
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"
#include "Framework/Code/Common/Graphics/TextureBatch.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/SpriteSetRecords.h"
#include "tests/Support/TextureContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace qrn {
namespace {

// The quads a tree adds, by picture.
class RecordingBatch : public ITextureBatch
{
public:
    // The texture itself is not kept; the source rectangle tells the pictures apart, (0, 0, 8, 8)
    // for "red" and (8, 0, 8, 8) for "blue".
    struct Quad
    {
        fpRect source;
        Matrix4 matrix;
        PackedColor color;
        fpVector2 origin;
        uint32_t flags;
    };
    void AddTransformed(const Texture&, const Matrix4& matrix, const fpRect& source, const PackedColor& color,
                        const PackedColor&, const fpVector2& origin, uint32_t flags) override
    {
        quads.push_back({source, matrix, color, origin, flags});
    }
    // The remaining ways to add a quad fail the test, so a sprite drawn through another path is
    // noticed and not just missing from the list.
    void AddRotatedScaled(const Texture&, const fpVector2&, const fpRect&, const PackedColor&, const PackedColor&,
                          float, const fpVector2&, const fpVector2&, uint32_t, float) override
    {
        ADD_FAILURE() << "sprites add transformed quads only";
    }
    void AddRotated(const Texture&, const fpVector2&, const PackedColor&, const PackedColor&, float, const fpVector2&,
                    const fpVector2&, uint32_t, float) override
    {
        ADD_FAILURE() << "sprites add transformed quads only";
    }
    void Add(const Texture&, const fpVector2&, const PackedColor&) override { ADD_FAILURE(); }
    void AddWithAngle(const Texture&, const fpVector2&, float) override { ADD_FAILURE(); }
    void AddWhite(const Texture&, const fpVector2&) override { ADD_FAILURE(); }
    void AddScaled(const Texture&, const fpVector2&, const fpVector2&, const PackedColor&, const fpVector2&) override
    {
        ADD_FAILURE();
    }

    std::vector<Quad> quads;
};

SpriteKeyframe Key(uint16_t first, uint16_t last, float x = 0.0f)
{
    return test::MakeSpriteKeyframe(first, last, x);
}

using Child = test::SpriteChild;

// Holds the set being defined, the temporary content folder and the asset handler. A test first
// calls Define for its symbols and then Load, which writes the set out; a definition added later
// would not reach the manager.
class SpriteTest : public ::testing::Test
{
protected:
    // Each definition gets 40 frames, whatever its children cover. Finish with the returned
    // reference before the next call, as the tests do, since that call adds to the same set.
    SpriteDefinition& Define(const std::string& name, const std::vector<Child>& children, const char* texture = "")
    {
        return test::AddSpriteDefinition(set_, name, children, 40, texture);
    }
    std::shared_ptr<SpriteManager> Load()
    {
        // Ten frames per second make a frame last 0.1 seconds, which the times in the tests build
        // on. The writer would refuse the default of 0.
        set_.framesPerSecond = 10;
        const std::string dir = env_.ContentDir();
        test::WriteTextureContent(dir);
        const std::vector<uint8_t> bytes = WriteSpriteSetData(set_, "Sets/test");
        test::WriteContentFile(dir, "Sets/test/spriteset.dat", std::string(bytes.begin(), bytes.end()));
        test::WriteContentFile(dir, "Sets/test/atlas.lst", "atlases:\natlas.png\n");
        // An opaque white image of 16 by 8 pixels; the text file below splits it into two 8 by 8
        // pictures, "red" on the left and "blue" on the right.
        const std::vector<uint8_t> pixels(16 * 8 * 4, 255);
        const std::vector<uint8_t> png = EncodePngImage(pixels.data(), 16, 8, {});
        test::WriteContentFile(dir, "Sets/test/atlas.png", std::string(png.begin(), png.end()));
        test::WriteContentFile(dir, "Sets/test/atlas.txt", "red = 0 0 8 8\nblue = 8 0 8 8\n");
        // The files are in place before the file service starts and the manager loads. TearDown
        // takes the services down in the opposite order.
        FileHandler::Initialize(dir);
        handler_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        auto manager = std::make_shared<SpriteManager>();
        manager->Load("Sets/test", *handler_);
        return manager;
    }
    // "_root" -> "a" (a "mid" moved by the keyframes given) -> "b" (a red "leaf" 2 to the right),
    // updated node by node, parents first, as the interface does.
    struct Chain
    {
        // mid and leaf are plain pointers into the tree that root holds, so they are valid only as
        // long as root is.
        std::shared_ptr<SpriteManager> manager;
        SpritePtr root;
        Sprite* mid = nullptr;
        Sprite* leaf = nullptr;
        void Step(float seconds) const
        {
            // Passing false last keeps an update to the one node, so the loop must visit them in
            // this order for a leaf to see its parents' new values in the same step.
            for (Sprite* node : {root.get(), mid, leaf})
                node->Update(seconds, false, false);
        }
    };
    Chain LoadChain(const std::vector<SpriteKeyframe>& midKeys)
    {
        // The root's only element ends at frame 9, so its timeline has ten frames, or one second.
        Define("_root", {{"a", "mid", 0, 9, midKeys}});
        Define("mid", {{"b", "leaf", 0, 9, {Key(0, 9, 2.0f)}}});
        Define("leaf", {}, "red");
        Chain chain;
        chain.manager = Load();
        chain.root = chain.manager->CreateSprite("_root");
        chain.mid = &chain.root->Child(0);
        chain.leaf = &chain.mid->Child(0);
        return chain;
    }

    void TearDown() override
    {
        // The handler goes first, while the file service it was created under is still running.
        handler_.reset();
        FileHandler::Shutdown();
    }

    SpriteSet set_;
    TempEnvironment env_;
    std::unique_ptr<AssetHandler> handler_;
};

TEST_F(SpriteTest, TreesAreBuiltByNameWithTheirPictures)
{
    Define("_root", {{"card", "card", 0, 39, {Key(0, 39)}}});
    Define("card", {{"red", "red_sq", 0, 4, {Key(0, 4)}}, {"blue", "blue_sq", 5, 9, {Key(5, 9)}}});
    Define("red_sq", {}, "red");
    Define("blue_sq", {}, "blue");
    const auto manager = Load();
    // Names are matched with their case, and an unknown name gives null instead of an error.
    EXPECT_EQ(manager->CreateSprite("_Root"), nullptr);
    EXPECT_EQ(manager->CreateSprite("nothing"), nullptr);
    const SpritePtr root = manager->CreateSpriteAt("_root", fpVector2(3, 4));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->position.x, 3.0f);
    ASSERT_EQ(root->ChildCount(), 1u);
    Sprite& card = root->Child(0);
    EXPECT_EQ(card.GetName(), "card");
    // The timeline ends with the last frame any child covers, 39 here and 9 for the card, although
    // both definitions have 40 frames.
    EXPECT_EQ(root->timelineEnd, 39u);
    EXPECT_EQ(card.timelineEnd, 9u);
    ASSERT_EQ(card.ChildCount(), 2u);
    // The block: the root's child first, then the card's children.
    EXPECT_EQ(&card.Child(0), &root->Child(1));
    EXPECT_EQ(card.Child(1).texture.rect, fpRect(8, 0, 8, 8));
    EXPECT_FALSE(card.texture.physical);
    // The search skips children that are out of range at the current frame; "blue" starts at frame
    // 5.
    EXPECT_EQ(card.FindChild("blue"), nullptr); // not in range at frame 0
    // The search goes below the direct children: "red" belongs to the card, not to the root.
    EXPECT_EQ(root->FindChild("red"), &card.Child(0));
    EXPECT_EQ(root->FindFirstTextured(), &card.Child(0));

    // A manager that loaded nothing makes nothing.
    SpriteManager loose;
    EXPECT_EQ(loose.CreateSprite("_root"), nullptr);
}

TEST_F(SpriteTest, TimelinePlaysOnceOrLoops)
{
    Define("_root", {{"a", "leaf", 0, 3, {Key(0, 3)}}});
    Define("leaf", {});
    const auto manager = Load();
    struct Case
    {
        bool once;
        float speed;
        float seconds;
        uint32_t frame;
        bool playing, finished;
        float time;
    };
    // Frames 0 to 3 last 0.4 seconds. Looping for 0.45 wraps to 0.05 and frame 0, while playing
    // once holds frame 3 and keeps the time of 0.45. Speed multiplies the seconds: 0.16 at speed 2
    // is 0.32, which is frame 3.
    const Case cases[] = {
        {true, 1.0f, 0.45f, 3, false, true, 0.45f},  {false, 1.0f, 0.45f, 0, true, false, 0.05f},
        {false, 1.0f, 0.25f, 2, true, false, 0.25f}, {false, 2.0f, 0.16f, 3, true, false, 0.32f},
        {true, 2.0f, 0.25f, 3, false, true, 0.5f},
    };
    for (const Case& c : cases) {
        // A new tree for each case, so no time, speed or finished flag carries over.
        SpritePtr root = manager->CreateSprite("_root");
        ASSERT_EQ(root->timelineEnd, 3u);
        root->speed = c.speed;
        root->GotoAndPlay(0, c.once);
        root->Update(c.seconds, false, true);
        EXPECT_EQ(root->frame, c.frame) << c.seconds << " " << c.once;
        EXPECT_EQ(root->playing, c.playing) << c.seconds;
        EXPECT_EQ(root->finished, c.finished) << c.seconds;
        EXPECT_NEAR(root->time, c.time, 1e-4f) << c.seconds;
    }
    // A single-frame timeline played once stops at once.
    SpritePtr root = manager->CreateSprite("_root");
    // "leaf" places nothing, so its timeline has only frame 0. The 0.01 seconds below are a tenth
    // of a frame and still finish it.
    Sprite& leafHolder = root->Child(0);
    leafHolder.GotoAndPlay(0, true);
    leafHolder.Update(0.01f, true, false);
    EXPECT_FALSE(leafHolder.playing);
    EXPECT_TRUE(leafHolder.finished);
}

TEST_F(SpriteTest, InterpolationBlendsWithinTheLastFrameOfAKeyframe)
{
    Define("_root", {{"a", "leaf", 0, 9, {Key(0, 4, 0.0f), Key(5, 9, 10.0f)}}});
    Define("leaf", {});
    const auto manager = Load();
    SpritePtr root = manager->CreateSprite("_root");
    // The setting reaches the nodes below; the node it is called on keeps its own value.
    root->SetInterpolation(1);
    EXPECT_EQ(root->interpolate, 0);
    Sprite& child = root->Child(0);
    EXPECT_EQ(child.interpolate, 1);
    // At 0.35 the root is in frame 3 and the first keyframe holds. At 0.45 it is halfway through
    // frame 4, the keyframe's last, so x is halfway from 0 to 10. From 0.5 on the second keyframe
    // applies.
    const std::pair<float, float> cases[] = {
        {0.0f, 0.0f}, {0.35f, 0.0f}, {0.45f, 5.0f}, {0.55f, 10.0f}, {0.85f, 10.0f},
    };
    for (const auto& [time, x] : cases) {
        root->GotoAndPlay(0, true);
        root->Update(time, false, true);
        EXPECT_NEAR(child.world.m[12], x, 1e-3f) << time;
    }
}

TEST(SpriteBlendTest, RotationsTakeTheShorterArcAndColoursBlend)
{
    SpriteKeyframe a;
    SpriteKeyframe b;
    // The short way from 3.0 to -3.0 crosses pi and is 2 * pi - 6 = 0.283 long. Half of it gives
    // 3.0 + 0.1416 one way and -3.0 - 0.1416 the other, so the result is not brought back into a
    // fixed range.
    a.rotation = 3.0f;
    b.rotation = -3.0f;
    EXPECT_NEAR(Sprite::BlendKeyframes(a, b, 0.5f).rotation, 3.1416f, 1e-3f);
    EXPECT_NEAR(Sprite::BlendKeyframes(b, a, 0.5f).rotation, -3.1416f, 1e-3f);
    // With b mirrored in x the angles are no longer mixed: the blend returns b's -3.0 and not the
    // 3.1416 from before.
    b.scaleX = -1.0f;
    EXPECT_EQ(Sprite::BlendKeyframes(a, b, 0.5f).rotation, -3.0f);
    a.alpha = 0;
    b.alpha = 255;
    b.x = 8.0f;
    const SpriteKeyframe half = Sprite::BlendKeyframes(a, b, 0.5f);
    // Half of 255 is 127.5, and the fraction is dropped.
    EXPECT_EQ(half.alpha, 127);
    EXPECT_EQ(half.x, 4.0f);
    // Going on to twice the distance would give 510, which cut to a byte would be 254; the value
    // stops at 255 instead.
    EXPECT_EQ(Sprite::BlendKeyframes(a, b, 2.0f).alpha, 255);
}

TEST_F(SpriteTest, ColoursMultiplyDownTheTree)
{
    SpriteKeyframe faded = Key(0, 9);
    faded.alpha = 128;
    Define("_root", {{"a", "mid", 0, 9, {Key(0, 9)}}});
    Define("mid", {{"b", "leaf", 0, 9, {faded}}});
    Define("leaf", {});
    const auto manager = Load();
    SpritePtr root = manager->CreateSprite("_root");
    root->Child(0).SetAlpha(0.5f);
    root->Update(0.0f, false, true);
    // The node's own 0.5 times the keyframe's 128 / 255 gives 0.251.
    EXPECT_NEAR(root->Child(0).Child(0).finalColor.a, 0.251f, 1e-3f);
}

// The interface updates each node on its own, parents first. A node left as it was is not
// computed again, and a change of a parent's place or colour still reaches the nodes below it.
TEST_F(SpriteTest, NodesUpdatedOneByOneFollowTheirParentsAndRestWhenNothingChanges)
{
    const Chain chain = LoadChain({Key(0, 9, 5.0f)});
    const SpritePtr& root = chain.root;
    Sprite& mid = *chain.mid;
    Sprite& leaf = *chain.leaf;
    Sprite* const order[] = {root.get(), &mid, &leaf};
    const auto step = [&] { chain.Step(0.0f); };
    step();
    // The middle node's 5 plus the leaf's 2.
    EXPECT_EQ(leaf.world.m[12], 7.0f);
    for (Sprite* node : order)
        EXPECT_FALSE(node->transformDirty);

    // The revision changes when a node is computed anew, so equal numbers after two more steps
    // show that both nodes rested.
    const uint32_t leafRevision = leaf.revision;
    const uint32_t midRevision = mid.revision;
    step();
    step();
    EXPECT_EQ(leaf.revision, leafRevision);
    EXPECT_EQ(mid.revision, midRevision);

    struct Change
    {
        const char* what;
        std::function<void()> apply;
        float x;
        float alpha;
    };
    // The changes add up from row to row: 10 + 5 + 2 = 17, then the alpha of 0.5 stays, then the
    // doubled scale of the middle node stretches the leaf's offset but not its own, 10 + 5 + 2 * 2
    // = 19.
    const Change changes[] = {
        {"root moves", [&] { root->SetPosition(10.0f, 0.0f); }, 17.0f, 1.0f},
        {"middle fades", [&] { mid.SetAlpha(0.5f); }, 17.0f, 0.5f},
        {"middle scales", [&] { mid.SetScale(2.0f); }, 19.0f, 0.5f},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        step();
        EXPECT_FLOAT_EQ(leaf.world.m[12], change.x);
        EXPECT_FLOAT_EQ(leaf.finalColor.a, change.alpha);
        EXPECT_FALSE(root->transformDirty);
    }

    // A child updated before its parent catches up once it is updated after it.
    root->SetPosition(20.0f, 0.0f);
    // The leaf runs too early here and sees old parents. That must not use up the change: the last
    // update still brings it to 20 + 5 + 2 * 2 = 29.
    leaf.Update(0.0f, false, false);
    root->Update(0.0f, false, false);
    mid.Update(0.0f, false, false);
    leaf.Update(0.0f, false, false);
    EXPECT_FLOAT_EQ(leaf.world.m[12], 29.0f);
}

// A node that rests is passed over by its own update, but a new frame of its parent, a play or a
// change of its own still reaches it, and an interpolating node is computed every time.
TEST_F(SpriteTest, ARestingNodeStillFollowsItsParentsFrameAndItsOwnChanges)
{
    const Chain chain = LoadChain({Key(0, 4, 5.0f), Key(5, 9, 8.0f)});
    const SpritePtr& root = chain.root;
    Sprite& mid = *chain.mid;
    Sprite& leaf = *chain.leaf;
    const auto step = [&](float seconds) { chain.Step(seconds); };
    step(0.0f);
    step(0.0f);
    ASSERT_TRUE(mid.IsSettled());
    ASSERT_TRUE(leaf.IsSettled());

    struct Change
    {
        const char* what;
        std::function<void()> apply;
        float leafX;
        bool midRecomputed;
    };
    // Changes add up here too. Frame 6 gives 8 + 2 = 10, and frame 8 has the same keyframe, so the
    // middle node is not computed again. Frame 1 gives 5 + 2 = 7, and the node's own 3 is added to
    // its keyframe's 5, making 3 + 5 + 2 = 10.
    const Change changes[] = {
        {"the parent moves to a frame of another keyframe", [&] { root->GotoAndStop(6); }, 10.0f, true},
        {"the parent moves within that keyframe", [&] { root->GotoAndStop(8); }, 10.0f, false},
        {"and back to the first keyframe", [&] { root->GotoAndStop(1); }, 7.0f, true},
        {"the node itself is moved", [&] { mid.SetPosition(3.0f, 0.0f); }, 10.0f, true},
        {"nothing changes", [] {}, 10.0f, false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Taken before the change, so that work done by the change itself would count as well as
        // work done in the step.
        const uint64_t before = mid.revision;
        change.apply();
        step(0.0f);
        EXPECT_FLOAT_EQ(leaf.world.m[12], change.leafX);
        EXPECT_EQ(mid.revision != before, change.midRecomputed);
        EXPECT_TRUE(mid.IsSettled());
    }

    // A play started on a resting root advances it, and the node below follows each new keyframe.
    root->GotoAndStop(0);
    step(0.0f);
    root->GotoAndPlay(0, true);
    EXPECT_FALSE(root->IsSettled());
    // 0.55 seconds reach frame 5, where the second keyframe starts. The middle node still has its
    // own 3, so the leaf stands at 3 + 8 + 2 = 13.
    step(0.55f);
    EXPECT_EQ(root->frame, 5u);
    EXPECT_FLOAT_EQ(leaf.world.m[12], 13.0f);

    // Interpolation recomputes on every update, so such a node never rests.
    mid.SetInterpolation(1);
    step(0.0f);
    // The leaf is checked and not the middle node, because the setting goes to the nodes below the
    // one it is called on.
    EXPECT_FALSE(leaf.IsSettled());
}

TEST_F(SpriteTest, DrawingFollowsRangesAndAlpha)
{
    Define("_root", {{"a", "mid", 0, 20, {Key(0, 20)}}});
    Define("mid", {{"r", "red_sq", 5, 10, {Key(5, 10)}}, {"b", "blue_sq", 0, 20, {Key(0, 20)}}}, "red");
    Define("red_sq", {}, "red");
    Define("blue_sq", {}, "blue");
    const auto manager = Load();
    SpritePtr root = manager->CreateSprite("_root");
    Sprite& mid = root->Child(0);
    // The middle node's own picture and the blue child make two quads. The red child adds a third
    // in frames 5 to 10, both ends included.
    const std::pair<uint32_t, size_t> cases[] = {{4, 2}, {5, 3}, {10, 3}, {11, 2}};
    for (const auto& [frame, quads] : cases) {
        mid.GotoAndStop(frame);
        root->Update(0.0f, false, true);
        RecordingBatch batch;
        root->Draw(batch);
        EXPECT_EQ(batch.quads.size(), quads) << frame;
    }
    // A node with alpha 0 draws neither itself nor its children.
    mid.SetAlpha(0.0f);
    RecordingBatch batch;
    // There is no update in between: the new alpha counts at once, at a frame that drew two quads
    // a moment ago.
    mid.Draw(batch);
    EXPECT_TRUE(batch.quads.empty());
}

TEST_F(SpriteTest, ElementWithoutKeyframesStandsAtItsPlacement)
{
    // The last value is the element's own x placement, used because the list of keyframes is
    // empty.
    Define("_root", {{"a", "leaf", 0, 9, {}, 7.0f}});
    Define("leaf", {}, "red");
    const auto manager = Load();
    SpritePtr root = manager->CreateSprite("_root");
    root->GotoAndStop(4);
    root->Update(0.0f, false, true);
    Sprite& child = root->Child(0);
    EXPECT_EQ(child.world.m[12], 7.0f);
    // Without a keyframe to supply a colour the element is fully opaque, so it is drawn.
    EXPECT_EQ(child.finalColor.a, 1.0f);
    RecordingBatch batch;
    root->Draw(batch);
    ASSERT_EQ(batch.quads.size(), 1u);
    EXPECT_EQ(batch.quads[0].source, fpRect(0, 0, 8, 8));
}

TEST_F(SpriteTest, ScaleXYMarksTheTransformDirtyOnlyWhenItChanges)
{
    Define("_root", {{"a", "leaf", 0, 9, {Key(0, 9)}}});
    Define("leaf", {}, "red");
    const auto manager = Load();
    SpritePtr root = manager->CreateSprite("_root");
    // Brings the tree up to date first, so that the loop starts from a settled root with its scale
    // of 1.
    root->Update(0.0f, false, true);
    struct Case
    {
        float x;
        float y;
        bool dirty;
    };
    // Each case starts from the previous one's scale.
    const Case cases[] = {{1.0f, 1.0f, false}, {-1.0f, 1.0f, true}, {-1.0f, 1.0f, false},
                          {-1.0f, 2.0f, true}, {3.0f, 2.0f, true},  {3.0f, 2.0f, false}};
    for (const Case& c : cases) {
        // Cleared by hand, since no update runs between the cases and a flag left from the last
        // one would hide a missing change.
        root->transformDirty = false;
        root->SetScaleXY(c.x, c.y);
        EXPECT_EQ(root->transformDirty, c.dirty) << c.x << "," << c.y;
        EXPECT_EQ(root->scale, fpVector2(c.x, c.y));
    }
    // The mirrored scale reaches the drawn quad once the tree is updated.
    root->SetScaleXY(-1.0f, 1.0f);
    root->Update(0.0f, false, true);
    RecordingBatch batch;
    root->Draw(batch);
    ASSERT_EQ(batch.quads.size(), 1u);
    // Entries 0 and 5 carry the x and y scale. The quad is the leaf's, so the root's mirroring has
    // passed down the tree.
    EXPECT_EQ(batch.quads[0].matrix.m[0], -1.0f);
    EXPECT_EQ(batch.quads[0].matrix.m[5], 1.0f);
}

TEST_F(SpriteTest, ShapesLabelsAndHiddenUpdates)
{
    Define("_root", {{"a", "card", 0, 9, {Key(0, 9, 100.0f)}}});
    SpriteDefinition& card = Define("card", {{"x", "leaf", 0, 0, {Key(0, 0)}}});
    card.labelRecords = {{0, "intro"}, {20, "idle"}, {12, "bottom_screen"}};
    SpriteShape& bounds = card.shapes.emplace_back();
    bounds.name = "bounds";
    bounds.kind = kSpriteBoundsShapeKind;
    // The shape has a keyframe of its own, whose offset and colour are checked below.
    SpriteKeyframe shapeKey = Key(0, 39, 2.0f);
    shapeKey.red = 0;
    bounds.keyframes = {shapeKey};
    // Four corners of a 10 by 20 box and a lone 99. A number without a partner makes no point, so
    // four points are expected and the bounds do not stretch to 99.
    bounds.points = {0, 0, 10, 0, 10, 20, 0, 20, 99};
    Define("leaf", {});
    const auto manager = Load();
    EXPECT_TRUE(manager->HasBottomScreenLabel("card"));
    EXPECT_FALSE(manager->HasBottomScreenLabel("leaf"));
    SpritePtr root = manager->CreateSprite("_root");
    root->Update(0.0f, false, true);
    fpRect rect;
    EXPECT_TRUE(root->GetShapeBounds("bounds", rect));
    // The child's 100 plus the shape keyframe's 2. The shape is found from the root although the
    // card owns it.
    EXPECT_EQ(rect, fpRect(102, 0, 10, 20));
    EXPECT_FALSE(root->GetShapeBounds("none", rect));
    // A failed search clears the rectangle instead of leaving the last result in it.
    EXPECT_EQ(rect, fpRect(0, 0, 0, 0));
    std::vector<fpVector2> points;
    EXPECT_TRUE(GetBoundsShapePoints(points, root->Child(0)));
    EXPECT_EQ(points.size(), 4u);
    // Unlike the search by name above, this looks at the given node alone, and the root has no
    // shape.
    EXPECT_FALSE(GetBoundsShapePoints(points, *root));
    Color4 colour;
    // The shape is the card's, and the root finds its colour only when the third argument is true.
    // The red of 0 comes from the shape's keyframe.
    EXPECT_TRUE(root->GetColorByName("bounds", colour, true, false));
    EXPECT_EQ(colour.r, 0.0f);
    EXPECT_FALSE(root->GetColorByName("bounds", colour, false, false));

    Sprite& inner = root->Child(0);
    EXPECT_EQ(inner.GetLabelStart("idle"), 20);
    EXPECT_EQ(inner.GetLabelEnd("intro"), 19);
    EXPECT_EQ(inner.GetLabelStart("bottom_screen"), -1);
    // The label exists but starts at -1, so it can no more be gone to than one that is missing.
    EXPECT_FALSE(inner.GotoLabel("bottom_screen"));
    EXPECT_FALSE(inner.GotoLabel("missing"));
    EXPECT_TRUE(inner.GotoLabel("intro"));

    // Hidden by the root's frame: a plain update changes nothing.
    root->GotoAndStop(0);
    // The timeline would end at frame 9 with the child. It is lengthened so that the root can
    // stand at frame 15, where the child is out of range.
    root->timelineEnd = 20;
    root->SetFrame(15);
    inner.SetPosition(50.0f, 0.0f);
    inner.Update(1.0f, false, false);
    // The flag stays set while the matrix keeps its old 100, so the move to 50 is still pending
    // and not lost.
    EXPECT_TRUE(inner.transformDirty);
    EXPECT_EQ(inner.world.m[12], 100.0f);
}

} // namespace
} // namespace qrn
