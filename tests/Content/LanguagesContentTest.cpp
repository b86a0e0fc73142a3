// The bundle's languages: English, German on the same fonts and Polish on the extended set, with
// tables that cover the front end and fonts that hold every letter of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <utf8.h>

#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/FontSetDefinition.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LanguageDefinition.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "tests/Content/BundleContent.h"

namespace qrn {
namespace languages_content_test {

using LanguagesContent = test::BundleContent;

// The table files of a language as the localization handler reads them, and its credits.
std::vector<std::string> LanguageFiles(const std::string& language)
{
    std::vector<std::string> files{"Language/" + language + ".csv"};
    FileHandler::ListFiles(FileHandler::ContentRoot, files, "Language", (language + "_*.csv").c_str(), 1);
    files.push_back("Language/credits." + language);
    return files;
}

std::set<std::string> FileKeys(const std::string& file)
{
    std::set<std::string> keys;
    std::vector<std::string> lines;
    EXPECT_GT(FileHandler::ReadLines(file, lines, FileHandler::ContentRoot, false), 0u) << file;
    std::string key;
    std::string text;
    for (const std::string& line : lines)
        if (LocalizationHandler::ParseLine(line, key, text))
            keys.insert(key);
    return keys;
}

std::set<std::string> TableKeys(const std::string& language)
{
    std::set<std::string> keys;
    for (const std::string& file : LanguageFiles(language))
        keys.merge(FileKeys(file));
    return keys;
}

std::vector<uint32_t> FontCodes(const std::string& file)
{
    const std::string path = FontFilePath(FontFileKey(file));
    SharedBytes bytes;
    const size_t size = FileHandler::ReadFile(path, bytes, FileHandler::ContentRoot, false);
    EXPECT_GT(size, 0u) << path;
    if (size == 0)
        return {};
    FontFileData data;
    ReadFontData(bytes.get(), size, data, path);
    SharedBytes pixels;
    PngImageInfo info;
    EXPECT_TRUE(DecodePngImage(std::filesystem::path(path).parent_path().string() + "/" + data.pageName, pixels, info))
        << data.pageName;
    std::vector<uint32_t> codes;
    for (const Glyph& glyph : data.glyphs)
        codes.push_back(glyph.code);
    return codes;
}

const FontSetDefinition& SetOf(const LanguageDefinition& language)
{
    const FontSetDefinition* own = FontSetDefinition::Find(language.FontSetOverride.c_str());
    return own != nullptr ? *own : FontSetDefinition::Table().Get("default");
}

TEST_F(LanguagesContent, EnglishGermanAndPolishAreDeclaredAndOnlyPolishChangesTheFonts)
{
    std::vector<std::string> files;
    for (std::size_t i = 0; i < LanguageDefinition::Table().size(); ++i)
        files.push_back(LanguageDefinition::Table().At(i).File);
    EXPECT_EQ(files, (std::vector<std::string>{"en", "de", "pl"}));
    const LanguageDefinition& en = LanguageDefinition::Get("en");
    const LanguageDefinition& de = LanguageDefinition::Get("de");
    const LanguageDefinition& pl = LanguageDefinition::Get("pl");
    EXPECT_EQ(de.FontSetOverride, en.FontSetOverride);
    EXPECT_NE(pl.FontSetOverride, en.FontSetOverride);
    ASSERT_NE(FontSetDefinition::Find(pl.FontSetOverride.c_str()), nullptr);
    for (const LanguageDefinition* language : {&en, &de, &pl}) {
        SCOPED_TRACE(language->File);
        EXPECT_TRUE(FileHandler::FileExists(FileHandler::ContentRoot, language->FlagImage));
        EXPECT_TRUE(FileHandler::FileExists(FileHandler::ContentRoot, "Language/credits." + language->File));
        // Every language names all of them in its own rows.
        const std::set<std::string> keys = TableKeys(language->File);
        for (const LanguageDefinition* named : {&en, &de, &pl}) {
            EXPECT_TRUE(keys.count(named->LocalizedNameId.c_str())) << named->LocalizedNameId.c_str();
            EXPECT_TRUE(keys.count(named->LocalizedDescriptionId.c_str())) << named->LocalizedDescriptionId.c_str();
        }
    }
}

// A start in Polish finds every font the menus ask for.
TEST_F(LanguagesContent, TheExtendedSetNamesEveryDefaultFontOverLatinExtendedA)
{
    const FontSetDefinition& defaults = FontSetDefinition::Table().Get("default");
    const FontSetDefinition& extended = SetOf(LanguageDefinition::Get("pl"));
    ASSERT_NE(&extended, &defaults);
    std::vector<std::string> defaultNames;
    for (const FontSetDefinition::FontMatch& match : defaults.fontMatches)
        defaultNames.emplace_back(match.name.c_str());
    std::vector<std::string> names;
    std::vector<uint32_t> expected;
    for (uint32_t code = 32; code <= 126; ++code)
        expected.push_back(code);
    for (uint32_t code = 160; code <= 383; ++code)
        expected.push_back(code);
    for (const FontSetDefinition::FontMatch& match : extended.fontMatches) {
        SCOPED_TRACE(match.file.c_str());
        names.emplace_back(match.name.c_str());
        EXPECT_EQ(FontCodes(match.file.c_str()), expected);
    }
    EXPECT_EQ(names, defaultNames);
}

// A letter the font lacks would draw as its default glyph.
TEST_F(LanguagesContent, EveryLetterOfALanguagesTextsIsInEveryFontOfItsSet)
{
    for (std::size_t i = 0; i < LanguageDefinition::Table().size(); ++i) {
        const LanguageDefinition* language = &LanguageDefinition::Table().At(i);
        SCOPED_TRACE(language->File);
        std::set<uint32_t> used;
        for (const std::string& file : LanguageFiles(language->File)) {
            std::vector<std::string> lines;
            ASSERT_GT(FileHandler::ReadLines(file, lines, FileHandler::ContentRoot, false), 0u) << file;
            for (const std::string& line : lines) {
                ASSERT_TRUE(utf8::is_valid(line.begin(), line.end())) << file << ": " << line;
                for (auto it = line.begin(); it != line.end();)
                    used.insert(utf8::next(it, line.end()));
            }
        }
        used.erase('\t');
        for (const FontSetDefinition::FontMatch& match : SetOf(*language).fontMatches) {
            const std::vector<uint32_t> codes = FontCodes(match.file.c_str());
            const std::set<uint32_t> available(codes.begin(), codes.end());
            for (uint32_t code : used)
                EXPECT_TRUE(available.count(code)) << match.name.c_str() << " lacks U+" << std::hex << code;
        }
    }
}

// German and Polish carry every key of every English table, each in its file of the same name, so
// a table added in English alone is caught here.
TEST_F(LanguagesContent, GermanAndPolishTranslateEveryKeyOfTheEnglishTables)
{
    const std::vector<std::string> tables = LanguageFiles("en");
    ASSERT_GT(tables.size(), 10u);
    for (const std::string& englishFile : tables) {
        if (!englishFile.ends_with(".csv"))
            continue;
        const std::string table = englishFile.substr(std::string("Language/en").size());
        const std::set<std::string> english = FileKeys(englishFile);
        for (const char* language : {"de", "pl"}) {
            const std::string file = "Language/" + std::string(language) + table;
            SCOPED_TRACE(file);
            const std::set<std::string> keys = FileKeys(file);
            for (const std::string& key : english)
                EXPECT_TRUE(keys.count(key)) << key;
        }
    }
    // The options menu's categories and what the change of language shows.
    for (const char* language : {"de", "pl"}) {
        SCOPED_TRACE(language);
        const std::set<std::string> keys = TableKeys(language);
        for (const char* key :
             {"menu_options_pleasewait", "menu_options_changing_language", "menu_options", "menu_options_category_game",
              "menu_options_category_video", "menu_options_category_sound", "menu_options_category_language",
              "menu_options_category_input", "notification_settings_saved", "popup_press_input_title_keyboard"})
            EXPECT_TRUE(keys.count(key)) << key;
    }
}

// The names the space map and the mission summary show of a territory and a space location have a
// text in English (and so, by the test above, in German and Polish): the summary's "Reputation in"
// line names the territory.
TEST_F(LanguagesContent, EveryTerritoryAndSpaceLocationNameHasAText)
{
    const std::set<std::string> english = TableKeys("en");
    size_t names = 0;
    for (const char* file : {"Definitions/territories.xml", "Definitions/space_locations.xml"}) {
        SCOPED_TRACE(file);
        std::vector<std::string> lines;
        ASSERT_GT(FileHandler::ReadLines(file, lines, FileHandler::ContentRoot, false), 0u);
        static const std::regex key(R"(<(?:Locked)?Localized(?:Name|Desc)Id>([^<]+)</)");
        for (const std::string& line : lines) {
            std::smatch m;
            if (!std::regex_search(line, m, key))
                continue;
            ++names;
            EXPECT_TRUE(english.count(m[1])) << m[1];
        }
    }
    EXPECT_GT(names, 0u);
}

// Every key the code looks up by a literal name has an English text (and so, by the test above, a
// German and a Polish one): a key named only in code is otherwise first seen empty in a battle.
// A name built from a prefix ("banner_threat_level_" + n) is not a literal key and is not read here.
TEST_F(LanguagesContent, EveryKeyTheCodeLooksUpByNameHasAnEnglishText)
{
    const std::set<std::string> english = TableKeys("en");
    static const std::regex call(
        R"re(\b(?:Localize|FormatLocalized|SupportRefusalText|SetTextKey)\(\s*"([a-z0-9_]+)"\s*[,)])re");
    size_t keys = 0;
    for (const char* folder : {"Framework", "Game", "Program"}) {
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::filesystem::path(QRN_SOURCE_DIR) / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                if (line.find("(\"") == std::string::npos)
                    continue;
                for (std::sregex_iterator m(line.begin(), line.end(), call), end; m != end; ++m) {
                    ++keys;
                    EXPECT_TRUE(english.count((*m)[1].str()))
                        << (*m)[1] << " (" << entry.path().lexically_relative(QRN_SOURCE_DIR).string() << ":" << number
                        << ")";
                }
            }
        }
    }
    EXPECT_GT(keys, 50u);
}

