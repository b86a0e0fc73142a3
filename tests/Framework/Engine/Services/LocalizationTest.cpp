/*
 * Takes LocalizationHandler from tab-separated tables on disk to the texts, keys and log lines it
 * gives out, and SafeFormat from format text to finished string. The fixture writes the tables and
 * definitions, and tests that need a loaded table call SelectLanguage before any LoadLanguage.
 * LoadLanguage answers at once whether the load succeeded, while its completion waits in the queue
 * passed to it. New texts are swapped in on the main thread only: directly, when MainThreadQueue
 * is pumped, or after the continuation of a font request has run.
 */
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LanguageDefinition.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SafeFormat.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"

#include "ServicesTestSupport.h"
#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Framework/Engine/Services/LanguageFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace qrn {
namespace {

// The entries differ where the tests need it: "fr" alone turns the ellipsis off, "ja" alone has
// another font set, and "pt-BR" is declared while the fixture writes only a "pt" table. A "pt"
// entry here would change what the region and font checks below prove.
const char* kLanguages = R"(<?xml version="1.0"?>
<LanguageDefinitions>
  <Language><File>en</File><FontSetOverride>latin</FontSetOverride><FlagImage>en.png</FlagImage></Language>
  <Language><File>de</File><FontSetOverride>latin</FontSetOverride></Language>
  <Language><File>fr</File><FontSetOverride>latin</FontSetOverride><UseConversationEllipsis>0</UseConversationEllipsis></Language>
  <Language><File>pt-BR</File><FontSetOverride>latin</FontSetOverride></Language>
  <Language><File>ja</File><FontSetOverride>cjk</FontSetOverride></Language>
</LanguageDefinitions>
)";

// Holds one handler on top of a temporary content folder. SetUp loads no language, so a test can
// still change files, settings or the environment before its first SelectLanguage.
class LocalizationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must run on the test's own thread: the tests below ask IsMainThread and pump
        // MainThreadQueue from here, and both depend on this thread being the recorded one.
        RecordMainThread();
        CreateWorkQueues();
        test::StartLanguageFiles(env, {
                                          {"Definitions/languages.xml", kLanguages},
                                          {"Language/en.csv", "hello\tHello\nonly_en\tEnglish\n"},
                                          {"Language/en_b.csv", "order\tfrom b\n"},
                                          {"Language/en_a.csv", "hello\tfrom extra\norder\tfrom a\n"},
                                          {"Language/de.csv", "hello\tHallo\n"},
                                          {"Language/fr.csv", "# only a comment\n"},
                                          {"Language/pt.csv", "hello\tOla\n"},
                                          {"Language/ja.csv", "hello\tkonnichiwa\n"},
                                          {"Language/sub/en_c.csv", "order\tfrom sub\n"},
                                      });
        // The handler is never handed the settings, yet SelectLanguage follows them, so they have
        // to exist before it is called.
        settings = test::MakeLanguageSettings();
        localization = std::make_unique<LocalizationHandler>();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the handler goes while the settings, work queues and language
        // definitions it works with still exist.
        localization.reset();
        settings.reset();
        DestroyWorkQueues();
        test::StopLanguageFiles();
    }

    // Declared first and so destroyed last, after both handlers, even if a test ends early.
    TempEnvironment env;
    std::unique_ptr<SettingsHandler> settings;
    std::unique_ptr<LocalizationHandler> localization;
};

TEST_F(LocalizationTest, LanguageDefinitionFields)
{
    const LanguageDefinition& en = LanguageDefinition::Get("en");
    EXPECT_EQ(en.File, "en");
    EXPECT_EQ(en.FontSetOverride, "latin");
    EXPECT_EQ(en.FlagImage, "en.png");
    // The "en" entry has no UseConversationEllipsis element, so this is the default; "fr" sets it
    // to 0.
    EXPECT_TRUE(en.UseConversationEllipsis);
    EXPECT_FALSE(LanguageDefinition::Get("fr").UseConversationEllipsis);
    // Find answers an unknown language with null, so it can be used to ask whether one is
    // declared.
    EXPECT_EQ(LanguageDefinition::Find("xx"), nullptr);
}

