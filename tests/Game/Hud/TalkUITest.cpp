// The dialogue box: when it slides in (camera distance), the line it picks up, continue before it
// shows, paging with the ellipsis marks, the skip window, the read-more marker, the line styles
// (default, remote, faction) and indices that point past the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LanguageDefinition.h"
#include "Framework/Code/Common/UI/ComplexLabel.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Definitions/Base/ConversationDefinition.h"
#include "Game/Definitions/Base/FactionDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/TalkUI.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/World.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Support/FontContent.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/PromptContent.h"

namespace qrn::test {
namespace talk_ui_test {

const fpRect kTalkUIScreen(0.0f, 0.0f, 1920.0f, 1080.0f);
// Two lines of the test font a page.
constexpr float kTalkUILabelWidth = 400.0f;
constexpr float kTalkUILabelHeight = 40.0f;
// Too long for one page, so the paging test has something to turn. The last word occurs once,
// which lets that test recognise the final page.
const char* const kTalkUILongText =
    "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen "
    "sixteen seventeen eighteen nineteen twenty twentyone twentytwo twentythree twentyfour "
    "twentyfive twentysix twentyseven twentyeight twentynine thirty";

// Writes an opaque white picture, four bytes a pixel. The size is widened before multiplying, and
// the PNG goes through a string built from iterators, so zero bytes in it do not cut it short.
void WriteTalkUIPicture(const std::string& dir, const std::string& name, uint32_t width, uint32_t height)
{
    const std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 255);
    const std::vector<uint8_t> png = EncodePngImage(pixels.data(), width, height, {});
    WriteContentFile(dir, name + ".png", std::string(png.begin(), png.end()));
}

void WriteTalkUIContent(const std::string& dir)
{
    // A tab separates key and text despite the file's extension. The two ellipsis marks differ on
    // purpose, so a test can tell the one that opens a page from the one that closes it.
    WriteContentFile(dir, "en.csv",
                     std::string("unassigned\tNone\naccept\tAccept\ncancel\tBack\n"
                                 "name_piper\tPiper\nline_hi\tHi there\nline_bye\tBye\n"
                                 "ui_conversation_ellipsis_start\t...\nui_conversation_ellipsis_end\t>>\n"
                                 "line_long\t") +
                         kTalkUILongText + "\n");
    for (const char* name : {TalkUI::kDefaultBackground, TalkUI::kRemoteBackground, "Textures/Conversations/red_bg"})
        WriteTalkUIPicture(dir, name, 100, 26);
    for (const char* name : {TalkUI::kDefaultPointer, "Textures/Conversations/red_pointer"})
        WriteTalkUIPicture(dir, name, 8, 8);
    LayoutSprites talk;
    talk.AddBox("dialog_bg", 1000.0f, 260.0f);
    talk.AddBox("dialog_text", kTalkUILabelWidth, kTalkUILabelHeight);
    talk.AddBox("nametag", 400.0f, 36.0f);
    talk.AddBox("marker", 32.0f, 32.0f);
    // The labels name the parts of the animation by their starting frame. The talk area below has
    // its own three, and tests read the current one back through GetAnimationName.
    talk.AddBox("arrow", 40.0f, 40.0f, {}, 10).labelRecords = {{0, "intro"}, {5, "outro"}};
    talk.AddBox("talkui_talkarea", kTalkUIScreen.width, kTalkUIScreen.height,
                {{"panel_dialog_bg", "dialog_bg", {460.0f, 760.0f}},
                 {"complexlabel_dialog", "dialog_text", {500.0f, 800.0f}},
                 {"label_nametag", "nametag", {480.0f, 720.0f}},
                 {"panel_readmore", "marker", {1420.0f, 980.0f}},
                 {"panel_speaker_arrow", "arrow", {940.0f, 640.0f}},
                 {"indicator_skip__action$skip", "marker", {1700.0f, 1000.0f}}},
                30)
        .labelRecords = {{0, "intro"}, {10, "idle"}, {20, "outro"}};
    talk.WriteSet(dir, "UI/ui_talk");
}

// Plays nothing and keeps just the cue names, in order. Accept cues and talk sounds land in the
// same list, so a test has to count by name.
class TalkUICountingSound : public NullSoundPlayer
{
public:
    SoundHandle Play(const std::string& cue, int32_t, const fpVector3&, float, float) override
    {
        played.push_back(cue);
        return 0;
    }
    std::vector<std::string> played;
};

// Speaker is a persona's key and Text a key of the language file, not the words shown: "line_hi"
// appears as "Hi there".
DialogEntry TalkUILine(const char* speaker, const char* text, bool remote = false)
{
    DialogEntry line;
    line.Speaker = mapped_const_string_ref::InternString(speaker);
    line.Text = mapped_const_string_ref::InternString(text);
    line.Remote = remote;
    return line;
}

// A box over a World whose queue holds one conversation with the focus at the origin; a persona
// "piper" with a talk sound, an English language that uses the ellipsis marks, the conversation
// pictures loaded (so the box finds them) and a font on the dialogue label.
class TalkUITest : public ::testing::Test
{
protected:
    TalkUITest()
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        savedViews_ = GetScreenViews();
        ScreenView view;
        view.visibleArea = kTalkUIScreen;
        view.virtualWidth = kTalkUIScreen.width;
        view.virtualHeight = kTalkUIScreen.height;
        GetScreenViews().assign(1, view);
        // Menu, persona, faction and language tables are shared by the process, so they are
        // emptied before use and again in the destructor.
        TableOf<MenuDefinition>().Clear();
        Define<MenuDefinition>("default");
        TableOf<PersonaDefinition>().Clear();
        PersonaDefinition& piper = Define<PersonaDefinition>("piper");
        piper.LocalizedNameId = mapped_const_string_ref::InternString("name_piper");
        piper.TalkSound = mapped_const_string_ref::InternString("piper_talk");
        piper.TalkSpeed = 12.0f;
        TableOf<FactionDefinition>().Clear();
        LanguageDefinition::Table().Clear();
        auto english = std::make_shared<LanguageDefinition>();
        english->Name = mapped_const_string_ref::InternString("en");
        english->File = "en";
        // The table is filled by hand, so the index has to match the position of the definition
        // pushed next. It is 0 because the table was just cleared.
        LanguageDefinition::Table().Index["en"] = 0;
        LanguageDefinition::Table().Definitions.push_back(english);
        // This has to come before the box is made, and loaded_ holds on to the textures so that
        // they stay loaded for the whole test.
        TextureHandler& textures = GetTextureHandler(*content_.assets);
        for (const char* name : {TalkUI::kDefaultBackground, TalkUI::kRemoteBackground, TalkUI::kDefaultPointer,
                                 "Textures/Conversations/red_bg", "Textures/Conversations/red_pointer"})
            loaded_.push_back(textures.GetTexture(name));
        talk = std::make_shared<TalkUI>(&components_);
        if (talk->dialogLabel != nullptr)
            talk->dialogLabel->font = &font_.font;
        // Both callbacks only record, so nothing moves the conversation on by itself: a test that
        // wants another line sets the step's indices.
        talk->continueCallback = [this](int32_t index) { continues.push_back(index); };
        talk->skipCallback = [this] { ++skips; };
        step = std::make_shared<SequenceConversation>();
        step->key = "conversation";
        // The world and the test share the same step object, so a change made through step is what
        // the box sees in its next frame.
        world_.sequenceQueue.push_back(step);
    }
    ~TalkUITest() override
    {
        // The box is released before the tables, the sound player and the world it works with.
        talk.reset();
        LanguageDefinition::Table().Clear();
        TableOf<FactionDefinition>().Clear();
        TableOf<PersonaDefinition>().Clear();
        TableOf<MenuDefinition>().Clear();
        GetScreenViews() = savedViews_;
    }

