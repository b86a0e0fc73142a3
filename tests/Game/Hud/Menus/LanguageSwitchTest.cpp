#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Services/LanguageDefinition.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Hud/Menus/LanguageSwitch.h"

#include "tests/Framework/Engine/Services/LanguageFiles.h"

namespace qrn {
namespace language_switch_test {

// "en" and "de" share the default fonts, "pl" has a set of its own; "fr" is declared without
// tables, so loading it fails.
constexpr const char* kLanguages = R"(<?xml version="1.0"?>
<LanguageDefinitions>
  <Language><File>en</File><FontSetOverride></FontSetOverride></Language>
  <Language><File>de</File><FontSetOverride></FontSetOverride></Language>
  <Language><File>pl</File><FontSetOverride>polish</FontSetOverride></Language>
  <Language><File>fr</File><FontSetOverride></FontSetOverride></Language>
</LanguageDefinitions>
)";

// The front end's indicator reduced to its fade: shown until a close has faded for 0.15 s.
class FakeIndicator : public LoadingIndicator
{
public:
    void Show() override
    {
        ++shows;
        closing = false;
        fade = 0.0f;
    }
    void Close() override
    {
        if (closing)
            return;
        ++closes;
        closing = true;
        fade = 0.15f;
    }
    void Update(float step) override
    {
        ++updates;
        if (closing)
            fade -= step;
    }
    void Draw(RenderContext&) override { ++draws; }
    bool IsShowing() const override { return !closing || fade > 1e-5f; }

    int shows = 0;
    int closes = 0;
    int updates = 0;
    int draws = 0;
    bool closing = false;
    float fade = 0.0f;
};

class LanguageSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordMainThread();
        test::StartLanguageFiles(
            env, {
                     {"Definitions/languages.xml", kLanguages},
                     {"Language/en.csv", "menu_options_pleasewait\tPlease wait\n"
                                         "menu_options_changing_language\tChanging language\nhello\tHello\n"},
                     {"Language/de.csv", "menu_options_pleasewait\tBitte warten\nhello\tHallo\n"},
                     {"Language/pl.csv", "hello\tCze\xc5\x9b\xc4\x87\n"},
                 });
        settings = test::MakeLanguageSettings();
        localization = std::make_unique<LocalizationHandler>();
        localization->SelectLanguage("Language");
        ASSERT_TRUE(localization->LoadLanguage("en", {}, queue));
        queue.Pump();
        // The font set's part: it hears the request and reloads when the test says so.
        fontConnection = localization->FontChangeRequested.Connect(
            [this](const LocalizationHandler::Continuation& continuation) { fontReloads.push_back(continuation); });
    }
    void TearDown() override
    {
        fontConnection = EventConnection();
        localization.reset();
        settings.reset();
        test::StopLanguageFiles();
    }

    LanguageSwitchServices Services()
    {
        LanguageSwitchServices services;
        services.state = state;
        services.popups = &popups;
        services.completionQueue = &queue;
        services.makeIndicator = [this] {
            auto indicator = std::make_unique<FakeIndicator>();
            indicators.push_back(indicator.get());
            return indicator;
        };
        return services;
    }
    // The fonts of the new language are in.
    void FinishFontReload()
    {
        ASSERT_EQ(fontReloads.size(), 1u);
        const LocalizationHandler::Continuation continuation = fontReloads.front();
        fontReloads.clear();
        continuation();
    }
    // Updates in frames of the step until the time has passed.
    static void Run(LanguageSwitch& languageSwitch, float seconds, float step = 0.1f)
    {
        for (float elapsed = 0.0f; elapsed + 1e-4f < seconds; elapsed += step)
            languageSwitch.Update(step);
    }
    std::string Custom() const { return settings->GetString("Language.Custom"); }
    // No switch runs any more: the handler's language and the stored choice are as given.
    void ExpectEnded(const char* language, const char* custom) const
    {
        EXPECT_EQ(localization->GetLanguage(), language);
        EXPECT_EQ(Custom(), custom);
        EXPECT_FALSE(state->switching);
        EXPECT_TRUE(state->pendingLanguage.empty());
        EXPECT_FLOAT_EQ(state->countdown, 0.0f);
        EXPECT_FALSE(state->loaderNeeded);
    }

    TempEnvironment env;
    std::unique_ptr<SettingsHandler> settings;
    std::unique_ptr<LocalizationHandler> localization;
    PumpedWorkQueue queue;
    PopupQueue popups;
    std::shared_ptr<LanguageSwitchState> state = std::make_shared<LanguageSwitchState>();
    std::vector<FakeIndicator*> indicators;
    std::vector<LocalizationHandler::Continuation> fontReloads;
    EventConnection fontConnection;
};