TEST_F(LocalizationTest, SelectLanguageFollowsFallbackChain)
{
    struct Case
    {
        const char* name;
        const char* custom;
        const char* lang; // system locale
        const char* fallback;
        const char* expected;
        const char* hello;
    };
    // The order is custom setting, system language, then fallback setting, and a language that is
    // not declared is passed over. A region is tried before its base: "de_AT" has no declaration
    // of its own and ends at "de", while "pt-BR" is declared but has no table, so "pt.csv" is
    // loaded and GetLanguage reports "pt", the name of the table and not of the declaration.
    const Case cases[] = {
        {"custom wins", "de", "fr_FR.UTF-8", "en", "de", "Hallo"},
        {"undeclared custom: system", "xx", "de_DE.UTF-8", "en", "de", "Hallo"},
        {"system region falls back to base", "", "de_AT.UTF-8", "en", "de", "Hallo"},
        {"declared region loads its base table", "", "pt_BR.UTF-8", "en", "pt", "Ola"},
        {"C locale: fallback", "", "C", "en", "en", "Hello"},
        {"system without table: fallback", "", "ja_JP.UTF-8", "en", "ja", "konnichiwa"},
        {"unknown system: fallback", "", "sv_SE.UTF-8", "de", "de", "Hallo"},
    };
    for (const Case& c : cases) {
        // A new handler per row, so a language or text left from the row before cannot make a
        // failed selection look right.
        LocalizationHandler handler;
        settings->SetValue("Language.Custom", Variant(c.custom));
        settings->SetValue("Language.Fallback", Variant(c.fallback));
        env.Override("LANG", c.lang);
        handler.SelectLanguage("Language");
        EXPECT_EQ(handler.GetLanguage(), c.expected) << c.name;
        EXPECT_EQ(handler.GetString("hello"), c.hello) << c.name;
    }
    LocalizationHandler handler;
    // The last row left the custom setting empty and the C locale names no language, so with an
    // undeclared fallback nothing remains to load and the selection has to throw.
    settings->SetValue("Language.Fallback", Variant("xx"));
    env.Override("LANG", "C");
    try {
        handler.SelectLanguage("Language");
        // FAIL returns from the test and throws nothing, so the catch below cannot swallow it.
        FAIL();
    } catch (const AssertReleaseError& e) {
        EXPECT_STREQ(e.what(), "Default language file not present.");
    }
}

TEST_F(LocalizationTest, LineGrammar)
{
    struct Case
    {
        std::string line;
        bool entry;
        std::string key;
        std::string text;
    };
    // "#" starts a comment only in the first column. A run of tabs is one separator, a third
    // column is a note that is ignored, and a fourth makes the line no entry. One pair of
    // enclosing quotes is removed, but a lone quote stays. Only the escape for a line break is
    // translated, so a written "\t" keeps its backslash, and spaces around key and text are kept.
    const Case cases[] = {
        {"#x\ty", false, "", ""},         {" #x\ty", true, " #x", "y"},
        {"a\t\tb", true, "a", "b"},       {"a\tb\tnote", true, "a", "b"},
        {"a\tb\tc\td", false, "", ""},    {"a", false, "", ""},
        {"  \t ", false, "", ""},         {"k\t\"Hello\"", true, "k", "Hello"},
        {"k\t\"", true, "k", "\""},       {"k\tLine1\\nLine2", true, "k", "Line1\nLine2"},
        {"k\ta\\tb", true, "k", "a\\tb"}, {" k \t v ", true, " k ", " v "},
    };
    for (const Case& c : cases) {
        std::string key, text;
        EXPECT_EQ(LocalizationHandler::ParseLine(c.line, key, text), c.entry) << c.line;
        // For a line that is no entry the test demands nothing of key and text, so callers should
        // look at the result first.
        if (c.entry) {
            EXPECT_EQ(key, c.key) << c.line;
            EXPECT_EQ(text, c.text) << c.line;
        }
    }
}

TEST_F(LocalizationTest, MainFileFirstThenExtrasInNameOrderFirstEntryWins)
{
    LocalizationHandler handler;
    handler.SelectLanguage("Language");
    // With no custom language and the C locale, the fallback setting decides, which the fixture
    // leaves at "en".
    ASSERT_EQ(handler.GetLanguage(), "en");
    // "en_a.csv" has a "hello" too, but the main file "en.csv" is read before it and the first
    // entry stays.
    EXPECT_EQ(handler.GetString("hello"), "Hello");
    // "en_a.csv" sorts before "en_b.csv" although the fixture writes them the other way round: the
    // names decide, not the order of creation.
    EXPECT_EQ(handler.GetString("order"), "from a");
    EXPECT_EQ(handler.GetString("only_en"), "English");
    EXPECT_EQ(handler.GetString("missing"), "");
    EXPECT_TRUE(handler.HasString("order"));
    // The keys are "hello", "only_en" and "order"; repeated entries add none.
    EXPECT_EQ(handler.GetKeys().size(), 3u);
}

