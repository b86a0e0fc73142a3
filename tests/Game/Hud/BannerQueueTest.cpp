// The banner queue over a layout of its own: banners of one sprite with "intro" (frames 0-1),
// "idle" (2-3) and "outro" (4-5) at 10 frames a second and the two text labels, an "Effects/ui.pe"
// with a long-lived "flash", a sound player that keeps its calls; and the banners the battle sends
// through its menus to the HUD root.
#include "Game/Hud/BannerQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Battle/BattleMenus.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Definitions/Base/BannerDefinition.h"
#include "Game/Hud/BannerUI.h"

#include "tests/Framework/Effects/Particles/ParticleXml.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Hud/UserInterfaceFixture.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/PromptContent.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn::test {
namespace banner_queue_test {

// A power of two, so adding the step up rounds nothing: 64 steps make exactly 1 s of clock time,
// and the default life of 0.5 s is 32 steps.
constexpr float kBannerStep = 1.0f / 64.0f;
constexpr const char* kBannerSprite = "banner_box";

void WriteBannerContent(const std::string& dir)
{
    LayoutSprites ui;
    ui.AddBox("banner_line", 600.0f, 40.0f);
    // The child names are the ones LabelText looks up, so a rename here has to be followed in the
    // tests.
    SpriteDefinition& banner = ui.AddBox(kBannerSprite, 800.0f, 200.0f,
                                         {{"label_header", "banner_line", fpVector2(100.0f, 40.0f)},
                                          {"label_text", "banner_line", fpVector2(100.0f, 120.0f)}},
                                         6);
    // A label's frames run up to the next label, so each clip has two of the six frames: 0.2 s at
    // 10 frames a second, or about 13 steps.
    banner.labelRecords = {{0, "intro"}, {2, "idle"}, {4, "outro"}};
    ui.WriteSet(dir, "UI/ui");
    // A 4 x 4 picture at four bytes a pixel, 64 bytes of 255: opaque white.
    const std::vector<uint8_t> pixels(4 * 4 * 4, 255);
    const std::vector<uint8_t> png = EncodePngImage(pixels.data(), 4, 4, {});
    WriteContentFile(dir, "Effects/dot.png", std::string(png.begin(), png.end()));
    // Four still dots within 0.1 s, each living 2 s, from an emitter that runs 5 s and so does not
    // start over: it outlasts any banner here and then ends.
    const std::string flash = Param("Texture", "dot") + Param("EmitterInitialSpeed", "0") + Param("EmitterLife", "5") +
                              Param("EmitterCount", "4") + Param("EmitterSpawnRate", "40") + Param("ParticleLife", "2");
    // Banners refer to the effect by the name given here, "flash", not by the file's name.
    WriteContentFile(dir, "Effects/ui.pe", File(Effect("flash", flash)));
}

// Swaps process-wide state (the global random source and the banner definition table) for its own
// and puts the random source back afterwards. Tests define banners first, then drive the queue
// through Show and Step and read its public lists.
class BannerQueueTest : public ::testing::Test
{
protected:
    BannerQueueTest() : content_(&WriteBannerContent)
    {
        // Registered before the first banner is built, because the layout's children are created
        // by type and LabelText expects real Label objects.
        MenuItem::RegisterBuiltinTypes();
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        saved_ = GetGlobalRandom();
        // The fixture's own default-constructed source makes the effects' draws independent of
        // whatever tests ran before.
        SetGlobalRandom(&random_);
        TableOf<BannerDefinition>().Clear();
        // The queue gets its sound player through these components, so this has to be set before a
        // test shows its first banner.
        content_.components.sound = &sound_;
        // Collects warnings, which is how the test of an unknown name counts its reports.
        log_.AddListener(
            boost::format("%1%"), [this](const std::string& line, LogHandler::LevelType) { logLines_.push_back(line); },
            0, LogHandler::LevelWarning);
    }
    ~BannerQueueTest() override
    {
        // The queue goes first, while the definitions and the fixture's random source it worked
        // with are still in place.
        queue_.reset();
        TableOf<BannerDefinition>().Clear();
        SetGlobalRandom(saved_);
    }

