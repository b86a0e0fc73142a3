/*
 * Runs FontSet together with real localization, asset and file handlers and work queues, and
 * checks how a language change swaps the font files behind handles that callers keep. Callbacks
 * append text to events_, and the tests compare that list to check order, thread and suspension at
 * once. A change is started with LoadLanguage, the worker loads the files, and PumpUntil runs the
 * main-thread part that finishes it. Tests clear events_ after the first Load, so that the counts
 * given to PumpUntil cover only the change under test.
 */
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/TextSuspension.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LanguageDefinition.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"

#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/FontContent.h"
#include "tests/Support/XmlText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qrn {
namespace FontSetTest {

using test::ErrorOf;

// "en" uses "default"; "de" names "latin", the same files; "ja" names "cjk", another
// ingame_small; "fr" names a set that does not exist.
constexpr const char* kLanguages = R"(<LanguageDefinitions>
  <Language><File>en</File></Language>
  <Language><File>de</File><FontSetOverride>latin</FontSetOverride></Language>
  <Language><File>ja</File><FontSetOverride>cjk</FontSetOverride></Language>
  <Language><File>fr</File><FontSetOverride>nowhere</FontSetOverride></Language>
</LanguageDefinitions>)";

// "default" gives ingame_small with its extension and "latin" without it. Both must lead to one
// cached file, so a change between them has nothing to load. debug_small reaches "latin" and "cjk"
// through the template alone.
constexpr const char* kFontSets = R"(<FontSetDefinitions>
  <FontSetDefinition Name="default"><Fonts>
    <Font Name="debug_small" File="Fonts/debug_small"/>
    <Font Name="ingame_small" File="Fonts/ingame_small.fnt"/>
  </Fonts></FontSetDefinition>
  <FontSetDefinition Name="latin"><Template>default</Template><Fonts>
    <Font Name="ingame_small" File="Fonts/ingame_small"/>
  </Fonts></FontSetDefinition>
  <FontSetDefinition Name="cjk"><Template>default</Template><Fonts>
    <Font Name="ingame_small" File="Fonts/cjk/ingame_small"/>
  </Fonts></FontSetDefinition>
</FontSetDefinitions>)";

// Four white pixels of four bytes each make a 2 by 2 page, opaque on one diagonal and clear on the
// other.
std::string PageBytes()
{
    const uint8_t rgba[4 * 4] = {255, 255, 255, 255, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 255};
    const std::vector<uint8_t> png = EncodePngImage(rgba, 2, 2, {});
    return std::string(png.begin(), png.end());
}

// The line height doubles as a mark that tells the files apart: 14 for debug_small, 18 for
// ingame_small and 24 for the cjk one.
std::string FontBytes(int32_t lineHeight, const std::string& pageName)
{
    const std::vector<uint8_t> bytes = WriteFontData(test::SmallFontData(lineHeight, pageName), "test");
    return std::string(bytes.begin(), bytes.end());
}

class FontSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Makes the test's own thread the main thread, which IsMainThread in Event is measured
        // against.
        RecordMainThread();
        FileHandler::Shutdown();
        // These tables and the asset types are static and outlive a test, so they are emptied
        // before being filled again. Otherwise entries from an earlier test could mix with these.
        LanguageDefinition::Table().Clear();
        FontSetDefinition::Table().Clear();
        AssetHandler::ClearAssetTypes();
        AssetHandler::RegisterAssetType<FontInternal>("Font");
        CreateWorkQueues();
        const std::string dir = env_.ContentDir();
        test::WriteTextureContent(dir);
        // Each cjk file sits in its own folder with its own page. The page name "ingame_small.png"
        // is the same in both fonts, and the folder of the font file decides which image is meant.
        const std::pair<const char*, std::string> files[] = {
            {"Definitions/languages.xml", kLanguages},
            {"Definitions/fontsets.xml", kFontSets},
            {"Language/en.csv", "hello\tHello\n"},
            {"Language/de.csv", "hello\tHallo\n"},
            {"Language/ja.csv", "hello\tkonnichiwa\n"},
            {"Language/fr.csv", "hello\tBonjour\n"},
            {"Fonts/debug_small.fnt", FontBytes(14, "debug_small.png")},
            {"Fonts/ingame_small.fnt", FontBytes(18, "ingame_small.png")},
            {"Fonts/cjk/ingame_small.fnt", FontBytes(24, "ingame_small.png")},
            {"Fonts/debug_small.png", PageBytes()},
            {"Fonts/ingame_small.png", PageBytes()},
            {"Fonts/cjk/ingame_small.png", PageBytes()},
        };
        for (const auto& [path, bytes] : files)
            test::WriteContentFile(dir, path, bytes);
        // Started once all files are in place. The definition files below are read through it.
        FileHandler::Initialize(dir);
        DefinitionLoader::LoadFile(&LanguageDefinition::Table(), "Definitions/languages.xml");
        DefinitionLoader::LoadFile(&FontSetDefinition::Table(), "Definitions/fontsets.xml");
        // The settings are declared before the localization handler selects a language. The
        // fallback is "en", which has no font set override, so the first Load of a test uses
        // "default".
        settings_ = std::make_unique<SettingsHandler>();
        settings_->Declare("Language.Custom", "", Variant(""), SettingPersistence::Persistent,
                           SettingVisibility::Public);
        settings_->Declare("Language.Fallback", "", Variant("en"), SettingPersistence::Temporary,
                           SettingVisibility::Internal);
        localization_ = std::make_unique<LocalizationHandler>();
        localization_->SelectLanguage("Language");
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        // FontSet gets a plain pointer and does not own the asset handler, so assets_ has to
        // outlive fonts_.
        fonts_ = std::make_unique<FontSet>(assets_.get());
        // Connected after the language was selected, so events_ starts empty in each test.
        fontsChanged_ = localization_->FontsChanged.Connect([this] { events_.push_back(Event("fonts changed")); });
        // Raised by the language change's continuation: it shows what the completion saw.
        languageChanged_ = localization_->LanguageChanged.Connect([this] {
            const Font* ingame = fonts_->FindFont("ingame_small");
            events_.push_back(Event("language changed") + " " +
                              (ingame != nullptr ? std::to_string(ingame->GetLineHeight()) : "none"));
        });
    }
    void TearDown() override
    {
        // The queues go first, so that no job is left to run on the objects released below. After
        // them fonts_ goes before assets_, whose pointer it holds.
        DestroyWorkQueues();
        fonts_.reset();
        assets_.reset();
        localization_.reset();
        settings_.reset();
        LanguageDefinition::Table().Clear();
        FontSetDefinition::Table().Clear();
        AssetHandler::ClearAssetTypes();
        FileHandler::Shutdown();
        // The flag is global and a finished load clears it, so it is set again for whatever test
        // comes next.
        SetTextSuspended(true);
    }

    // The name, off which thread and whether texts were suspended.
    static std::string Event(const std::string& name)
    {
        // A callback on the main thread during suspension gives "completion suspended". The words
        // " off main" appear in no expected list, so a callback on the wrong thread fails the
        // comparison.
        return name + (IsMainThread() ? "" : " off main") + (IsTextSuspended() ? " suspended" : "");
    }
    FontSet::Completion Completion(const std::string& name)
    {
        // The name is captured by value because the completion can run long after this call has
        // returned.
        return [this, name] { events_.push_back(Event(name)); };
    }

    // Pumps the main-thread queue until the events reach that count (or a few seconds pass).
    void PumpUntil(size_t count)
    {
        // Ten seconds at most, on a clock that does not jump with the system time. Running out is
        // not reported here: the caller's comparison of events_ then fails on the missing entries.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (events_.size() < count && std::chrono::steady_clock::now() < deadline) {
            // Queued main-thread work runs inside this call, on the test's thread. The short sleep
            // leaves the worker time to load.
            MainThreadQueue::Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The path must be the cache key, which has no extension: "Fonts/ingame_small" is found where
    // "Fonts/ingame_small.fnt" is not.
    bool Cached(const char* path)
    {
        return assets_->IsCached(AssetKey(typeid(FontInternal), mapped_const_string_ref::InternString(path)));
    }
    // Pages are looked up with their extension, unlike font files. A texture without a physical
    // one counts as not loaded.
    bool PageLoaded(const char* name) { return GetTextureHandler(*assets_).FindTexture(name).physical != nullptr; }

    TempEnvironment env_;
    std::unique_ptr<SettingsHandler> settings_;
    std::unique_ptr<LocalizationHandler> localization_;
    std::unique_ptr<AssetHandler> assets_;
    std::unique_ptr<FontSet> fonts_;
    EventConnection fontsChanged_;
    EventConnection languageChanged_;
    std::vector<std::string> events_;
};

TEST(FontFileKeyTest, TheLastExtensionOfTheFileNameGoes)
{
    // Only a dot after the last slash or backslash starts an extension, so "Fonts.v2/x" stays
    // whole. Just one extension goes: "x.tar.fnt" becomes "x.tar".
    const std::pair<const char*, const char*> cases[] = {
        {"Fonts/x.fnt", "Fonts/x"}, {"Fonts/x", "Fonts/x"}, {"Fonts.v2/x", "Fonts.v2/x"},
        {"a\\b.c\\d", "a\\b.c\\d"}, {"x.tar.fnt", "x.tar"}, {"", ""},
    };
    for (const auto& [file, key] : cases)
        EXPECT_EQ(FontFileKey(file), key) << file;
}