// A text the table lacks shows empty; the log names the key once, however often it is asked for.
TEST_F(LocalizationTest, AMissingKeyIsLoggedOnceByName)
{
    LocalizationHandler handler;
    handler.SelectLanguage("Language");
    // Started after the selection, so only lines logged by the lookups are captured.
    testing::LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(handler.GetString("missing"), "");
        EXPECT_EQ(handler.GetString("hello"), "Hello");
        // GetFormat looks its text up the same way, so a missing key is reported here as well,
        // once under its own name.
        handler.GetFormat("missing_format");
    }
    std::vector<std::string> warnings;
    for (const std::string& line : log.Lines())
        if (line.find("no text for the key") != std::string::npos)
            warnings.push_back(line);
    // Three rounds with two missing keys give two lines, in the order of the first request. The
    // pattern "en*.csv" stands for the whole set of files a text could have come from.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Localization: Language/en*.csv: no text for the key 'missing', it shows empty",
                            "Localization: Language/en*.csv: no text for the key 'missing_format', it shows empty"}));
}

TEST_F(LocalizationTest, SkippedZeroByteKeysNeverTakeTheirPrefixKey)
{
    // A skipped line does not count as the first entry of the text before its zero byte.
    const std::string table("\0x\tfirst\nab\0c\tsecond\nab\tthird\n", 30);
    // The length 30 passed above is needed because the text starts with a zero byte: built from
    // the bare literal, the string would be empty. "fr.csv" only gets new content, so its path is
    // already known to the file layer.
    TempEnvironment::WriteFile(env.ContentDir() + "/Language/fr.csv", table);
    localization->SelectLanguage("Language");
    PumpedWorkQueue queue;
    ASSERT_TRUE(localization->LoadLanguage("fr", {}, queue));
    // Cut at its zero byte, the first key would be the empty text and the second "ab". Had either
    // been stored that way, HasString("") would be true or "ab" would read "second".
    EXPECT_FALSE(localization->HasString(""));
    EXPECT_EQ(localization->GetString("ab"), "third");
    EXPECT_EQ(localization->GetKeys().size(), 1u);
}

TEST_F(LocalizationTest, CompletionsArriveThroughQueue)
{
    localization->SelectLanguage("Language");
    PumpedWorkQueue queue;
    std::vector<bool> outcomes;
    auto completion = [&](bool loaded) { outcomes.push_back(loaded); };
    int changed = 0;
    // Connected after the first selection, so the count covers only the LoadLanguage calls.
    EventConnection c = localization->LanguageChanged.Connect([&] { ++changed; });

    // Loading the current language succeeds and still owes its completion, but it does not count
    // as a change: the counter below reaches 1 through "fr" alone.
    EXPECT_TRUE(localization->LoadLanguage("en", completion, queue)); // current again
    EXPECT_FALSE(localization->LoadLanguage("xx", completion, queue));
    // Both results are known by now, yet no completion has run. A caller may rely on not being
    // called back from inside LoadLanguage.
    EXPECT_TRUE(outcomes.empty());
    queue.Pump();
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
    EXPECT_EQ(localization->GetLanguage(), "en");

    // A table of comments only still counts as loaded.
    EXPECT_TRUE(localization->LoadLanguage("fr", completion, queue));
    EXPECT_EQ(localization->GetLanguage(), "fr");
    // The old table is replaced, not merged: "fr" has no entries, so the "Hello" of "en" must not
    // shine through.
    EXPECT_EQ(localization->GetString("hello"), "");
    // The event has fired although the queue has not been pumped again; it does not wait for the
    // completion.
    EXPECT_EQ(changed, 1);
    queue.Pump();
    EXPECT_EQ(outcomes.back(), true);
}