    // Returns the definition itself, so a test can still add a Sound or a ParticleEffect to it
    // before the banner is shown. The life counts the idle time; intro and outro come on top, so
    // the default 0.5 s keeps a banner up for about 0.9 s.
    BannerDefinition& Banner(const std::string& name, const std::string& channel, float life = 0.5f)
    {
        BannerDefinition& definition = Define<BannerDefinition>(name);
        definition.Sprite = kBannerSprite;
        definition.Channel = channel;
        definition.Life = life;
        return definition;
    }
    // Built on first use, and again after a test resets queue_, which is how the table of cases
    // below gets a fresh queue for each case.
    BannerQueue& Queue()
    {
        if (!queue_)
            queue_ = std::make_unique<BannerQueue>(&content_.components);
        return *queue_;
    }
    void Step()
    {
        // The clock moves first, so the queue sees the time at the end of the step. The tests also
        // read it as the time elapsed since the start.
        clock_ += kBannerStep;
        Queue().Update(FrameParams{kBannerStep, clock_, false});
    }
    // Steps until the condition holds (checked before each step); false when it never did.
    bool StepUntil(const std::function<bool()>& done, int limit = 1000)
    {
        // The default limit of 1000 steps is 15.6 s of game time, well beyond the longest banner
        // or effect here, so a condition that fails to come true ends the test instead of hanging
        // it.
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            Step();
        }
        // One more check, since the last step may have been the one that fulfilled the condition.
        return done();
    }
    // Names in the queue's own order, which is the order the banners started in. When one is
    // removed the later ones move up, so index 0 can mean another banner after a step.
    std::vector<std::string> Showing()
    {
        std::vector<std::string> names;
        for (const std::shared_ptr<BannerUI>& banner : Queue().showing)
            names.push_back(banner->name);
        return names;
    }
    std::vector<std::string> Queued()
    {
        std::vector<std::string> names;
        for (const BannerEntry& entry : Queue().queue)
            names.push_back(entry.name);
        return names;
    }
    // at() throws on an index past the end, so a banner that has already gone stops the test
    // rather than reading stray memory. The reference must not be kept across a step that may
    // remove the banner.
    BannerUI& Shown(size_t index) { return *Queue().showing.at(index); }
    static std::string LabelText(BannerUI& banner, const char* child)
    {
        // A child that is absent or of another type gives a text no test expects, so the
        // comparison fails with a readable message instead of a null access.
        const auto* label = dynamic_cast<const Label*>(banner.FindChild(child));
        return label != nullptr ? label->BuildText() : std::string("<no label>");
    }
    std::vector<std::string> PlayedCues() const
    {
        std::vector<std::string> cues;
        for (const RecordingSoundPlayer::Call& call : sound_.Calls(RecordingSoundPlayer::Kind::Play))
            cues.push_back(call.cue);
        return cues;
    }

    DesignViewScope view_;
    PromptContent content_;
    Random random_;
    Random* saved_ = nullptr;
    RecordingSoundPlayer sound_;
    LogHandler log_;
    std::vector<std::string> logLines_;
    // Declared after the content, sound player and random source it uses, and also reset by hand
    // in the destructor.
    std::unique_ptr<BannerQueue> queue_;
    double clock_ = 0.0;
};

