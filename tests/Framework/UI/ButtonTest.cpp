/*
 * Exercises Button and CompoundButton through the calls a menu makes: HandleInput with one step's
 * pointer state, Update with the step's time, OnFocus and OnActivate. HandleInput tracks hover,
 * press and release and reports whether the input was used, Update runs the timers, and the
 * button's flags then select a state name that is shown as a label of its sprite. A layout built
 * in memory supplies the sprites, and a recording player keeps the cues, so sounds can be checked
 * without audio.
 */
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

#include "tests/Support/LayoutSprites.h"

#include <gtest/gtest.h>

namespace qrn {
namespace button_test {

// Keeps the cue and the placement of every sound started.
class RecordingSoundPlayer : public NullSoundPlayer
{
public:
    // The checks sit in here so that a sound started in any of the tests is held to them without a
    // line in the test itself.
    SoundHandle Play(const std::string& cue, int32_t loopMode, const fpVector3& position, float volume,
                     float pitch) override
    {
        played.push_back(cue);
        EXPECT_NE(loopMode, 1) << cue;
        EXPECT_EQ(position.x, 0.0f);
        EXPECT_EQ(position.y, 0.0f);
        EXPECT_EQ(position.z, 0.0f);
        EXPECT_EQ(volume, 1.0f);
        EXPECT_EQ(pitch, 1.0f);
        return 0;
    }
    std::vector<std::string> played;
};

// The pointer in one step. The tests fill this by position, so the order of the fields matters:
// {150, 60, false, true, true} is a press and a release inside one step, with the button already
// up again.
struct Pointer
{
    float x = 0.0f;
    float y = 0.0f;
    bool down = false;
    bool pressedNow = false;
    bool releasedNow = false;
    bool dragging = false;
    bool present = true;
};

// Sets the pointer fields directly instead of running UpdatePointer; what is not listed here, such
// as tapped, keeps its default.
UserInput Event(const Pointer& p)
{
    UserInput input;
    input.pointerX = p.x;
    input.pointerY = p.y;
    input.pointerDown = p.down;
    input.pointerPressed = p.pressedNow;
    input.pointerReleased = p.releasedNow;
    input.dragging = p.dragging;
    input.hover = p.present;
    return input;
}

// Buttons at (100, 50, 100, 40): "btn" has all 13 states on frames 0..12, "plain" only "idle"
// and "idle_hover".
class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MenuItem::RegisterBuiltinTypes();
        sprites_.AddBox("box", 80, 20);
        // A child over the whole timeline gives the sprite frames to move through.
        SpriteDefinition& all = sprites_.AddBox("btn", 100, 40, {{"deco", "box", {0, 0}}}, 13);
        // One label per frame in the order of kButtonStateNames, so the index of a state is also
        // its frame, and a test can tell the state from the sprite's frame.
        for (uint32_t i = 0; i < kButtonStateNames.size(); ++i)
            all.labelRecords.emplace_back(i, kButtonStateNames[i]);
        SpriteDefinition& plain = sprites_.AddBox("plain", 100, 40, {{"deco", "box", {0, 0}}}, 2);
        plain.labelRecords = {{0, "idle"}, {1, "idle_hover"}};
        sprites_.AddBox("cbtn", 100, 40, {{"label_inner", "box", {10, 10}}});
        manager_ = sprites_.Load();
    }
    template <class T = Button>
    std::shared_ptr<T> Make(const char* symbol, const char* name = "button_x")
    {
        MenuItemDescription description;
        description.Parse(name);
        // The button has no parent and sits at the sprite's position; the pointer coordinates in
        // the tests rest on the rectangle checked below.
        auto button = std::make_shared<T>(&components_, nullptr, description,
                                          SpriteRef(manager_->CreateSpriteAt(symbol, fpVector2(100, 50))));
        EXPECT_EQ(button->screenRect, fpRect(100, 50, 100, 40));
        return button;
    }
    static std::string Shown(const Button& button) { return button.GetAnimationName(); }

    test::LayoutSprites sprites_;
    std::shared_ptr<SpriteManager> manager_;
    RecordingSoundPlayer sound_;
    MenuComponents components_{nullptr, nullptr, &sound_, nullptr, "menu_ok", "menu_cancel"};
};

