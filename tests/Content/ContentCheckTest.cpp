// The content check over the assembled bundle: every name the bundle and the program use resolves,
// and a misspelt one is named with its file, its element and its kind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Tools/ContentCheck/Lib/ContentCheck.h"

namespace qrn {
namespace {

namespace fs = std::filesystem;

// Runs the content check over the built bundle and over scratch copies with deliberate
// misspellings, and compares the reports as text. This function turns a report into sorted lines,
// and that order is relied on both by the set differences and by the direct comparisons. Tests
// that need a fault copy the bundle into the scratch folder, edit the copy with Misspell and check
// it there, so the built bundle is only read. The last test runs the command line tool as a
// process of its own.
std::vector<std::string> Lines(const std::vector<contentcheck::UnresolvedName>& names)
{
    std::vector<std::string> lines;
    for (const contentcheck::UnresolvedName& name : names)
        lines.push_back(contentcheck::Describe(name));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Gives each test an empty place for its bundle copy, the save folder and the tool's output, and
// removes it all afterwards.
class ContentCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scratch_ = fs::temp_directory_path() / ("qrn_content_check_" + std::to_string(::getpid()));
        fs::create_directories(scratch_);
        // The save folder lies inside the scratch folder, so TearDown removes it too. The tool
        // started by the last test inherits the variable.
        setenv("XDG_DATA_HOME", (scratch_ / "save").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(scratch_); }

    static fs::path Bundle() { return fs::path(QRN_BINARY_DIR) / "Bundle"; }

    // Replaces the one `from` of a file of the copy with `to`.
    static void Misspell(const fs::path& file, const std::string& from, const std::string& to)
    {
        std::string text;
        {
            // The inner scope closes the reader before the same file is opened for writing. Binary
            // mode matters because one of the edited files is a sprite set and not text.
            std::ifstream in(file, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        const std::size_t at = text.find(from);
        // A fatal failure in a helper ends only the helper: the file stays unedited and the
        // calling test carries on.
        ASSERT_NE(at, std::string::npos) << file << " lacks " << from;
        // The name must occur once. With two matches only the first would be changed, and the
        // expected report would no longer follow from the call. Searching from at + 1 finds
        // overlapping matches as well.
        ASSERT_EQ(text.find(from, at + 1), std::string::npos) << file << " has " << from << " twice";
        text.replace(at, from.size(), to);
        // Opening the file this way empties it first, and the temporary stream is closed at the
        // end of the statement, so the check that follows reads the complete new text.
        std::ofstream(file, std::ios::binary) << text;
    }

    fs::path scratch_;
};

TEST_F(ContentCheck, EveryNameOfTheSampleBundleResolves)
{
    const std::vector<std::string> unresolved = Lines(contentcheck::CheckBundle(Bundle().string()));
    // One failure for each line, so a run shows every unresolved name and not just the first.
    for (const std::string& line : unresolved)
        ADD_FAILURE() << line;
}

// One cue, one text key and one texture misspelt in a copy: the check names each with its file,
// and nothing else changes.
TEST_F(ContentCheck, AMisspeltCueTextKeyAndTextureAreNamedWithTheirFiles)
{
    const fs::path copy = scratch_ / "Bundle";
    fs::copy(Bundle(), copy, fs::copy_options::recursive);
    Misspell(copy / "Definitions/actions.xml", "<SelectSound>select_attack</SelectSound>",
             "<SelectSound>select_atack</SelectSound>");
    Misspell(copy / "Definitions/languages.xml", "<LocalizedNameId>language_name_de</LocalizedNameId>",
             "<LocalizedNameId>language_nme_de</LocalizedNameId>");
    Misspell(copy / "Definitions/trails.xml", "<Texture>Textures/IngameMisc/trail_glow</Texture>",
             "<Texture>Textures/IngameMisc/trail_glwo</Texture>");

    // The untouched bundle serves as the baseline: only lines that differ between the two reports
    // can come from the three edits.
    const std::vector<std::string> before = Lines(contentcheck::CheckBundle(Bundle().string()));
    const std::vector<std::string> after = Lines(contentcheck::CheckBundle(copy.string()));
    std::vector<std::string> added;
    // set_difference needs both ranges sorted, which Lines guarantees. It keeps the lines that are
    // in the copy's report alone.
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    // Three edits give five lines, because a text key is looked up in each language: one for the
    // cue, three for the key in 'de', 'en' and 'pl', and one for the texture. They are written in
    // sorted order, as the difference comes out sorted.
    std::vector<std::string> expected{
        "Definitions/actions.xml: Action 'attack': SelectSound (sound cue of Audio/sounds*.xml) 'select_atack' is not "
        "found",
        "Definitions/languages.xml: Language 'de': LocalizedNameId (string key of language 'de') 'language_nme_de' is "
        "not found",
        "Definitions/languages.xml: Language 'de': LocalizedNameId (string key of language 'en') 'language_nme_de' is "
        "not found",
        "Definitions/languages.xml: Language 'de': LocalizedNameId (string key of language 'pl') 'language_nme_de' is "
        "not found",
        "Definitions/trails.xml: Trail 'bullet_glow': Texture (texture: picture file or atlas entry) "
        "'Textures/IngameMisc/trail_glwo' is not found"};
    EXPECT_EQ(added, expected);
    // The copy lost nothing else: what the bundle lacks, the copy lacks too.
    std::vector<std::string> gone;
    // The same comparison the other way round, for lines that are in the first report but not in
    // the second.
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
    EXPECT_EQ(gone, std::vector<std::string>{});
}

// Inside the binary files: a layout label's text key and font, a character's picture, and the
// pictures and the body character a backdrop names.
TEST_F(ContentCheck, ALayoutsLabelACharactersPictureAndABackdropsNamesAreFollowed)
{
    const fs::path copy = scratch_ / "Bundle";
    fs::copy(Bundle(), copy, fs::copy_options::recursive);
    // The same length keeps the sprite set's records where they were.
    Misspell(copy / "Menus/game_menus/spriteset.dat",
             "label_title__font$header_medium__textalign$w__text$loadout_title",
             "label_title__font$header_mediux__textalign$w__text$loadout_titlx");
    // Removes the picture but leaves the character file, so the report must name Plank.irc as the
    // place where the picture is missed.
    fs::remove(copy / "Characters/Debris/plank.png");
    // The quotes are part of the search, so only the complete attribute value matches and a longer
    // name with the same beginning does not count as a second match.
    Misspell(copy / "Definitions/backdrops.xml", "\"Backdrop/ember_stars\"", "\"Backdrop/ember_stras\"");
    Misspell(copy / "Definitions/backdrop_bodies.xml", "\"Characters/Backdrop/moon_small\"",
             "\"Characters/Backdrop/moon_smal\"");

    // This report is compared whole, with no baseline taken away, so the test also depends on the
    // unedited bundle having no unresolved name.
    const std::vector<std::string> after = Lines(contentcheck::CheckBundle(copy.string()));
    // Both misspellings sit in one layout element, whose name therefore starts four lines: one for
    // the font and one for the text in each of three languages.
    const std::string element = "Menus/game_menus/spriteset.dat: layout element "
                                "'label_title__font$header_mediux__textalign$w__text$loadout_titlx': ";
    std::vector<std::string> expected{
        "Characters/Debris/Plank.irc: the character: picture beside the character file "
        "'Characters/Debris/plank.png' is not found",
        "Definitions/backdrop_bodies.xml: Body 'moon_small': RigidCharacter (character file) "
        "'Characters/Backdrop/moon_smal' is not found",
        "Definitions/backdrops.xml: Backdrop 'ember_field': AssetName (texture: picture file or atlas entry) "
        "'Backdrop/ember_stras' is not found",
        element + "font (font of Definitions/fontsets.xml) 'header_mediux' is not found",
        element + "text (string key of language 'de') 'loadout_titlx' is not found",
        element + "text (string key of language 'en') 'loadout_titlx' is not found",
        element + "text (string key of language 'pl') 'loadout_titlx' is not found"};
    // Puts the lines in the order Lines produces, so they can be listed above in any order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
}

// The tool a content author runs: it prints the same lines and fails on any.
TEST_F(ContentCheck, TheToolPrintsEachUnresolvedNameAndFails)
{
    const fs::path copy = scratch_ / "Bundle";
    fs::copy(Bundle(), copy, fs::copy_options::recursive);
    Misspell(copy / "Definitions/actions.xml", "<SelectSound>select_attack</SelectSound>",
             "<SelectSound>select_atack</SelectSound>");
    // Lies beside the copy and not in it, so the output file is no part of the bundle being
    // checked.
    const fs::path out = scratch_ / "out.txt";
    const std::string tool = std::string(QRN_BINARY_DIR) + "/tools/contentcheck";
    // Standard output goes to the file first and standard error then follows it, so the file
    // receives both.
    const int status = std::system((tool + " " + copy.string() + " > " + out.string() + " 2>&1").c_str());
    // std::system returns a wait status, not the exit code. The code can be read only if the
    // process ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(out);
    const std::string printed(std::istreambuf_iterator<char>(in), {});
    // Searches the output instead of comparing all of it, so the tool may print other lines too.
    // The line break at the end of the pattern makes sure that nothing follows on the same line.
    EXPECT_NE(printed.find("Definitions/actions.xml: Action 'attack': SelectSound (sound cue of Audio/sounds*.xml) "
                           "'select_atack' is not found\n"),
              std::string::npos)
        << printed;
}

} // namespace
} // namespace qrn