// Five calls on three channels: "alarm", "complete" and "plain_a" each find their channel free and
// start, while "threat" and "plain_b" find theirs taken and wait.
TEST_F(BannerQueueTest, BannersOfTwoChannelsShowTogetherAndABusyChannelWaitsForTheClose)
{
    Banner("alarm", "top");
    Banner("threat", "top");
    // Five seconds outlast the change on "top", which comes after about 0.9 s, so the list still
    // holds this banner when "threat" starts.
    Banner("complete", "centre", 5.0f);
    // An empty channel is a channel like any other.
    Banner("plain_a", "", 5.0f);
    Banner("plain_b", "");
    Queue().Show("alarm", "A", "");
    Queue().Show("complete", "C", "");
    Queue().Show("threat", "T", "");
    Queue().Show("plain_a", "", "");
    Queue().Show("plain_b", "", "");
    EXPECT_EQ(Showing(), (std::vector<std::string>{"alarm", "complete", "plain_a"}));
    EXPECT_EQ(Queued(), (std::vector<std::string>{"threat", "plain_b"}));
    EXPECT_EQ(LabelText(Shown(0), "label_header"), "A");

    // The waiting one starts in the very step that removes the first of its channel.
    ASSERT_TRUE(StepUntil([&] { return Shown(0).IsClosing(); }));
    // A closing banner still occupies its channel, so nothing may leave the queue during the
    // outro. The list cannot run empty here, because the two banners of 5 s are still up.
    while (Queue().showing.front()->name == "alarm") {
        EXPECT_EQ(Queued(), (std::vector<std::string>{"threat", "plain_b"}));
        Step();
    }
    // The new banner is added at the end rather than in the place of the one it follows, so
    // "threat" is at index 2.
    EXPECT_EQ(Showing(), (std::vector<std::string>{"complete", "plain_a", "threat"}));
    EXPECT_EQ(Queued(), (std::vector<std::string>{"plain_b"}));
    EXPECT_EQ(LabelText(Shown(2), "label_header"), "T");
    // A later banner starts from its intro.
    EXPECT_EQ(Shown(2).GetAnimationName(), "intro");
}

// The re-show is tried in two states: during the idle, where it refills the time, and during the
// outro, where it has no effect at all.
TEST_F(BannerQueueTest, AReShowOfAShowingBannerKeepsItsTextsAndOnlyRestartsItsLife)
{
    // Not a whole number of steps: the idle time ends below 0.
    Banner("alarm", "top", 0.3f);
    Queue().Show("alarm", "Alarm", "Run");
    ASSERT_TRUE(StepUntil([&] { return Shown(0).GetAnimationName() == "idle"; }));
    // Ten steps are 0.156 s, about half of the 0.3 s life, so the refill that follows is a visible
    // jump back up to 0.3.
    for (int i = 0; i < 10; ++i)
        Step();
    ASSERT_LT(Shown(0).time, 0.3f);
    ASSERT_GT(Shown(0).time, 0.0f);

    Queue().Show("alarm", "Other", "Text");
    EXPECT_FLOAT_EQ(Shown(0).time, 0.3f);
    EXPECT_EQ(LabelText(Shown(0), "label_header"), "Alarm");
    EXPECT_EQ(LabelText(Shown(0), "label_text"), "Run");
    EXPECT_TRUE(Queued().empty());
    ASSERT_EQ(Queue().showing.size(), 1u);

    // A leaving banner is neither called back nor queued again.
    ASSERT_TRUE(StepUntil([&] { return Shown(0).IsClosing(); }));
    // The life of 0.3 s is 19.2 steps, so the step that uses it up carries the time below 0. A
    // restart would lift it back to 0.3, which the comparison with the noted value would catch.
    ASSERT_LT(Shown(0).time, 0.0f);
    const float leaving = Shown(0).time;
    Queue().Show("alarm", "Again", "");
    EXPECT_FLOAT_EQ(Shown(0).time, leaving);
    EXPECT_TRUE(Queued().empty());
    ASSERT_TRUE(StepUntil([&] { return Queue().showing.empty(); }));
    EXPECT_FALSE(Queue().IsShown("alarm"));
}

TEST_F(BannerQueueTest, AReShowOfAQueuedBannerIsIgnoredAlsoWithOtherTexts)
{
    Banner("first", "top");
    Banner("second", "top");
    Queue().Show("first", "1", "");
    Queue().Show("second", "queued header", "queued text");
    Queue().Show("second", "new header", "new text");
    // One entry remains, with the first call's texts: a repeat neither adds a second entry nor
    // overwrites the waiting one.
    ASSERT_EQ(Queue().queue.size(), 1u);
    EXPECT_EQ(Queue().queue[0].header, "queued header");
    EXPECT_EQ(Queue().queue[0].text, "queued text");
    // Waits for "second" to be up alone, which also shows that the queued texts survive until the
    // banner is built from them.
    ASSERT_TRUE(StepUntil([&] { return Showing() == std::vector<std::string>{"second"}; }));
    EXPECT_EQ(LabelText(Shown(0), "label_header"), "queued header");
    EXPECT_EQ(LabelText(Shown(0), "label_text"), "queued text");
}