// The bundle's tables load, and a change between English and German keeps the fonts.
TEST_F(LanguagesContent, TheTablesLoadAndOnlyAChangeToPolishNeedsOtherFonts)
{
    RecordMainThread();
    SettingsHandler settings;
    LocalizationHandler localization;
    PumpedWorkQueue queue;
    settings.Declare("Language.Fallback", "", Variant("en"), SettingPersistence::Temporary,
                     SettingVisibility::Internal);
    localization.SelectLanguage("Language");
    // The font set is not here to answer a font change: the test finishes it itself.
    const EventConnection fonts = localization.FontChangeRequested.Connect(
        [](const LocalizationHandler::Continuation& continuation) { continuation(); });
    struct Case
    {
        const char* language;
        const char* start;
        const char* options;
        bool fontReload;
    };
    const Case cases[] = {
        {"en", "Start", "Options", false}, {"de", "Start", "Optionen", false}, {"pl", "Start", "Opcje", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(localization.LoadLanguage("en", {}, queue));
        EXPECT_EQ(localization.NeedsFontReload(c.language), c.fontReload);
        ASSERT_TRUE(localization.LoadLanguage(c.language, {}, queue));
        EXPECT_EQ(localization.GetLanguage(), c.language);
        EXPECT_EQ(localization.GetString("menu_start"), c.start);
        EXPECT_EQ(localization.GetString("menu_options"), c.options);
    }
    EXPECT_EQ(localization.GetString("menu_options_pleasewait"), "Proszę czekać");
}

} // namespace languages_content_test
} // namespace qrn