TEST_F(LanguageSwitchTest, IsCurrentLanguageMatchesTheLoadedLanguageExactly)
{
    struct Case
    {
        const char* name;
        bool current;
    };
    for (const Case& c : {Case{"en", true}, Case{"de", false}, Case{"", false}, Case{"EN", false}, Case{"e", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsCurrentLanguage(c.name), c.current);
    }
    ASSERT_TRUE(localization->LoadLanguage("de", {}, queue));
    EXPECT_TRUE(IsCurrentLanguage("de"));
    EXPECT_FALSE(IsCurrentLanguage("en"));
    localization.reset();
    EXPECT_FALSE(IsCurrentLanguage("de"));
}

TEST_F(LanguageSwitchTest, ATogglePutsUpThePleaseWaitPopupAndStartsTheCountdown)
{
    LanguageSwitch languageSwitch(Services());
    languageSwitch.OnLanguageToggle(false, "de");
    languageSwitch.Toggle("");
    EXPECT_FALSE(state->switching);
    EXPECT_TRUE(popups.IsEmpty());

    languageSwitch.Toggle("de");
    EXPECT_TRUE(state->switching);
    EXPECT_EQ(state->pendingLanguage, "de");
    EXPECT_FLOAT_EQ(state->countdown, 1.5f);
    ASSERT_EQ(popups.GetPopups().size(), 1u);
    const std::shared_ptr<BasicPopup> popup = languageSwitch.GetPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popups.GetOldest(), popup);
    EXPECT_EQ(popup->title, "Please wait");
    EXPECT_EQ(popup->text, "Changing language");
    EXPECT_TRUE(popup->buttons.empty());
    EXPECT_FLOAT_EQ(popup->value, -1.0f);
    EXPECT_FLOAT_EQ(popup->delay, 0.58f);
    EXPECT_TRUE(popup->closeAtOnce);
    EXPECT_FALSE(popup->closed);

    // A second choice while the first waits is ignored.
    languageSwitch.Toggle("pl");
    EXPECT_EQ(state->pendingLanguage, "de");
    EXPECT_EQ(popups.GetPopups().size(), 1u);
}

// The popup stays for the whole 1.5 s (well past its minimum of 0.58 s); then the tables load on
// the completion queue and the switch ends with the choice stored.
TEST_F(LanguageSwitchTest, ALanguageWithTheSameFontsLoadsAfterTheCountdownWithoutTheIndicator)
{
    LanguageSwitch languageSwitch(Services());
    languageSwitch.Toggle("de");
    const std::shared_ptr<BasicPopup> popup = languageSwitch.GetPopup();
    Run(languageSwitch, 1.4f);
    EXPECT_FALSE(popup->closed);
    EXPECT_GT(state->countdown, 0.0f);
    EXPECT_FALSE(queue.IsBusy());
    EXPECT_EQ(localization->GetLanguage(), "en");

    EXPECT_FALSE(languageSwitch.Update(0.1f));
    EXPECT_TRUE(popup->closed);
    EXPECT_EQ(popup->chosen, -1);
    EXPECT_EQ(languageSwitch.GetPopup(), nullptr);
    EXPECT_FALSE(state->loaderNeeded);
    EXPECT_TRUE(indicators.empty());
    EXPECT_TRUE(fontReloads.empty());
    EXPECT_TRUE(state->switching);
    EXPECT_EQ(Custom(), "");
    EXPECT_FALSE(languageSwitch.TakeRefreshRows());

    queue.Pump();
    ExpectEnded("de", "de");
    EXPECT_EQ(localization->GetString("hello"), "Hallo");
    EXPECT_TRUE(indicators.empty());
    EXPECT_FALSE(languageSwitch.IsLoaderShowing());
    EXPECT_TRUE(languageSwitch.TakeRefreshRows());
    EXPECT_FALSE(languageSwitch.TakeRefreshRows());
    EXPECT_FALSE(languageSwitch.Update(0.1f));
}