TEST_F(ButtonTest, VisualStateFollowsTheFirstMatchingCondition)
{
    struct Case
    {
        bool disabled, focused, pressed, active, toggled, hovered, unselectable;
        const char* state;
    };
    // The rows show an order of precedence: disabled comes first and gives a frozen state, then
    // pressed or a running activeTimer gives "active", then toggled, then focus, then "idle".
    // Within frozen and toggled, focus and hover pick the variant, while "active" has none, so a
    // disabled button with focus, press and toggle ends at "frozen_selected". Focus on an
    // unselectable button is not shown.
    const Case cases[] = {
        {false, false, false, false, false, false, false, "idle"},
        {false, false, false, false, false, true, false, "idle_hover"},
        {false, true, false, false, false, false, false, "selected"},
        {false, true, false, false, false, true, false, "selected_hover"},
        {false, true, false, false, false, false, true, "idle"},
        {false, false, false, false, true, false, false, "toggled"},
        {false, false, false, false, true, true, false, "toggled_hover"},
        {false, true, false, false, true, false, false, "toggled_selected"},
        {false, true, false, false, true, true, false, "toggled_selected_hover"},
        {false, true, true, false, true, true, false, "active"},
        {false, false, false, true, false, false, false, "active"},
        {true, false, true, true, true, false, false, "frozen"},
        {true, false, false, false, false, true, false, "frozen_hover"},
        {true, true, true, false, true, false, false, "frozen_selected"},
        {true, true, false, false, false, true, false, "frozen_selected_hover"},
    };
    for (const Case& c : cases) {
        std::shared_ptr<Button> button = Make("btn");
        ASSERT_EQ(Shown(*button), "idle");
        button->disabled = c.disabled;
        button->focused = c.focused;
        button->pressed = c.pressed;
        button->activeTimer = c.active ? 0.05f : 0.0f;
        button->toggled = c.toggled;
        button->hovered = c.hovered;
        button->unselectable = c.unselectable;
        button->UpdateVisualState();
        EXPECT_EQ(Shown(*button), c.state) << c.state;
        EXPECT_EQ(kButtonStateNames[button->visualState], std::string(c.state));
    }

    // Without "selected" a focused button stays idle; hover variants only when the sprite has them.
    std::shared_ptr<Button> plain = Make("plain");
    plain->focused = true;
    plain->UpdateVisualState();
    EXPECT_EQ(Shown(*plain), "idle");
    plain->hovered = true;
    plain->UpdateVisualState();
    EXPECT_EQ(Shown(*plain), "idle_hover");
}

TEST_F(ButtonTest, StateLabelsFollowTheDefinitionOfTheSpriteShownNow)
{
    // A focused button, asked every frame; a step may first give it a new sprite of that symbol,
    // whose definition then answers for itself.
    struct Step
    {
        const char* newSprite;
        bool hovered;
        const char* state;
    };
    // The first two rows ask the same question twice. The third swaps in a definition without
    // "selected", so an answer remembered from "btn" would be wrong there, and the fifth swaps
    // back.
    const Step steps[] = {
        {nullptr, true, "selected_hover"}, {nullptr, true, "selected_hover"}, {"plain", true, "idle_hover"},
        {nullptr, false, "idle"},          {"btn", false, "selected"},        {nullptr, true, "selected_hover"},
    };
    std::shared_ptr<Button> button = Make("btn");
    button->focused = true;
    for (const Step& step : steps) {
        if (step.newSprite != nullptr)
            button->sprite = SpriteRef(manager_->CreateSpriteAt(step.newSprite, fpVector2(100, 50)));
        button->hovered = step.hovered;
        button->UpdateVisualState();
        EXPECT_EQ(Shown(*button), step.state) << (step.newSprite != nullptr ? step.newSprite : "same sprite");
    }
}