    // One dialog of these lines, at its first line.
    void Converse(const std::vector<DialogEntry>& lines)
    {
        auto dialog = std::make_shared<DialogDefinition>();
        dialog->Entries = lines;
        // The dialog is appended and the indices return to the very first line. Calling this twice
        // therefore gives a conversation of two entries that starts at entry 0.
        step->lines.push_back(dialog);
        step->entryIndex = 0;
        step->lineIndex = 0;
    }
    // The clock value stays 0, so everything timed in these tests rests on dt alone.
    void Frame(float dt = 1.0f / 64.0f) { talk->Update(FrameParams{dt, 0.0, false}); }
    void Frames(int count, float dt = 1.0f / 64.0f)
    {
        for (int i = 0; i < count; ++i)
            Frame(dt);
    }
    // Camera at the focus, the line picked up and handed to the label.
    void Arrive()
    {
        world_.camera.position = step->camera.to;
        // Two frames are needed: the first puts the text into pendingText, the second passes it to
        // the label and starts the reveal.
        Frames(2);
    }
    bool Press(const char* action)
    {
        // A new input for each call makes the key look pressed for a single frame. The result
        // tells whether the box consumed it.
        UserInput input;
        input.GetAction(action).Press();
        return talk->HandleInput(input);
    }
    float SkipAlpha() const { return talk->skipPrompt->sprite.sprite->color.a; }
    Color4 SpriteColour(const MenuItem* item) const { return item->sprite.sprite->color; }