TEST_F(LanguageSwitchTest, ALanguageWithOtherFontsShowsTheIndicatorUntilTheFontsAreInAndItHasFaded)
{
    LanguageSwitch languageSwitch(Services());
    languageSwitch.Toggle("pl");
    Run(languageSwitch, 1.5f);
    ASSERT_EQ(indicators.size(), 1u);
    FakeIndicator& indicator = *indicators.front();
    EXPECT_EQ(indicator.shows, 1);
    EXPECT_TRUE(languageSwitch.IsLoaderShowing());
    EXPECT_TRUE(state->loaderNeeded);
    // The load waits for the indicator's first frame.
    EXPECT_TRUE(fontReloads.empty());
    EXPECT_EQ(localization->GetLanguage(), "en");

    EXPECT_TRUE(languageSwitch.Update(0.1f));
    EXPECT_FALSE(state->loaderNeeded);
    EXPECT_EQ(fontReloads.size(), 1u);
    EXPECT_EQ(indicator.updates, 1);
    RenderContext context;
    languageSwitch.Draw(context);
    EXPECT_EQ(indicator.draws, 1);

    // The fonts take their time: the indicator keeps the screen and the old table stays live.
    EXPECT_TRUE(languageSwitch.Update(0.1f));
    EXPECT_TRUE(state->switching);
    EXPECT_EQ(localization->GetString("hello"), "Hello");
    FinishFontReload();
    queue.Pump();
    EXPECT_EQ(localization->GetString("hello"), "Cze\xc5\x9b\xc4\x87");
    EXPECT_EQ(Custom(), "pl");
    EXPECT_FALSE(state->switching);
    EXPECT_EQ(indicator.closes, 1);

    // The frames of the 0.15 s fade-out are the indicator's; then the menu runs again.
    EXPECT_TRUE(languageSwitch.Update(0.1f));
    EXPECT_TRUE(languageSwitch.Update(0.1f));
    EXPECT_FALSE(languageSwitch.Update(0.1f));
    EXPECT_FALSE(languageSwitch.IsLoaderShowing());
    EXPECT_TRUE(languageSwitch.TakeRefreshRows());

    // Back to English: the same indicator fades in again.
    languageSwitch.Toggle("en");
    Run(languageSwitch, 1.5f);
    EXPECT_EQ(indicators.size(), 1u);
    EXPECT_EQ(indicator.shows, 2);
    EXPECT_TRUE(languageSwitch.Update(0.1f));
    FinishFontReload();
    queue.Pump();
    EXPECT_EQ(localization->GetLanguage(), "en");
    EXPECT_EQ(Custom(), "en");
    EXPECT_EQ(indicator.closes, 2);
}

TEST_F(LanguageSwitchTest, WithoutAnIndicatorTheFontChangingLoadStartsAtOnce)
{
    LanguageSwitchServices services = Services();
    services.makeIndicator = nullptr;
    LanguageSwitch languageSwitch(services);
    languageSwitch.Toggle("pl");
    Run(languageSwitch, 1.5f);
    EXPECT_FALSE(languageSwitch.IsLoaderShowing());
    EXPECT_FALSE(state->loaderNeeded);
    FinishFontReload();
    queue.Pump();
    EXPECT_EQ(localization->GetLanguage(), "pl");
    EXPECT_FALSE(state->switching);
}