TEST_F(ButtonTest, SameStateTwiceRestartsNothingAndSegmentsLoop)
{
    std::shared_ptr<Button> button = Make("btn");
    button->toggled = true;
    button->UpdateVisualState();
    Sprite& sprite = *button->sprite.sprite;
    ASSERT_EQ(sprite.frame, 4u);
    sprite.GotoAndStop(7); // moved behind the button's back: a repeated state must not jump back
    button->UpdateVisualState();
    EXPECT_EQ(sprite.frame, 7u);

    std::shared_ptr<Button> segmented = Make("btn");
    // With stateAsSegment set, the change to "selected" starts a segment that is left running in a
    // loop, under the same state name.
    segmented->stateAsSegment = true;
    segmented->focused = true;
    segmented->UpdateVisualState();
    EXPECT_TRUE(segmented->segmentPlaying);
    EXPECT_TRUE(segmented->segmentLoops);
    EXPECT_EQ(Shown(*segmented), "selected");
}

TEST_F(ButtonTest, PointerPressDragAndRelease)
{
    struct Step
    {
        Pointer pointer;
        bool used;
        bool pressed;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        int activations;
    };
    const float in = 150, out = 400;
    // Once pressed, the button goes on using the pointer while it is outside, so dragging away and
    // back still activates. A release counts by where it happens: inside it activates, outside it
    // is not used and the press is dropped. The first two rows have press and release in one step,
    // which is enough to activate inside.
    const Case cases[] = {
        {"tap inside", {{{in, 60, false, true, true}, true, false}}, 1},
        {"tap outside", {{{out, 60, false, true, true}, false, false}}, 0},
        {"press, drag out, back, release inside",
         {{{in, 60, true, true, false}, true, true},
          {{out, 60, true, false, false, true}, true, true},
          {{in, 60, true, false, false, true}, true, true},
          {{in, 60, false, false, true}, true, true}},
         1},
        {"press, drag out, release outside",
         {{{in, 60, true, true, false}, true, true},
          {{out, 60, true, false, false, true}, true, true},
          {{out, 60, false, false, true}, false, false}},
         0},
        {"hover without press", {{{in, 60, false, false, false}, false, false}}, 0},
    };
    for (const Case& c : cases) {
        std::shared_ptr<Button> button = Make("btn");
        int activations = 0;
        button->onActivate = [&activations] { ++activations; };
        for (size_t i = 0; i < c.steps.size(); ++i) {
            UserInput input = Event(c.steps[i].pointer);
            EXPECT_EQ(button->HandleInput(input), c.steps[i].used) << c.name << " step " << i;
            // Only compared until the activation, so the pressed value of a step that activates is
            // not looked at: the third case lists true for its last step.
            if (activations == 0) {
                EXPECT_EQ(button->pressed, c.steps[i].pressed) << c.name << " step " << i;
            }
        }
        EXPECT_EQ(activations, c.activations) << c.name;
        if (c.activations > 0) {
            EXPECT_TRUE(button->focused) << c.name;
            // Pointer activation shows "active" only while the pointer holds the button.
            EXPECT_EQ(button->activeTimer, 0.0f) << c.name;
        }
    }

    std::shared_ptr<Button> button = Make("btn");
    // A hover answers false, leaving the input to others, but hovered is set all the same and is
    // cleared by the next pointer position outside.
    UserInput hover = Event({in, 60, false, false, false});
    button->HandleInput(hover);
    EXPECT_TRUE(button->hovered);
    UserInput away = Event({out, 60, false, false, false});
    button->HandleInput(away);
    EXPECT_FALSE(button->hovered);
}

