// The start-up pictures: the logo on white and the two information screens on black. They end
// when their animation has played or on a fresh press, then ask for the next state on every
// update; a picture the set lacks counts as ended and draws nothing.
#include "Game/Front/Logos.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"

#include "tests/Framework/Engine/RecordingBatches.h"
#include "tests/Game/Front/FrontStateContent.h"

namespace qrn {
namespace logos_test {

// At ten frames a second a step of 0.1 s is one frame, so the tests count updates as frames. A
// picture of five frames is still showing after five updates, and the sixth is the first to ask
// for the next state.
constexpr uint32_t kFramesPerSecond = 10;
constexpr uint32_t kFrames = 5;
constexpr FrameParams kStep{0.1f, 0.0f, false};
// The text area on the picture, around its centre, fading from opaque to half at frame 2.
constexpr float kArea[4] = {-300.0f, 100.0f, 600.0f, 120.0f};

// What one draw of one view left behind: the colour of each background fill, the number of quads
// cut from the picture's atlas, and the colours of the text quads in draw order.
struct Drawn
{
    std::vector<PackedColor> fills;
    size_t pictureQuads = 0;
    std::vector<PackedColor> textColors;
};

class LogosTest : public ::testing::Test
{
protected:
    // One picture set per state; without the sprite's name the set lacks it.
    void AddSet(const char* folder, const char* sprite, bool withTextArea = false)
    {
        SpriteSet set;
        SpriteDefinition& picture = test::AddPicture(set, sprite, kFrames);
        if (withTextArea) {
            // The area is a shape of the picture itself, so it has to be in the sprite before the
            // set goes to content_. Its corners run round the rectangle from (-300, 100) over
            // (300, 100) and (300, 220) to (-300, 220).
            SpriteShape& area = picture.shapes.emplace_back();
            area.name = InformationScreen::kTextArea;
            area.points = {
                kArea[0], kArea[1],           kArea[0] + kArea[2], kArea[1], kArea[0] + kArea[2], kArea[1] + kArea[3],
                kArea[0], kArea[1] + kArea[3]};
            // The two keyframes meet without a gap: frames 0 and 1 are opaque, frames 2 to 4 have
            // alpha 128. Two steps of kStep are therefore enough to reach the second one.
            SpriteKeyframe opaque = test::MakeSpriteKeyframe(0, 1);
            SpriteKeyframe half = test::MakeSpriteKeyframe(2, kFrames - 1);
            half.alpha = 128;
            area.keyframes = {opaque, half};
        }
        content_.AddSet(folder, set, kFramesPerSecond);
    }
    // The callback only records, so a state lives on after its request and a test can see whether
    // it asks again. It captures the fixture, which must outlive the state that holds it.
    StateSwitchCallback Recorder()
    {
        return [this](const StateRequest& request) {
            requests_.push_back(request);
            return 0;
        };
    }
    // Checks the mode of each request on the way, so a test that compares the ids also proves that
    // they were switches and not a request to quit.
    std::vector<int32_t> RequestedIds() const
    {
        std::vector<int32_t> ids;
        for (const StateRequest& request : requests_) {
            EXPECT_EQ(request.mode, StateRequestSwitch);
            ids.push_back(request.stateId);
        }
        return ids;
    }
    // Each call draws into fresh batches, so a result holds one view of one draw and nothing from
    // earlier calls. The picture is recognised by its atlas name and the text by its font texture.
    static Drawn DrawView(StateSurface& state, int32_t view, const std::string& atlas)
    {
        testing::RecordingPrimitiveBatch primitives;
        test::NotingQuadBatch quads;
        RenderContext context;
        context.viewIndex = view;
        context.primitiveBatch = &primitives;
        context.quadBatch = &quads;
        state.Draw(context);
        Drawn drawn;
        // A fill has one colour, so its first vertex speaks for all of it. The checked at() makes
        // an empty flush fail the test instead of reading past the end.
        for (const auto& flush : primitives.flushes)
            drawn.fills.push_back(flush.commands.at(0).vertices.at(0).color);
        drawn.pictureQuads = quads.CountTexture(atlas);
        // The batch's textures and colors run in parallel: index i is the same quad in both.
        for (size_t i = 0; i < quads.textures.size(); ++i)
            if (quads.textures[i] == "Fonts/body_large")
                drawn.textColors.push_back(quads.colors[i]);
        return drawn;
    }
    static UserInput Press(const char* action, bool pressed)
    {
        UserInput input;
        // Down alone is a key that is still held; Down with Pressed is one that went down just
        // now. The skip tests rest on this difference.
        input.GetAction(action).bits = ActionState::Down | (pressed ? ActionState::Pressed : 0u);
        return input;
    }