TEST_F(FontSetTest, StartUpLoadsTheDefaultSetOnTheCallingThreadAndResumesTexts)
{
    // Suspended beforehand, so that the check after Load shows that Load itself resumed the texts.
    SetTextSuspended(true);
    fonts_->Load(false, Completion("completion"));
    // Nothing was posted: all of it happened inside Load.
    EXPECT_EQ(events_, (std::vector<std::string>{"completion suspended", "fonts changed"}));
    EXPECT_FALSE(IsTextSuspended());
    EXPECT_EQ(fonts_->GetCurrentSet(), "default");
    EXPECT_EQ(fonts_->GetFont("debug_small").GetLineHeight(), 14);
    // "Fonts/ingame_small.fnt" loads as the file "Fonts/ingame_small".
    EXPECT_EQ(fonts_->GetFont("ingame_small").GetLineHeight(), 18);
    EXPECT_TRUE(Cached("Fonts/ingame_small"));
    EXPECT_FALSE(Cached("Fonts/ingame_small.fnt"));
    EXPECT_TRUE(PageLoaded("Fonts/ingame_small.png"));
    // The two lookups differ for an unknown name: FindFont returns null, GetFont raises an error
    // naming the font.
    EXPECT_EQ(fonts_->FindFont("huge"), nullptr);
    EXPECT_EQ(ErrorOf([&] { fonts_->GetFont("huge"); }), "Font not found: huge");
}

TEST_F(FontSetTest, ALanguageWithAnotherFileRepointsTheHandleAndReleasesTheOldFile)
{
    // An empty completion is accepted. With false the load is finished on return, so the handles
    // can be fetched at once.
    fonts_->Load(false, {});
    // Both references are kept across the language change, as a user of the fonts would keep them.
    Font& ingame = fonts_->GetFont("ingame_small");
    const Font& debug = fonts_->GetFont("debug_small");
    // Kept for comparison only and never dereferenced, since the old page may be gone by then.
    const PhysicalTexture* oldPhysical = ingame.GetTexture().physical.get();
    ASSERT_NE(oldPhysical, nullptr);
    events_.clear();

    // The tests never pump this queue themselves. The events they wait for arrive through
    // MainThreadQueue.
    PumpedWorkQueue results;
    ASSERT_TRUE(localization_->LoadLanguage("ja", {}, results));
    // The files load on the worker; until the main thread finishes, texts stay suspended.
    EXPECT_TRUE(IsTextSuspended());
    EXPECT_TRUE(events_.empty());
    // Two events for one change: the language change's continuation and FontsChanged.
    PumpUntil(2);
    // Re-pointed before the completion, which runs on the main thread while texts are still
    // suspended; then texts resume and FontsChanged follows.
    EXPECT_EQ(events_, (std::vector<std::string>{"language changed suspended 24", "fonts changed"}));
    EXPECT_FALSE(IsTextSuspended());
    EXPECT_EQ(localization_->GetString("hello"), "konnichiwa");

    // The same handle, now on the new file and page.
    EXPECT_EQ(&fonts_->GetFont("ingame_small"), &ingame);
    EXPECT_EQ(ingame.GetLineHeight(), 24);
    EXPECT_STREQ(ingame.GetTexture().name.c_str(), "Fonts/cjk/ingame_small");
    EXPECT_NE(ingame.GetTexture().physical.get(), oldPhysical);
    EXPECT_EQ(debug.GetLineHeight(), 14);
    // Only the file that the new set no longer names is released. debug_small is the same in both
    // sets, so it stays cached and keeps its height of 14.
    EXPECT_FALSE(Cached("Fonts/ingame_small"));
    EXPECT_TRUE(Cached("Fonts/cjk/ingame_small"));
    EXPECT_TRUE(Cached("Fonts/debug_small"));
    EXPECT_EQ(fonts_->GetCurrentSet(), "cjk");
}

TEST_F(FontSetTest, TheReplacedPageIsEvictedAndTheOthersStay)
{
    fonts_->Load(false, {});
    // Checked first, so that its absence later means the page was evicted and not that it was
    // never loaded.
    ASSERT_TRUE(PageLoaded("Fonts/ingame_small.png"));
    events_.clear();
    PumpedWorkQueue results;
    ASSERT_TRUE(localization_->LoadLanguage("ja", {}, results));
    PumpUntil(2);
    ASSERT_EQ(events_, (std::vector<std::string>{"language changed suspended 24", "fonts changed"}));
    EXPECT_FALSE(PageLoaded("Fonts/ingame_small.png"));
    EXPECT_TRUE(PageLoaded("Fonts/cjk/ingame_small.png"));
    EXPECT_TRUE(PageLoaded("Fonts/debug_small.png"));
}