TEST_F(BannerQueueTest, OnlyTheFirstSoundOfABurstPlaysUntilEveryBannerHasClosed)
{
    Banner("one", "a").Sound = "cue_one";
    Banner("two", "b").Sound = "cue_two";
    // Its longer life keeps this one up after the other two have closed, which the check of the
    // latch needs.
    Banner("three", "c", 1.0f).Sound = "cue_three";
    Queue().Show("one", "", "");
    Queue().Show("two", "", "");
    Queue().Show("three", "", "");
    EXPECT_EQ(Showing().size(), 3u);
    ASSERT_EQ(PlayedCues(), (std::vector<std::string>{"cue_one"}));
    const RecordingSoundPlayer::Call call = sound_.Calls(RecordingSoundPlayer::Kind::Play)[0];
    EXPECT_EQ(call.loopMode, 0);
    EXPECT_FLOAT_EQ(call.volume, 1.0f);
    EXPECT_FLOAT_EQ(call.pitch, 1.0f);

    // While one is still up the latch holds.
    ASSERT_TRUE(StepUntil([&] { return Showing() == std::vector<std::string>{"three"}; }));
    // "two" has closed by now and starts afresh, yet silently, because "three" is still up. The
    // latch is released when the showing list is empty, not when a particular banner goes.
    Queue().Show("two", "", "");
    EXPECT_EQ(PlayedCues().size(), 1u);
    ASSERT_TRUE(StepUntil([&] { return Queue().showing.empty(); }));
    Queue().Show("two", "", "");
    EXPECT_EQ(PlayedCues(), (std::vector<std::string>{"cue_one", "cue_two"}));
}

TEST_F(BannerQueueTest, TheEffectStartsAtTheTopCentreAndOutlivesItsBanner)
{
    Banner("complete", "centre", 0.2f).ParticleEffect = "flash";
    // A name without an effect leaves the banner to show as usual, with nothing added to the
    // effects.
    Banner("quiet", "other").ParticleEffect = "no_such_effect";
    Queue().Show("quiet", "", "");
    EXPECT_TRUE(Queue().effects.IsEmpty());
    Queue().Show("complete", "", "");
    ASSERT_EQ(Queue().effects.effects.size(), 1u);
    const ParticleEffect& effect = *Queue().effects.effects[0];
    // Half of the 1920 wide design view, at its upper edge.
    EXPECT_FLOAT_EQ(effect.GetCommonPtr()->position.x, 960.0f);
    EXPECT_FLOAT_EQ(effect.GetCommonPtr()->position.y, 0.0f);

    // The banner is gone after about 0.6 s (0.2 s each of intro, idle and outro), while the dots
    // live 2 s, so the effect must belong to the queue and not to the banner.
    ASSERT_TRUE(StepUntil([&] { return !Queue().IsShown("complete"); }));
    EXPECT_EQ(Queue().effects.effects.size(), 1u);
    EXPECT_FALSE(Queue().effects.effects[0]->IsFinished());
    ASSERT_TRUE(StepUntil([&] { return Queue().effects.IsEmpty(); }));
    EXPECT_GT(clock_, 2.0);
}

// Keeps the blend each quad was added under instead of queueing it; left as the HUD drew itself.
class BannerQueueQuads : public QuadBatch
{
public:
    BannerQueueQuads() : QuadBatch(64)
    {
        // Opens the batch in the state the HUD draws under, alpha blending and no transform, which
        // is what the queue has to leave behind.
        Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        context.quadBatch = this;
    }
    void AddQuad(const QuadDescription&) override { blends.push_back(blendMode); }
    RenderContext context;
    std::vector<int32_t> blends;
};