TEST_F(ButtonTest, DelayedPressCountsAfterASixthOfASecondWithoutDragging)
{
    const FrameParams step{0.05f};
    // Held under the delay, released inside: the pending release still activates.
    {
        std::shared_ptr<Button> button = Make("btn");
        button->delayedPress = true;
        int activations = 0;
        button->onActivate = [&activations] { ++activations; };
        UserInput press = Event({150, 60, true, true, false});
        EXPECT_TRUE(button->HandleInput(press));
        EXPECT_FALSE(button->pressed);
        // The press is used at once but only armed; the delay is loaded here and needs Update to
        // run down.
        EXPECT_TRUE(button->pressArmed);
        EXPECT_FLOAT_EQ(button->pressDelay, kButtonPressDelaySeconds);
        button->Update(step);
        // After 0.05 s the delay is not over, but letting go inside finishes the press early and
        // activates.
        UserInput release = Event({150, 60, false, false, true});
        EXPECT_TRUE(button->HandleInput(release));
        EXPECT_EQ(activations, 1);
        EXPECT_FALSE(button->pressArmed);
    }
    // Held past the delay: pressed.
    {
        std::shared_ptr<Button> button = Make("btn");
        button->delayedPress = true;
        UserInput press = Event({150, 60, true, true, false});
        button->HandleInput(press);
        // A sixth of a second is about 0.167 s. The check at the top of the loop sees 0, 0.05, 0.1
        // and 0.15 s gone by, all short of it; the fourth update brings 0.2 s, so the button is
        // pressed after the loop.
        for (int i = 0; i < 4; ++i) {
            EXPECT_FALSE(button->pressed) << i;
            button->Update(step);
            UserInput hold = Event({150, 60, true, false, false});
            button->HandleInput(hold);
        }
        EXPECT_TRUE(button->pressed);
        button->Update(step);
        EXPECT_EQ(Shown(*button), "active");
    }
    // Dragging disarms it: never pressed, and a release does not activate.
    {
        std::shared_ptr<Button> button = Make("btn");
        button->delayedPress = true;
        int activations = 0;
        button->onActivate = [&activations] { ++activations; };
        UserInput press = Event({150, 60, true, true, false});
        button->HandleInput(press);
        // Five steps are 0.25 s, past the delay, and (160, 60) is still inside the button. So it
        // is the dragging flag, not time or place, that keeps pressed false and makes the release
        // count for nothing.
        for (int i = 0; i < 5; ++i) {
            button->Update(step);
            UserInput drag = Event({160, 60, true, false, false, true});
            button->HandleInput(drag);
            EXPECT_FALSE(button->pressed) << i;
        }
        UserInput release = Event({160, 60, false, false, true});
        button->HandleInput(release);
        EXPECT_EQ(activations, 0);
    }
}

TEST_F(ButtonTest, HitMarginsWidenTheAreaWithExclusiveFarEdges)
{
    std::shared_ptr<Button> button = Make("btn");
    button->hitMarginX = 10;
    button->hitMarginY = 5;
    // The button covers x 100..200, y 50..90; with margins x 90..210, y 45..95, far edges out.
    const std::tuple<float, float, bool> points[] = {
        {90, 70, true},      {89.9f, 70, false}, {209.9f, 70, true}, {210, 70, false}, {150, 45, true},
        {150, 44.9f, false}, {150, 94.9f, true}, {150, 95, false},   {95, 47, true},
    };
    for (const auto& [x, y, inside] : points) {
        int activations = 0;
        // Replaced on each round, because the callback refers to that round's own counter while
        // the button stays the same.
        button->onActivate = [&activations] { ++activations; };
        UserInput tap = Event({x, y, false, true, true});
        EXPECT_EQ(button->HandleInput(tap), inside) << x << ", " << y;
        EXPECT_EQ(activations, inside ? 1 : 0) << x << ", " << y;
    }
}

TEST_F(ButtonTest, DisabledButtonFocusSoundAndCallback)
{
    std::shared_ptr<Button> button = Make("btn");
    EXPECT_EQ(button->activateSound, "menu_ok");
    int activations = 0;
    button->onActivate = [&activations] { ++activations; };

    button->disabled = true;
    EXPECT_FALSE(button->CanFocus());
    UserInput tap = Event({150, 60, false, true, true});
    EXPECT_FALSE(button->HandleInput(tap));

    // Lets the button take the focus but not act: OnActivate plays the sound and skips the
    // callback until activateWhenDisabled is set too.
    button->focusWhenDisabled = true;
    EXPECT_TRUE(button->CanFocus());
    button->OnFocus();
    button->Update(FrameParams{0.0f});
    EXPECT_EQ(Shown(*button), "frozen_selected");
    button->OnActivate();
    EXPECT_EQ(sound_.played, (std::vector<std::string>{"menu_ok"}));
    EXPECT_EQ(activations, 0);
    button->activateWhenDisabled = true;
    button->OnActivate();
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(sound_.played.size(), 2u);

    // Focus-driven activation shows "active" for a tenth of a second.
    button->disabled = false;
    button->OnActivate();
    // The timer starts at 0.1 s: after 0.05 s some is left, and after 0.05 + 0.06 = 0.11 s it has
    // run out and the focus shows again.
    button->Update(FrameParams{0.05f});
    EXPECT_EQ(Shown(*button), "active");
    button->Update(FrameParams{0.06f});
    EXPECT_EQ(Shown(*button), "selected");

    // Hiding clears focus, press and hover at the next update; flag 1 and unselectable never focus.
    button->pressed = button->hovered = true;
    button->hidden = true;
    button->Update(FrameParams{0.0f});
    EXPECT_FALSE(button->focused || button->pressed || button->hovered);
    EXPECT_FALSE(button->CanFocus());
    // One bar is lifted before the next is set, so each refusal below has a single cause.
    button->hidden = false;
    button->unselectable = true;
    EXPECT_FALSE(button->CanFocus());
    button->unselectable = false;
    button->constructionFlags = kMenuItemNeverFocus;
    EXPECT_FALSE(button->CanFocus());
}