    test::FrontStateContent content_;
    std::vector<StateRequest> requests_;
};

TEST_F(LogosTest, TheLogoPlaysThroughThenAsksForTheNextStateOnEveryUpdate)
{
    struct Case
    {
        bool skipIntro;
        int32_t next;
    };
    AddSet(Logos::kSpriteSet, "logos");
    content_.Start();
    // The setting chooses the target: 1 with the intro, 4 without it. It is set before the state
    // is built, and the requests of the case before are dropped.
    for (const Case& c : {Case{false, 1}, Case{true, 4}}) {
        SCOPED_TRACE(c.skipIntro);
        requests_.clear();
        content_.settings.SetValue(Logos::kSkipIntroSetting, Variant(c.skipIntro));
        Logos logos(Recorder(), &content_.components);
        ASSERT_NE(logos.GetLogo(), nullptr);
        // The logo sits in the middle of a 1920 x 1080 picture.
        EXPECT_EQ(logos.GetLogo()->position.x, 960.0f);
        EXPECT_EQ(logos.GetLogo()->position.y, 540.0f);
        for (uint32_t i = 0; i < kFrames; ++i)
            logos.Update(kStep);
        EXPECT_TRUE(requests_.empty()) << "still on its last frame";
        logos.Update(kStep);
        // A second update after the end must ask again, hence the same id twice in the list.
        logos.Update(kStep);
        EXPECT_EQ(RequestedIds(), (std::vector<int32_t>{c.next, c.next}));
        EXPECT_FALSE(logos.ShowNextLogo()) << "one logo only";
    }
}

TEST_F(LogosTest, OnlyAFreshPressSkips)
{
    AddSet(Logos::kSpriteSet, "logos");
    content_.Start();
    Logos logos(Recorder(), &content_.components);
    UserInput held = Press("menu_accept", false);
    EXPECT_FALSE(logos.HandleInput(held)) << "a key held since before the state does not skip it";
    // One update is far from the end of the five frames, so a request here could only come from
    // the held key.
    logos.Update(kStep);
    EXPECT_TRUE(requests_.empty());
    UserInput pressed = Press("menu_accept", true);
    EXPECT_TRUE(logos.HandleInput(pressed));
    // This is only the second update, so the animation cannot have ended yet and the one request
    // must come from the press. It goes to 1 because the skip setting was left alone.
    logos.Update(kStep);
    EXPECT_EQ(RequestedIds(), std::vector<int32_t>{1});
}

TEST_F(LogosTest, WhiteOnTheFirstViewBlackOnAnyOther)
{
    AddSet(Logos::kSpriteSet, "logos");
    content_.Start();
    // The second view is a copy of the first, so only its index can make the two draw differently.
    GetScreenViews().push_back(GetScreenViews()[0]);
    Logos logos(Recorder(), &content_.components);
    logos.Update(kStep);
    const std::string atlas = std::string(Logos::kSpriteSet) + "/atlas";
    const Drawn first = DrawView(logos, 0, atlas);
    EXPECT_EQ(first.fills, std::vector<PackedColor>{PackedColor(255, 255, 255, 255)});
    EXPECT_EQ(first.pictureQuads, 1u);
    const Drawn second = DrawView(logos, 1, atlas);
    EXPECT_EQ(second.fills, std::vector<PackedColor>{PackedColor(0, 0, 0, 255)});
    EXPECT_EQ(second.pictureQuads, 0u);
}

TEST_F(LogosTest, AMissingLogoOrPictureCountsAsEndedAndDrawsNothing)
{
    // Both sets exist but hold a sprite of another name, so the lookup of the picture fails and
    // not the loading of the set.
    AddSet(Logos::kSpriteSet, "not_the_logo");
    AddSet(GamepadInfo::kKind.spriteSet, "not_the_picture");
    content_.Start();
    Logos logos(Recorder(), &content_.components);
    EXPECT_EQ(logos.GetLogo(), nullptr);
    logos.Update(kStep);
    EXPECT_EQ(DrawView(logos, 0, std::string(Logos::kSpriteSet) + "/atlas").pictureQuads, 0u);
    GamepadInfo info(Recorder(), &content_.components);
    EXPECT_EQ(info.GetPicture(), nullptr);
    EXPECT_EQ(info.GetText(), nullptr);
    // One update is enough, as there is no animation to wait for.
    info.Update(kStep);
    const Drawn drawn = DrawView(info, 0, std::string(GamepadInfo::kKind.spriteSet) + "/atlas");
    EXPECT_EQ(drawn.fills, std::vector<PackedColor>{PackedColor(0, 0, 0, 255)});
    EXPECT_EQ(drawn.pictureQuads, 0u);
    // Both states write to the same list: 1 comes from the logo and 2 from the information screen,
    // one request for each single update.
    EXPECT_EQ(RequestedIds(), (std::vector<int32_t>{1, 2}));
}

TEST_F(LogosTest, TheInformationScreensEndOnAPressOrTheirLastFrame)
{
    struct Case
    {
        const InformationScreenKind& kind;
        // Both factories have the same signature, so one pointer type lets the two screens run
        // through the same steps.
        std::unique_ptr<StateSurface> (*create)(const StateSwitchCallback&, SystemComponents*);
        int32_t next;
    };
    AddSet(GamepadInfo::kKind.spriteSet, GamepadInfo::kKind.sprite);
    AddSet(SaveInfo::kKind.spriteSet, SaveInfo::kKind.sprite);
    content_.Start();
    for (const Case& c :
         {Case{GamepadInfo::kKind, &GamepadInfo::Create, 2}, Case{SaveInfo::kKind, &SaveInfo::Create, 3}}) {
        SCOPED_TRACE(c.kind.sprite);
        requests_.clear();
        std::unique_ptr<StateSurface> played = c.create(Recorder(), &content_.components);
        for (uint32_t i = 0; i < kFrames; ++i)
            played->Update(kStep);
        EXPECT_TRUE(requests_.empty());
        played->Update(kStep);
        EXPECT_EQ(RequestedIds(), std::vector<int32_t>{c.next});

        requests_.clear();
        // The first screen has already ended, so the skip needs a new one that is still on its
        // first frame.
        std::unique_ptr<StateSurface> skipped = c.create(Recorder(), &content_.components);
        UserInput held = Press("menu_cancel", false);
        EXPECT_FALSE(skipped->HandleInput(held));
        UserInput pressed = Press("menu_cancel", true);
        EXPECT_TRUE(skipped->HandleInput(pressed));
        skipped->Update(kStep);
        EXPECT_EQ(RequestedIds(), std::vector<int32_t>{c.next});
    }
}

TEST_F(LogosTest, TheTextFillsTheTextAreaInItsColourAtTheCurrentFrame)
{
    AddSet(SaveInfo::kKind.spriteSet, SaveInfo::kKind.sprite, true);
    content_.Start();
    SaveInfo info(Recorder(), &content_.components);
    ASSERT_NE(info.GetText(), nullptr);
    ASSERT_FALSE(info.GetText()->elements.empty());
    // The bounds cover all elements of the text. With the picture centred on (960, 540) the text
    // must start at x 660 or later and y 640 or later, and end by x 1260.
    const fpRect bounds = TextLayout::ComputeBounds(*info.GetText(), 0, info.GetText()->elements.size(), true);
    EXPECT_GE(bounds.x, 960.0f + kArea[0]);
    EXPECT_GE(bounds.y, 540.0f + kArea[1]);
    EXPECT_LE(bounds.x + bounds.width, 960.0f + kArea[0] + kArea[2]);

    const std::string atlas = std::string(SaveInfo::kKind.spriteSet) + "/atlas";
    // No update has run yet, so this is frame 0 with the opaque keyframe; the two updates below
    // lead to frame 2.
    const Drawn opaque = DrawView(info, 0, atlas);
    ASSERT_FALSE(opaque.textColors.empty());
    EXPECT_EQ(opaque.textColors[0].value, PackedColor(255, 255, 255, 255).value);
    EXPECT_EQ(opaque.pictureQuads, 1u);
    info.Update(kStep);
    info.Update(kStep);
    const Drawn faded = DrawView(info, 0, atlas);
    ASSERT_FALSE(faded.textColors.empty());
    // Premultiplied: every channel follows the track's alpha.
    EXPECT_EQ(faded.textColors[0].value, Color4(1.0f, 1.0f, 1.0f, 128.0f / 255.0f).ToPremultipliedRGBA8().value);
}

} // namespace logos_test
} // namespace qrn