TEST_F(LocalizationTest, FontChangeKeepsOldTextsUntilContinuationRunsOnMainThread)
{
    localization->SelectLanguage("Language");
    ASSERT_EQ(localization->GetLanguage(), "en");
    // The listener only stores the continuation, which leaves the load half done for as long as
    // the test wants.
    LocalizationHandler::Continuation pending;
    EventConnection c =
        localization->FontChangeRequested.Connect([&](const LocalizationHandler::Continuation& k) { pending = k; });
    bool changedOnMain = false;
    EventConnection l = localization->LanguageChanged.Connect([&] { changedOnMain = IsMainThread(); });

    PumpedWorkQueue queue;
    ASSERT_TRUE(localization->LoadLanguage("ja", {}, queue));
    ASSERT_TRUE(pending);
    // The language and its line-breaking rule have already changed while the texts are still the
    // old ones, since the old fonts may lack the new glyphs. Code that reads GetLanguage here must
    // not conclude that the texts match it.
    EXPECT_EQ(localization->GetLanguage(), "ja");
    EXPECT_FALSE(localization->BreakAtSpaces());
    EXPECT_EQ(localization->GetString("hello"), "Hello");

    // The font set finishes on another thread: the swap waits for the main thread.
    std::thread fontThread(pending);
    fontThread.join();
    EXPECT_EQ(localization->GetString("hello"), "Hello");
    // Running the continuation on the font thread only queued the swap; this pump performs it, so
    // the texts never change under a main thread that is reading them.
    MainThreadQueue::Pump();
    EXPECT_EQ(localization->GetString("hello"), "konnichiwa");
    EXPECT_TRUE(changedOnMain);

    // Back to the latin fonts: a request, whose continuation on the main
    // thread swaps at once.
    pending = nullptr;
    // From the "cjk" set back to "latin", so a font request is due again.
    EXPECT_TRUE(localization->LoadLanguage("de", {}, queue));
    ASSERT_TRUE(pending);
    pending();
    EXPECT_EQ(localization->GetString("hello"), "Hallo");
    // Same font set: no request; an undeclared language needs none either.
    pending = nullptr;
    EXPECT_TRUE(localization->LoadLanguage("en", {}, queue));
    EXPECT_FALSE(pending);
    EXPECT_EQ(localization->GetString("hello"), "Hello");
    // "pt" has a table but no definition, so there is no font set to compare with the current one.
    EXPECT_FALSE(localization->NeedsFontReload("pt"));
}

TEST_F(LocalizationTest, LoadOnAnotherThreadSwapsOnlyOnMainThread)
{
    // Selected before the worker starts, so the folder and the "latin" font set are in place when
    // it loads.
    localization->SelectLanguage("Language");
    ASSERT_EQ(localization->GetLanguage(), "en");
    int changed = 0;
    bool changedOnMain = false;
    EventConnection c = localization->LanguageChanged.Connect([&] {
        ++changed;
        changedOnMain = IsMainThread();
    });
    std::vector<bool> outcomes;
    PumpedWorkQueue completions;
    // Same font set, so no font request: the worker finishes the load itself.
    bool loaded = false;
    std::thread worker([&] {
        loaded = localization->LoadLanguage(
            "de", [&](bool ok) { outcomes.push_back(ok); }, completions);
    });
    // The join comes before any check, so "loaded" and the handler are not read while the worker
    // still writes them.
    worker.join();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(localization->GetLanguage(), "de");
    // As with a pending font request, the name is already "de" while the texts wait for the main
    // thread, and the event waits with them.
    EXPECT_EQ(localization->GetString("hello"), "Hello");
    EXPECT_EQ(changed, 0);
    MainThreadQueue::Pump();
    EXPECT_EQ(localization->GetString("hello"), "Hallo");
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(changedOnMain);
    // The completion sits in the queue given to LoadLanguage, which is separate from
    // MainThreadQueue, so pumping that one did not run it.
    completions.Pump();
    EXPECT_EQ(outcomes, (std::vector<bool>{true}));
}

TEST_F(LocalizationTest, SafeFormatNeverThrows)
{
    TempEnvironment::WriteFile(env.ContentDir() + "/Language/en.csv", "one\tGot %1% of %2%\nbad\t%1\n");
    // Restarting the file layer makes it read the content folder anew before the rewritten table
    // is loaded.
    FileHandler::Shutdown();
    FileHandler::Initialize(env.ContentDir());
    localization->SelectLanguage("Language");
    EXPECT_EQ((localization->GetFormat("one") % 3 % "ten").str(), "Got 3 of ten");
    // Too few arguments, too many, and a text that cannot be parsed end in the same marker, where
    // a plain boost::format would throw.
    EXPECT_EQ((localization->GetFormat("one") % 3).str(), "!LINE INVALID!");
    EXPECT_EQ((localization->GetFormat("one") % 1 % 2 % 3).str(), "!LINE INVALID!");
    EXPECT_EQ(localization->GetFormat("bad").str(), "!LINE INVALID!");
    // A missing key gives an empty format. Feeding it an argument is one too many and invalidates
    // it, but unfed it has not failed, as the next check shows.
    EXPECT_EQ((localization->GetFormat("missing") % 1).str(), "!LINE INVALID!");
    EXPECT_FALSE(localization->GetFormat("missing").HasFailed());
}

// UTF-16 little endian with its byte order mark, as some editors save tables.
std::string Utf16(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        // Each ASCII character becomes two bytes, its own value and a zero: "a" is 61 00. Read
        // bytewise, such a table has a zero byte inside its keys.
        out += '\0';
    }
    return out;
}