// Closing the options inside the countdown ends the switch: nothing loads, the popup leaves, and
// a later menu can switch again.
TEST_F(LanguageSwitchTest, ClosingTheMenuInsideTheCountdownCancelsTheSwitch)
{
    std::shared_ptr<BasicPopup> popup;
    {
        LanguageSwitch languageSwitch(Services());
        languageSwitch.Toggle("de");
        popup = languageSwitch.GetPopup();
        Run(languageSwitch, 0.5f);
    }
    ExpectEnded("en", "");
    EXPECT_TRUE(popup->closed);
    EXPECT_TRUE(popups.IsEmpty()) << "a popup menu that comes later must not show it";
    queue.Pump();
    ExpectEnded("en", "");

    LanguageSwitch next(Services());
    next.Toggle("de");
    EXPECT_TRUE(state->switching);
    Run(next, 1.5f);
    queue.Pump();
    ExpectEnded("de", "de");
}

TEST_F(LanguageSwitchTest, ClosingTheMenuUnderTheIndicatorBeforeTheLoadCancelsTheSwitch)
{
    {
        LanguageSwitch languageSwitch(Services());
        languageSwitch.Toggle("pl");
        Run(languageSwitch, 1.5f);
        ASSERT_TRUE(state->loaderNeeded);
    }
    ExpectEnded("en", "");
    EXPECT_TRUE(fontReloads.empty());
}

// The load is under way when the menu goes: its completion still stores the choice and ends the
// switch, without the menu (the sanitizer build catches a call into the freed one).
TEST_F(LanguageSwitchTest, ALoadUnderWayEndsTheSwitchAfterItsMenuHasClosed)
{
    {
        LanguageSwitch languageSwitch(Services());
        languageSwitch.Toggle("de");
        Run(languageSwitch, 1.5f);
        ASSERT_TRUE(queue.IsBusy());
    }
    EXPECT_TRUE(state->switching);
    queue.Pump();
    ExpectEnded("de", "de");
    EXPECT_TRUE(state->refreshRows);

    // The next menu refreshes its rows and can switch again.
    LanguageSwitch next(Services());
    EXPECT_TRUE(next.TakeRefreshRows());
    next.Toggle("en");
    Run(next, 1.5f);
    queue.Pump();
    EXPECT_EQ(localization->GetLanguage(), "en");
}

TEST_F(LanguageSwitchTest, AFailedLoadEndsTheSwitchAndKeepsTheLanguageAndTheStoredChoice)
{
    settings->SetValue("Language.Custom", Variant("en"));
    LanguageSwitch languageSwitch(Services());
    languageSwitch.Toggle("fr");
    Run(languageSwitch, 1.5f);
    queue.Pump();
    ExpectEnded("en", "en");
    EXPECT_EQ(localization->GetString("hello"), "Hello");
    EXPECT_TRUE(languageSwitch.TakeRefreshRows());

    languageSwitch.Toggle("de");
    Run(languageSwitch, 1.5f);
    queue.Pump();
    EXPECT_EQ(Custom(), "de");
}

TEST_F(LanguageSwitchTest, WithoutTheSettingDeclaredTheLoadedLanguageIsNotStored)
{
    settings = std::make_unique<SettingsHandler>();
    LanguageSwitch languageSwitch(Services());
    languageSwitch.Toggle("de");
    Run(languageSwitch, 1.5f);
    queue.Pump();
    EXPECT_EQ(localization->GetLanguage(), "de");
    EXPECT_FALSE(settings->HasSetting("Language.Custom"));
    EXPECT_FALSE(state->switching);
}

// The state is the run's: a second menu sees the first one's switch, ignores its own toggles and
// does not cancel a switch it did not start.
TEST_F(LanguageSwitchTest, MenusShareTheRunsStateButOnlyTheStartingMenuRunsAndCancelsIt)
{
    LanguageSwitch first(Services());
    first.Toggle("de");
    {
        LanguageSwitch second(Services());
        second.Toggle("pl");
        EXPECT_EQ(second.GetPopup(), nullptr);
        Run(second, 2.0f);
        EXPECT_FALSE(queue.IsBusy());
        EXPECT_FLOAT_EQ(state->countdown, 1.5f);
    }
    EXPECT_TRUE(state->switching);
    EXPECT_EQ(state->pendingLanguage, "de");
    Run(first, 1.5f);
    queue.Pump();
    EXPECT_EQ(localization->GetLanguage(), "de");
}

} // namespace language_switch_test
} // namespace qrn