    PromptContent content_{WriteTalkUIContent};
    std::vector<ScreenView> savedViews_;
    std::vector<Texture> loaded_;
    // A size of 20 makes the label's height of 40 hold the two lines a page is meant to have.
    MemoryFont font_{20};
    TalkUICountingSound sound_;
    GameSession session_;
    World world_{&session_};
    // Unlike a silent setup this passes the recording player, and it needs content_, sound_ and
    // world_ to be declared above it, since it keeps pointers to them.
    GameUIComponents components_{content_.assets.get(), &content_.input, &sound_, nullptr, &world_, nullptr, nullptr};
    std::shared_ptr<TalkUI> talk;
    std::shared_ptr<SequenceConversation> step;
    std::vector<int32_t> continues;
    int skips = 0;
};

// The limit is inclusive: at 41 units the box waits, at exactly 40 it shows. Fading depends on a
// conversation being queued, while picking up the line depends on the distance.
TEST_F(TalkUITest, TheBoxFadesInButPicksUpTheLineOnlyWithinFortyUnitsOfTheFocus)
{
    ASSERT_NE(talk->dialogLabel, nullptr);
    ASSERT_NE(talk->nametag, nullptr);
    Converse({TalkUILine("piper", "line_hi"), TalkUILine("piper", "line_bye")});
    world_.camera.position = fpVector2(41.0f, 0.0f);
    // Twenty frames are 0.3125 s, longer than the 0.25 s fade, so this also checks that the fade
    // stops at its maximum.
    Frames(20);
    EXPECT_FLOAT_EQ(talk->fade, TalkUI::kFadeSeconds) << "it fades in while it waits";
    EXPECT_FLOAT_EQ(talk->sprite.sprite->color.a, 1.0f);
    EXPECT_FALSE(talk->shown);
    EXPECT_FALSE(talk->segmentPlaying) << "the closed pose of the reset holds";
    EXPECT_EQ(talk->shownEntry, -1);
    EXPECT_TRUE(talk->pendingText.empty());
    EXPECT_EQ(talk->DumpLine(), "");

    world_.camera.position = fpVector2(0.0f, 40.0f);
    Frame();
    EXPECT_TRUE(talk->shown);
    EXPECT_EQ(talk->GetAnimationName(), "intro");
    EXPECT_TRUE(talk->segmentPlaying);
    EXPECT_EQ(talk->shownEntry, 0);
    EXPECT_EQ(talk->shownLine, 0);
    EXPECT_EQ(talk->pendingText, "Hi there");
    EXPECT_FALSE(talk->nametag->hidden);
    EXPECT_EQ(talk->dialogLabel->revealSound, "piper_talk");
    EXPECT_FLOAT_EQ(talk->dialogLabel->soundRate, 12.0f);
    // The reveal begins a frame after the line was picked up, so the label's state is checked only
    // now.
    Frame();
    EXPECT_TRUE(talk->revealing);
    EXPECT_EQ(talk->dialogLabel->revealState, RevealState::Revealing);
    EXPECT_EQ(talk->DumpLine(), "talk Piper | Hi there");

    // The camera moves off again: the outro pose, the line kept for its return.
    world_.camera.position = fpVector2(41.0f, 0.0f);
    Frame();
    EXPECT_FALSE(talk->shown);
    EXPECT_EQ(talk->GetAnimationName(), "outro");
    EXPECT_EQ(talk->shownEntry, 0);

    // Gone from the queue: it fades out over 0.25 s.
    step->done = true;
    Frames(8, 1.0f / 32.0f);
    EXPECT_FLOAT_EQ(talk->fade, 0.0f);
    EXPECT_FLOAT_EQ(talk->sprite.sprite->color.a, 0.0f);
}