TEST_F(FontSetTest, TheSameFileReloadsNothingAndTheCompletionStillRunsOnce)
{
    fonts_->Load(false, {});
    const Font& ingame = fonts_->GetFont("ingame_small");
    // Holding the shared pointer keeps the asset alive, so no new object can take its address and
    // the equality below proves that it is the same one.
    const std::shared_ptr<Asset> before =
        assets_->GetAsset(AssetKey(typeid(FontInternal), mapped_const_string_ref::InternString("Fonts/ingame_small")));
    const size_t cached = assets_->GetCachedCount();
    events_.clear();

    // "latin" names "Fonts/ingame_small" where "default" said "Fonts/ingame_small.fnt".
    PumpedWorkQueue results;
    ASSERT_TRUE(localization_->LoadLanguage("de", {}, results));
    PumpUntil(2);
    EXPECT_EQ(events_, (std::vector<std::string>{"language changed suspended 18", "fonts changed"}));
    EXPECT_EQ(localization_->GetString("hello"), "Hallo");
    EXPECT_EQ(assets_->GetCachedCount(), cached);
    EXPECT_EQ(
        assets_->GetAsset(AssetKey(typeid(FontInternal), mapped_const_string_ref::InternString("Fonts/ingame_small"))),
        before);
    EXPECT_EQ(ingame.GetLineHeight(), 18);
    EXPECT_EQ(fonts_->GetCurrentSet(), "latin");
}

TEST_F(FontSetTest, AnOverrideThatNamesNoSetFallsBackToDefault)
{
    fonts_->Load(false, {});
    PumpedWorkQueue results;
    // Moving to "cjk" first makes the fallback visible: the height has to go from 24 back to 18.
    // Starting from "default", it would be 18 even if nothing had happened.
    ASSERT_TRUE(localization_->LoadLanguage("ja", {}, results));
    PumpUntil(2);
    events_.clear();
    ASSERT_TRUE(localization_->LoadLanguage("fr", {}, results));
    PumpUntil(2);
    EXPECT_EQ(events_, (std::vector<std::string>{"language changed suspended 18", "fonts changed"}));
    EXPECT_EQ(fonts_->GetCurrentSet(), "default");
    EXPECT_FALSE(Cached("Fonts/cjk/ingame_small"));
}

TEST_F(FontSetTest, ALoadAskedForDuringAnotherRunsAfterIt)
{
    fonts_->Load(false, {});
    events_.clear();
    PumpedWorkQueue results;
    ASSERT_TRUE(localization_->LoadLanguage("ja", {}, results));
    // Back to "default" before the first load has finished.
    ASSERT_TRUE(localization_->LoadLanguage("en", {}, results));
    // The third request comes straight from FontSet, with no language change, so its own
    // completion is what gets recorded.
    fonts_->Load(true, Completion("third"));
    // Three loads with two events each: a completion and then "fonts changed".
    PumpUntil(6);
    // The 24 shows that the first load is carried through although a newer request was already
    // waiting. Requests are neither merged nor dropped, and the last one decides the final state.
    EXPECT_EQ(events_, (std::vector<std::string>{"language changed suspended 24", "fonts changed",
                                                 "language changed suspended 18", "fonts changed", "third suspended",
                                                 "fonts changed"}));
    EXPECT_EQ(fonts_->GetFont("ingame_small").GetLineHeight(), 18);
    EXPECT_FALSE(Cached("Fonts/cjk/ingame_small"));
    EXPECT_FALSE(IsTextSuspended());
}

TEST_F(FontSetTest, AChangeAnnouncedOffTheMainThreadFinishesOnIt)
{
    fonts_->Load(false, {});
    events_.clear();
    PumpedWorkQueue results;
    std::thread announcer([&] { localization_->LoadLanguage("ja", {}, results); });
    // The join ends the use of the captured locals and makes sure the change has been announced.
    // Nothing has been pumped yet, so texts are still suspended and no event has been recorded.
    announcer.join();
    EXPECT_TRUE(IsTextSuspended());
    EXPECT_TRUE(events_.empty());
    PumpUntil(2);
    EXPECT_EQ(events_, (std::vector<std::string>{"language changed suspended 24", "fonts changed"}));
    EXPECT_EQ(fonts_->GetFont("ingame_small").GetLineHeight(), 24);
}

} // namespace FontSetTest
} // namespace qrn