TEST_F(BannerQueueTest, EffectsDrawPremultipliedOnTheMainViewOnlyAndLeaveTheBatchInAlpha)
{
    Banner("complete", "centre").ParticleEffect = "flash";
    Queue().Show("complete", "", "");
    // An effect that has just started has no dots yet and would draw nothing, so the test waits
    // for the first.
    ASSERT_TRUE(StepUntil([&] { return !Queue().effects.effects[0]->GetParticles().empty(); }));
    BannerQueueQuads second;
    // Any view but index 0 counts as a secondary one here, and the effects must add no quad to it.
    second.context.viewIndex = 1;
    Queue().Draw(second.context);
    EXPECT_TRUE(second.blends.empty());

    BannerQueueQuads main;
    Queue().Draw(main.context);
    // Without this check the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(main.blends.empty());
    for (int32_t blend : main.blends)
        EXPECT_EQ(blend, ToNumber(BlendMode::Premultiplied));
    EXPECT_EQ(main.blendMode, ToNumber(BlendMode::Alpha));
    EXPECT_TRUE(main.transform.IsIdentity());
}

TEST_F(BannerQueueTest, IsShownHoldsThroughTheOutroAndEndsInTheStepThatRemovesIt)
{
    Banner("first", "top");
    Banner("second", "top");
    EXPECT_FALSE(Queue().IsShown("first"));
    Queue().Show("first", "", "");
    Queue().Show("second", "", "");
    // Queued counts as shown.
    EXPECT_TRUE(Queue().IsShown("second"));
    ASSERT_TRUE(StepUntil([&] { return Shown(0).IsClosing(); }));
    // Stops at the step that removes "first", whether "second" has already taken the front place
    // or the list is empty.
    while (!Queue().showing.empty() && Queue().showing.front()->name == "first") {
        EXPECT_TRUE(Queue().IsShown("first"));
        Step();
    }
    EXPECT_FALSE(Queue().IsShown("first"));
    EXPECT_TRUE(Queue().IsShown("second"));
    // Names are compared whole.
    EXPECT_FALSE(Queue().IsShown("sec"));
}