// A press while the box is still closed is remembered on the step and not reported as a continue,
// so Advance returns false. When the line arrives, the request cuts its reveal short and is
// cleared, and the next press continues as usual.
TEST_F(TalkUITest, ContinueBeforeTheBoxShowsMakesTheFirstLineAppearWhole)
{
    Converse({TalkUILine("piper", "line_hi"), TalkUILine("piper", "line_bye")});
    world_.camera.position = fpVector2(500.0f, 0.0f);
    Frames(3);
    EXPECT_FALSE(talk->Advance());
    EXPECT_TRUE(step->earlyAdvance);
    EXPECT_TRUE(continues.empty());
    Arrive();
    EXPECT_FALSE(step->earlyAdvance) << "the request is taken";
    EXPECT_EQ(talk->dialogLabel->revealState, RevealState::Finished);
    EXPECT_FALSE(talk->revealing);
    EXPECT_FALSE(talk->readMore->hidden) << "another line follows";
    EXPECT_TRUE(talk->Advance());
    EXPECT_EQ(continues, std::vector<int32_t>{0});
}

// A page takes two presses: one ends its reveal, the next turns to the following page or, after
// the last, continues the conversation.
TEST_F(TalkUITest, ContinuePagesThroughALongLineWithTheEllipsisThenContinuesTheConversation)
{
    EXPECT_EQ(talk->ellipsisStart, "...");
    EXPECT_EQ(talk->ellipsisEnd, ">>");
    Converse({TalkUILine("piper", "line_long")});
    Arrive();
    // Pressed at once: the page is measured before its reveal is cut short.
    ASSERT_TRUE(talk->revealing);
    std::vector<std::string> pages;
    // The limit keeps the loop finite if the conversation never continues.
    for (int press = 0; press < 20 && continues.empty(); ++press) {
        // The state has to be read before the press, because it decides what the press means and
        // the press changes it.
        const RevealState before = talk->dialogLabel->revealState;
        ASSERT_TRUE(Press("menu_accept"));
        Frame();
        if (before == RevealState::Revealing) {
            EXPECT_FALSE(talk->revealing) << press;
            // The marker shows at a page end; after the last page of the last line it stays hidden.
            EXPECT_EQ(talk->readMore->hidden, talk->dialogLabel->revealState == RevealState::Finished) << press;
        } else if (before == RevealState::PageFinished) {
            // Recorded after a page turn, so the list starts with the second page. That is why all
            // its texts must open with the start mark.
            pages.push_back(*talk->dialogLabel->literalText);
            EXPECT_TRUE(talk->revealing) << press;
            EXPECT_TRUE(talk->readMore->hidden) << press;
        }
    }
    ASSERT_GE(pages.size(), 1u) << "the text is longer than a page";
    for (const std::string& page : pages)
        EXPECT_EQ(page.rfind("...", 0), 0u) << page;
    EXPECT_NE(pages.back().find("thirty"), std::string::npos);
    EXPECT_EQ(continues, std::vector<int32_t>{0});
    // Every press without the bottom panel sounds the accept cue.
    EXPECT_FALSE(sound_.played.empty());
    // The list lacks the first page, so there are pages.size() + 1 pages at two presses each.
    // Three pages, for example, give a list of 2 and 6 accept cues. Talk sounds in the same
    // recording are not counted.
    EXPECT_EQ(std::count(sound_.played.begin(), sound_.played.end(), "menu_ok"),
              static_cast<long>(2 * pages.size() + 2));
}

// The prompt's opacity rises from 0 to 1 and falls back to 0 over the three second window.
// Forty-eight frames of 1/32 s are 1.5 s, its middle, and another 48 reach its end.
TEST_F(TalkUITest, OneSkipPressPulsesThePromptAndASecondWithinThreeSecondsSkips)
{
    ASSERT_NE(talk->skipPrompt, nullptr);
    Converse({TalkUILine("piper", "line_hi")});
    Arrive();
    EXPECT_FLOAT_EQ(SkipAlpha(), 0.0f);
    EXPECT_TRUE(Press("skip"));
    EXPECT_FLOAT_EQ(talk->skipTimer, TalkUI::kSkipWindowSeconds);
    EXPECT_EQ(skips, 0);
    Frames(48, 1.0f / 32.0f);
    EXPECT_NEAR(SkipAlpha(), 1.0f, 1e-5f) << "full in the middle of the window";
    Frames(48, 1.0f / 32.0f);
    EXPECT_FLOAT_EQ(SkipAlpha(), 0.0f);
    EXPECT_EQ(skips, 0);
    // The window has closed: the next press arms it again; one inside it skips.
    Press("cancel");
    EXPECT_EQ(skips, 0);
    Frames(32, 1.0f / 32.0f);
    Press("skip");
    EXPECT_EQ(skips, 1);
}