TEST_F(ButtonTest, ActivationThatDropsTheButtonLeavesTheInputPassSafely)
{
    auto root = std::make_shared<MenuItem>(fpRect(0, 0, 640, 480));
    std::shared_ptr<Button> button = Make("btn");
    root->AddChild(button);
    int activations = 0;
    // The callback empties the root's children while the root is still passing the input on, and
    // with them goes the last owner of the button. The pass must hold on to the button until it is
    // done, yet keep nothing afterwards, which is what the expired pointer shows.
    button->onActivate = [&activations, &root] {
        ++activations;
        root->RemoveAllChildren();
    };
    const std::weak_ptr<Button> watch = button;
    button.reset();
    UserInput tap = Event({150, 60, false, true, true});
    EXPECT_TRUE(root->HandleInput(tap));
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(watch.expired());
}

TEST_F(ButtonTest, ATapWhoseCallbackDropsTheOnlyOwnerFinishesOnALiveButton)
{
    // The owner calls the button directly, as a state calls its menu; nothing else holds it.
    std::shared_ptr<Button> button = Make("btn");
    // Taken before the call, as the callback empties the shared pointer while HandleInput is still
    // running.
    Button* const raw = button.get();
    const std::weak_ptr<Button> watch = button;
    int activations = 0;
    // Captured by reference: a copy would be a second owner, held by the button itself, and the
    // button would never go.
    button->onActivate = [&activations, &button] {
        ++activations;
        button.reset();
    };
    UserInput tap = Event({150, 60, false, true, true});
    EXPECT_TRUE(raw->HandleInput(tap));
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(watch.expired()) << "the button goes once the pass is over";
}

TEST_F(ButtonTest, CompoundButtonMovesKeysToItsInnerLabel)
{
    // The part after the double underscore gives the text key, "first", which the inner label has
    // as soon as the button is made.
    std::shared_ptr<CompoundButton> button = Make<CompoundButton>("cbtn", "button_x__text$first");
    // The button refers to the label weakly and does not own it through this pointer; an empty
    // lock means that the sprite has no such label, as with the lone button below.
    const std::shared_ptr<Label> inner = button->innerLabel.lock();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->name, "label_inner");
    EXPECT_EQ(inner->textKey, "first");
    EXPECT_EQ(button->textKey, "first");

    button->Update(FrameParams{0.0f});
    EXPECT_EQ(button->textKey, "first"); // the inner label has it already

    // A new key travels on the next Update: the inner label takes it and the button's own key is
    // emptied.
    button->SetTextKey("second");
    button->Update(FrameParams{0.0f});
    EXPECT_EQ(inner->textKey, "second");
    EXPECT_EQ(button->textKey, "");

    // A literal text stays on the button.
    button->SetText("literal");
    button->Update(FrameParams{0.0f});
    EXPECT_EQ(inner->textKey, "second");
    EXPECT_EQ(button->literalText, std::optional<std::string>("literal"));

    // Without "label_inner" it is a plain button.
    std::shared_ptr<CompoundButton> lone = Make<CompoundButton>("btn", "button_y__text$k");
    // With no label to hand it to, the key stays on the button through Update.
    EXPECT_EQ(lone->innerLabel.lock(), nullptr);
    lone->Update(FrameParams{0.0f});
    EXPECT_EQ(lone->textKey, "k");
}

} // namespace button_test
} // namespace qrn