TEST_F(BannerQueueTest, ABannerTakenAwayOrWithoutLifeLeavesAsSoonAsItsIntroEnds)
{
    struct Case
    {
        // One row for each way of cutting a banner short. Clear also empties the waiting list,
        // whereas Hide and a life of 0 leave "waiting" queued.
        const char* what;
        float life;
        std::function<void(BannerQueue&)> takeAway;
        bool waitingKept;
    };
    const Case cases[] = {
        {"Clear in the intro", 5.0f, [](BannerQueue& q) { q.Clear(); }, false},
        {"Hide in the intro", 5.0f, [](BannerQueue& q) { q.Hide("banner"); }, true},
        {"Life 0", 0.0f, [](BannerQueue&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The queue is dropped before the definitions are cleared and made again, so no case
        // inherits banners from the one before.
        queue_.reset();
        TableOf<BannerDefinition>().Clear();
        Banner("banner", "top", c.life);
        Banner("waiting", "top");
        Queue().Show("banner", "", "");
        Queue().Show("waiting", "", "");
        Step();
        ASSERT_EQ(Shown(0).GetAnimationName(), "intro");
        c.takeAway(Queue());
        // Stops at the first step that shows another clip. Had the banner spent even one step in
        // its idle, the name read below would be "idle".
        ASSERT_TRUE(StepUntil([&] { return Shown(0).GetAnimationName() != "intro"; }));
        // The step that ended the intro already started the outro.
        EXPECT_EQ(Shown(0).GetAnimationName(), "outro");
        // The outro still holds the channel, so a waiting banner that was kept is still in the
        // queue at this point.
        EXPECT_EQ(Queued(), c.waitingKept ? std::vector<std::string>{"waiting"} : std::vector<std::string>{});
    }
}

TEST_F(BannerQueueTest, AnUnknownNameIsIgnoredAndReportedOnce)
{
    Banner("known", "top");
    Queue().Show("nope", "h", "t");
    Queue().Show("nope", "h", "t");
    EXPECT_TRUE(Queued().empty());
    EXPECT_TRUE(Showing().empty());
    EXPECT_FALSE(Queue().IsShown("nope"));
    // Two calls with the same unknown name give one line, so a caller that repeats its mistake
    // does not flood the log.
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find("'nope'"), std::string::npos) << logLines_[0];
    // Hide needs no definition, and the queue goes on working.
    Queue().Hide("nope");
    Queue().Show("known", "", "");
    EXPECT_EQ(Showing(), (std::vector<std::string>{"known"}));
    EXPECT_EQ(logLines_.size(), 1u);
}

// The battle's banner calls with and without a user interface that has a queue.
class BannerRecordingInterface : public NullUserInterface
{
public:
    using NullUserInterface::NullUserInterface;
    // The menus ask this to decide between passing a banner on and keeping it; the test switches
    // the answer halfway.
    bool HasBannerQueue() const override { return hasQueue; }
    void ShowBanner(const std::string& name, const std::string& header, const std::string& text) override
    {
        calls.push_back("show " + name + " " + header + " " + text);
    }
    void HideBanner(const std::string& name) override { calls.push_back("hide " + name); }
    void ClearBanners() override { calls.push_back("clear"); }
    // A fixed answer for one name that is not shown through the menus, so a true result can only
    // have come from the interface.
    bool IsBannerShown(const std::string& name) const override { return name == "shown"; }

    bool hasQueue = true;
    std::vector<std::string> calls;
};

TEST(BannerQueueBattle, TheBattleMenusHandBannersToAQueueAndKeepThemWithoutOne)
{
    GameSession session;
    World world(&session);
    BannerRecordingInterface ui(world);
    BattleMenus menus;
    menus.userInterface = &ui;
    menus.ShowBanner("alarm", "Header", "Text");
    menus.HideBanner("alarm");
    menus.ClearBanners();
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"show alarm Header Text", "hide alarm", "clear"}));
    EXPECT_TRUE(menus.banners.empty());
    EXPECT_TRUE(menus.IsBannerShown("shown"));
    EXPECT_FALSE(menus.IsBannerShown("alarm"));

    // Without a queue the stand-in keeps them, as headless runs expect.
    ui.hasQueue = false;
    ui.calls.clear();
    menus.ShowBanner("alarm", "Header", "Text");
    // This call reports that nobody took the banner and does not store it, which is why the list
    // below still has one entry, "alarm".
    EXPECT_FALSE(menus.ShowBannerOnInterface("other", "", ""));
    EXPECT_TRUE(ui.calls.empty());
    ASSERT_EQ(menus.banners.size(), 1u);
    // The interface would answer false for "alarm", so the true comes from the menus' own list.
    EXPECT_TRUE(menus.IsBannerShown("alarm"));
    menus.ClearBanners();
    EXPECT_TRUE(menus.banners.empty());
}

TEST(BannerQueueBattle, TheHudRootShowsTheBattlesBannersAndDumpsThem)
{
    UserInterfaceHarness hud;
    // The table is shared by the whole process and there is no fixture here, so the test clears it
    // before and after.
    TableOf<BannerDefinition>().Clear();
    Define<BannerDefinition>("banner_evac").Life = 1.0f;
    BattleMenus menus;
    menus.userInterface = &hud.Ui();
    menus.ShowBanner("banner_evac", "Leave", "");
    menus.ShowBanner("banner_misspelt", "", "");
    // The HUD has a queue, so the menus keep neither banner, not even the misspelt one the queue
    // turns down.
    EXPECT_TRUE(menus.banners.empty());
    EXPECT_TRUE(menus.IsBannerShown("banner_evac"));
    EXPECT_FALSE(menus.IsBannerShown("banner_misspelt"));
    const std::vector<std::string> dump = hud.Ui().Dump();
    EXPECT_EQ(std::count(dump.begin(), dump.end(), "banner banner_evac"), 1);
    EXPECT_EQ(std::count(dump.begin(), dump.end(), "banner banner_misspelt"), 0);
    menus.ClearBanners();
    // Clear does not remove a banner on the spot: no frame has run since, so it still has its
    // intro and outro to go through.
    EXPECT_TRUE(hud.Ui().IsBannerShown("banner_evac"));
    TableOf<BannerDefinition>().Clear();
}

} // namespace banner_queue_test
} // namespace qrn::test