TEST_F(TalkUITest, ReadMoreShowsAfterEveryLineButTheLastOfTheLastEntry)
{
    Converse({TalkUILine("piper", "line_hi")});
    Converse({TalkUILine("piper", "line_hi"), TalkUILine("piper", "line_bye")});
    step->entryIndex = 0;
    struct Case
    {
        int32_t entry;
        int32_t line;
        bool last;
    };
    for (const Case c : {Case{0, 0, false}, Case{1, 0, false}, Case{1, 1, true}}) {
        step->entryIndex = c.entry;
        step->lineIndex = c.line;
        Arrive();
        EXPECT_EQ(talk->isLastLine, c.last) << c.entry << "," << c.line;
        // The line is still being revealed, so this call just completes it; the marker can then be
        // checked without the conversation moving on.
        talk->Advance();
        EXPECT_EQ(talk->dialogLabel->revealState, RevealState::Finished);
        EXPECT_EQ(talk->readMore->hidden, c.last) << c.entry << "," << c.line;
    }
}

// ApplyLineStyle is called directly, so no camera or frame is involved. An empty faction and an
// unknown one both fall back to the default style, and being remote takes precedence over the
// faction.
TEST_F(TalkUITest, LinesAreStyledByDefaultAsRemoteOrAfterTheSpeakersFaction)
{
    FactionDefinition& red = Define<FactionDefinition>("red");
    red.ConversationBackground = mapped_const_string_ref::InternString("Textures/Conversations/red_bg");
    red.ConversationPointer = mapped_const_string_ref::InternString("Textures/Conversations/red_pointer");
    red.ConversationTextColor = Color4(1.0f, 0.0f, 0.0f, 1.0f);
    red.ConversationNameColor = Color4(0.0f, 1.0f, 0.0f, 1.0f);
    red.ConversationReadMoreColor = Color4(0.0f, 0.0f, 1.0f, 1.0f);
    const Color4 brown(0.21f, 0.14f, 0.10f, 1.0f);
    const Color4 white(1.0f, 1.0f, 1.0f, 1.0f);
    struct Case
    {
        const char* faction;
        bool remote;
        std::string background;
        std::string pointer;
        Color4 text;
        Color4 name;
        Color4 more;
    };
    const Case cases[] = {
        {"", false, TalkUI::kDefaultBackground, TalkUI::kDefaultPointer, brown, white, brown},
        {"nobody", false, TalkUI::kDefaultBackground, TalkUI::kDefaultPointer, brown, white, brown},
        {"red", false, "Textures/Conversations/red_bg", "Textures/Conversations/red_pointer", red.ConversationTextColor,
         red.ConversationNameColor, red.ConversationReadMoreColor},
        // A remote line keeps the remote background and no pointer whatever the faction.
        {"red", true, TalkUI::kRemoteBackground, "", brown, white, brown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.faction) + (c.remote ? " remote" : ""));
        step->speakerFaction = c.faction;
        const DialogEntry line = TalkUILine("piper", "line_hi", c.remote);
        talk->ApplyLineStyle(*step, line);
        ASSERT_TRUE(talk->background.physical);
        EXPECT_EQ(talk->background.name.str(), c.background);
        EXPECT_EQ(talk->pointer.name.str(), c.pointer);
        // An empty pointer name must leave no texture behind, even though the case before it had
        // set the faction's pointer.
        EXPECT_EQ(static_cast<bool>(talk->pointer.physical), !c.pointer.empty());
        EXPECT_EQ(SpriteColour(talk->dialogLabel), c.text);
        EXPECT_EQ(SpriteColour(talk->nametag), c.name);
        EXPECT_EQ(SpriteColour(talk->readMore), c.more);
    }
    // A picture not loaded is looked up again next time rather than kept empty.
    red.ConversationBackground = mapped_const_string_ref::InternString("Textures/Conversations/late_bg");
    step->speakerFaction = "red";
    talk->ApplyLineStyle(*step, TalkUILine("piper", "line_hi"));
    EXPECT_FALSE(talk->background.physical);
    EXPECT_EQ(talk->textureCache.count("Textures/Conversations/late_bg"), 1u);
}