TEST_F(LocalizationTest, KeysHoldingAZeroByteAreSkippedWithTheirFileAndLine)
{
    // A long key is interned on its own; reading past its cut text would
    // leave that allocation.
    const std::string longKey = std::string(300, 'k') + std::string(1, '\0') + std::string(16, 'x');
    TempEnvironment::WriteFile(env.ContentDir() + "/Language/de_utf16.csv",
                               Utf16("greeting\tGuten Tag\nfarewell\tTschuess\n"));
    TempEnvironment::WriteFile(env.ContentDir() + "/Language/de_zero.csv", "ok\tfine\n" + longKey + "\tlong\nbad" +
                                                                               std::string(1, '\0') +
                                                                               "key\ttext\nlast\tone\n");
    // Two files were added after the file layer started; the scan makes them known before "de" is
    // loaded.
    FileHandler::ScanBundle();
    localization->SelectLanguage("Language");
    ASSERT_EQ(localization->GetLanguage(), "en");
    // Captured from here on, so the expected list below has to be the complete log of the load.
    testing::LogCapture log;
    PumpedWorkQueue queue;
    ASSERT_TRUE(localization->LoadLanguage("de", {}, queue));

    EXPECT_EQ(localization->GetString("hello"), "Hallo");
    EXPECT_EQ(localization->GetString("ok"), "fine");
    EXPECT_EQ(localization->GetString("last"), "one");
    // Asks with the full key, zero byte included; 300 letters before the zero must not be enough
    // to match.
    EXPECT_FALSE(localization->HasString(longKey));
    std::vector<std::string> keys;
    for (const mapped_const_string_ref& key : localization->GetKeys())
        keys.push_back(key.str());
    // The test relies on no order from GetKeys, so it sorts before comparing.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"hello", "last", "ok"}));

    const std::string prefix = "Localization: String table line skipped, its key holds a zero byte: ";
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               prefix + "Language/de_utf16.csv line 1", prefix + "Language/de_utf16.csv line 2",
                               prefix + "Language/de_zero.csv line 2", prefix + "Language/de_zero.csv line 3"}));
}

TEST(SafeFormat, TextsBoostCannotParseSafelyAreInvalid)
{
    struct Case
    {
        const char* text;
        bool fed; // one argument, 7
        const char* expected;
    };
    // Widths and precisions of up to two digits pass here, those of four or more digits are
    // refused. Digits that are plain text are left alone, so "100%% of 123456789" is fine. In
    // "ab%6T.%1%" the tabulation fills up to column 6 with its character: two letters, four dots,
    // then the 7.
    const Case cases[] = {
        {"%1$5d|", true, "    7|"},
        {"[%-3d]", true, "[7  ]"},
        {"%1% of 123456789", true, "7 of 123456789"},
        {"100%% of 123456789", false, "100% of 123456789"},
        {"%%12345", false, "%12345"},
        {"%1%nd place", true, "7nd place"},
        {"%1$1000d", true, "!LINE INVALID!"},
        {"%.1234f", true, "!LINE INVALID!"},
        {"%1%%12345%", true, "!LINE INVALID!"},
        // Past the range of boost's integers.
        {"%#99999999999999999999d", true, "!LINE INVALID!"},
        {"%99999999999999999999%", true, "!LINE INVALID!"},
        // A tabulation takes the next character as its fill, even a '%'.
        {"ab%6T.%1%", true, "ab....7"},
        {"%T%%", false, "!LINE INVALID!"},
        {"%|-3T%|%1%", true, "!LINE INVALID!"},
        // A bracketed directive ends at its closing bar; the next one is checked on its own.
        {"%|5|.", true, "    7."},
        {"%||%777777777777777777777n", false, "!LINE INVALID!"},
        {"%||%99999d", true, "!LINE INVALID!"},
        // An ignored "%n" hands its settings to the next directive.
        {"%0n%0-e", true, "!LINE INVALID!"},
        // Zero padding is dropped under left alignment, but boost refuses it beside two alignments.
        {"[%-05d]", true, "[7    ]"},
        {"[%0_-5d]", true, "!LINE INVALID!"},
        {"[%1$-0_d]", true, "!LINE INVALID!"},
        {"[%|_0-5|]", true, "!LINE INVALID!"},
        {"[%_-10d]", true, "[         7]"},
    };
    for (const Case& c : cases) {
        SafeFormat format(c.text);
        // Rows without a directive for the argument must not be fed, because a surplus argument
        // alone would make them invalid and hide what the row checks.
        if (c.fed)
            format % 7;
        EXPECT_EQ(format.str(), c.expected) << c.text;
    }
}

} // namespace
} // namespace qrn
