// The options rows' accessors: the shown value from the stored one and back, the two notices and
// an undeclared key.
#include "Game/Hud/Menus/OptionValues.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/Popup.h"

namespace qrn {
namespace {

// Holds a settings handler and a popup queue for the accessors, which are free functions and take
// neither as an argument. "Game.Subtitles" and "Game.AimSensitivity" are left undeclared on
// purpose: the test for undeclared keys needs them missing.
class OptionValuesTest : public ::testing::Test
{
protected:
    OptionValuesTest()
    {
        PopupQueue::SetGlobal(&popups_);
        const auto declare = [this](const char* key, const Variant& value) {
            settings_.Declare(key, "", value, SettingPersistence::Persistent, SettingVisibility::Public);
        };
        declare("MusicVolume", Variant(0.64f));
        declare("SoundVolume", Variant(1.0f));
        declare("Screen.SafeAreaScale", Variant(0.0f));
        declare("Screen.VSync", Variant(1));
        declare("Game.DirectAim", Variant(0));
        declare("Game.SkipMovement", Variant(0));
        declare("Game.ShowDamage", Variant(1));
    }
    // Runs before the members are destroyed, so the global pointer never refers to a dead queue.
    ~OptionValuesTest() override { PopupQueue::SetGlobal(nullptr); }

    PopupQueue popups_;
    SettingsHandler settings_;
};

TEST_F(OptionValuesTest, SlidersConvertBetweenTheShownAndTheStoredValue)
{
    // The slider's full range covers stored values from 0 to 0.8: shown 1.0 stores 0.8, and stored
    // 0.4 shows as 0.4 / 0.8 = 0.5.
    SetMusicVolumeOption(1.0f);
    EXPECT_FLOAT_EQ(settings_.GetFloat("MusicVolume"), 0.8f) << "the slider's right end";
    settings_.SetValue("MusicVolume", Variant(0.4f));
    EXPECT_FLOAT_EQ(GetMusicVolumeOption(), 0.5f);

    // The safe area runs the other way over a margin of 0 to 0.2: a stored 0.1 shows as 1 - 0.1 /
    // 0.2 = 0.5, and the left end stores the widest margin.
    settings_.SetValue("Screen.SafeAreaScale", Variant(0.1f));
    EXPECT_FLOAT_EQ(GetSafeAreaOption(), 0.5f);
    SetSafeAreaOption(0.0f);
    EXPECT_FLOAT_EQ(settings_.GetFloat("Screen.SafeAreaScale"), 0.2f) << "the slider's left end";
    SetSafeAreaOption(1.0f);
    EXPECT_FLOAT_EQ(settings_.GetFloat("Screen.SafeAreaScale"), 0.0f);
    // Past the slider's ends the shown value stays inside them on the margin's side.
    settings_.SetValue("Screen.SafeAreaScale", Variant(0.5f));
    // The plain formula would give 1 - 0.5 / 0.2 = -1.5 here, so the result has to be clamped to
    // 0.
    EXPECT_FLOAT_EQ(GetSafeAreaOption(), 0.0f);

    SetSoundVolumeOption(0.3f);
    EXPECT_FLOAT_EQ(GetSoundVolumeOption(), 0.3f);
    EXPECT_TRUE(popups_.IsEmpty());
}

TEST_F(OptionValuesTest, VSyncShowsOnOnlyForOneAndStoresOne)
{
    // Any stored value other than 1 shows as off, even 2 and -1, so a plain test for non-zero
    // would fail here.
    for (const auto& [stored, shown] :
         {std::pair{0, false}, std::pair{1, true}, std::pair{2, false}, std::pair{-1, false}}) {
        settings_.SetValue("Screen.VSync", Variant(stored));
        EXPECT_EQ(GetVSyncOption(), shown) << stored;
    }
    SetVSyncOption(true);
    EXPECT_EQ(settings_.GetInt("Screen.VSync"), 1);
    SetVSyncOption(false);
    EXPECT_EQ(settings_.GetInt("Screen.VSync"), 0);
}

TEST_F(OptionValuesTest, SwitchingOnDirectAimOrSkipMovementQueuesANoticeAfterStoring)
{
    struct Case
    {
        const char* key;
        std::function<void(bool)> set;
    };
    for (const Case& c :
         {Case{"Game.DirectAim", SetDirectAimOption}, Case{"Game.SkipMovement", SetSkipMovementOption}}) {
        SCOPED_TRACE(c.key);
        // The notice comes after the value: when the setting changes, nothing is queued yet.
        std::vector<bool> queuedAtChange;
        // Samples the queue from inside the change event. The single false expected below shows
        // both that the event fired once and that no notice was queued at that moment.
        EventConnection watch = settings_.GetChangeEvent(c.key).Connect(
            [this, &queuedAtChange](const Variant&) { queuedAtChange.push_back(!popups_.IsEmpty()); });
        c.set(true);
        EXPECT_TRUE(settings_.GetBool(c.key));
        EXPECT_EQ(queuedAtChange, std::vector<bool>{false});
        ASSERT_EQ(popups_.GetPopups().size(), 1u);
        const auto notice = std::dynamic_pointer_cast<BasicPopup>(popups_.GetOldest());
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->buttons, std::vector<std::string>{"ok"});
        // Empties the queue, so that the check after switching off and the next case both start
        // from nothing.
        popups_.RemovePopup(notice);

        c.set(false);
        EXPECT_FALSE(settings_.GetBool(c.key));
        EXPECT_TRUE(popups_.IsEmpty()) << "switching off informs of nothing";
    }
    SetShowDamageOption(true);
    SetShowDamageOption(false);
    EXPECT_TRUE(popups_.IsEmpty()) << "the other toggles raise no notice";
}

TEST_F(OptionValuesTest, AnUndeclaredKeyShowsOffAndChangesNothing)
{
    // Reading a missing key falls back to off or zero, and writing one must not create it.
    EXPECT_FALSE(GetSubtitlesOption());
    EXPECT_FLOAT_EQ(GetAimSensitivityOption(), 0.0f);
    SetSubtitlesOption(true);
    SetAimSensitivityOption(0.7f);
    EXPECT_FALSE(settings_.HasSetting("Game.Subtitles"));
    EXPECT_FALSE(settings_.HasSetting("Game.AimSensitivity"));
    EXPECT_FALSE(GetSubtitlesOption());
    // Nothing was written, so there is nothing to save; declaring the settings in the fixture does
    // not count as a change either.
    EXPECT_FALSE(settings_.IsDirty());
}

TEST_F(OptionValuesTest, AResetPutsADeclaredSettingBackAndLeavesAnUndeclaredOne)
{
    settings_.SetValue("Game.ShowDamage", Variant(0));
    // Clears the mark left by SetValue, so that the one checked below can only come from the
    // reset.
    settings_.ClearDirty();
    ResetSettingToDefault("Game.ShowDamage");
    // The declared default is 1, so the 0 stored above must be gone.
    EXPECT_TRUE(settings_.GetBool("Game.ShowDamage"));
    EXPECT_TRUE(settings_.IsDirty()) << "a reset is a change to save";
    ResetSettingToDefault("Game.Nothing");
    EXPECT_FALSE(settings_.HasSetting("Game.Nothing"));
}

} // namespace
} // namespace qrn