TEST_F(TalkUITest, ASpeakerWithoutPersonaHasNoNameTagNoSoundAndNoSpeed)
{
    Converse({TalkUILine("stranger", "line_hi")});
    Arrive();
    EXPECT_TRUE(talk->nametag->hidden);
    EXPECT_EQ(talk->dialogLabel->revealSound, "");
    EXPECT_FLOAT_EQ(talk->dialogLabel->soundRate, 0.0f);
    // The name part is empty, hence the two spaces, but the text is shown all the same.
    EXPECT_EQ(talk->DumpLine(), "talk  | Hi there");
    Frames(20);
    EXPECT_EQ(talk->dialogLabel->revealState, RevealState::Finished);
    // The line has been revealed completely, so it is the missing talk sound and not the timing
    // that keeps this false.
    EXPECT_FALSE(talk->Talked());
}

// The box tells when its line has played the speaker's talk sound: not before the line shows,
// once the reveal has sounded (a speaker without a sound never talks, below).
TEST_F(TalkUITest, TheBoxTellsOnceItsLineHasPlayedTheSpeakersTalkSound)
{
    Converse({TalkUILine("piper", "line_hi")});
    EXPECT_FALSE(talk->Talked());
    Arrive();
    Frames(20);
    ASSERT_EQ(talk->dialogLabel->revealState, RevealState::Finished);
    EXPECT_FALSE(sound_.played.empty());
    EXPECT_TRUE(talk->Talked());
}

// Indices past the data, or negative ones, reset the box instead of reading outside the entries.
TEST_F(TalkUITest, LineIndicesOutsideTheEntriesResetTheBox)
{
    Converse({TalkUILine("piper", "line_hi"), TalkUILine("piper", "line_bye")});
    struct Case
    {
        int32_t entry;
        int32_t line;
    };
    for (const Case c : {Case{1, 0}, Case{0, 2}, Case{-1, 0}, Case{0, -3}, Case{-2, -2}}) {
        SCOPED_TRACE(std::to_string(c.entry) + "," + std::to_string(c.line));
        // Each case first returns to a valid line and lets it show, so the reset is checked on a
        // box that has something to lose.
        step->entryIndex = 0;
        step->lineIndex = 0;
        Arrive();
        ASSERT_EQ(talk->shownEntry, 0);
        step->entryIndex = c.entry;
        step->lineIndex = c.line;
        Frame();
        EXPECT_EQ(talk->shownEntry, -1);
        EXPECT_EQ(talk->shownLine, -1);
        EXPECT_FALSE(talk->shown);
        EXPECT_TRUE(talk->pendingText.empty());
        EXPECT_EQ(talk->dialogLabel->revealState, RevealState::Finished);
        // The timer still holds its full value at the end of the frame that caused the reset, so
        // taps are blocked anew each time.
        EXPECT_FLOAT_EQ(talk->tapBlockTimer, TalkUI::kTapBlockSeconds);
    }
}

// After a reset the box swallows taps for 0.3 s while it shows no line; keys still pass.
TEST_F(TalkUITest, TapsAreSwallowedBrieflyAfterAReset)
{
    // No line was ever shown: a newly made box starts in the reset state with its tap block
    // running. The call returns false, yet the tap is removed from the input.
    UserInput input;
    input.tapped = true;
    input.pointerPressed = true;
    EXPECT_FALSE(talk->HandleInput(input));
    EXPECT_FALSE(input.tapped);
    EXPECT_FALSE(input.pointerPressed);
    // Twenty frames are 0.3125 s, just past the block. The tap then passes through untouched, and
    // with no conversation nothing continues.
    Frames(20);
    input.tapped = true;
    EXPECT_FALSE(talk->HandleInput(input));
    EXPECT_TRUE(input.tapped);
    EXPECT_TRUE(continues.empty());
}

// A hide request keeps the box closed for that frame and is taken.
TEST_F(TalkUITest, AHideRequestFadesTheBoxForAFrame)
{
    Converse({TalkUILine("piper", "line_hi")});
    Arrive();
    const float before = talk->fade;
    step->actionHold = true;
    Frame(1.0f / 32.0f);
    EXPECT_FALSE(step->actionHold);
    // The fade had only the two short frames of Arrive to grow, so one step of 1/32 s may take it
    // all the way down; the expected value stops at 0 as the box does.
    EXPECT_FLOAT_EQ(talk->fade, std::max(0.0f, before - 1.0f / 32.0f));
}

} // namespace talk_ui_test
} // namespace qrn::test
