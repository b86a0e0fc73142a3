/*
 * Checks how sound bank XML becomes tables of groups and cues, and how a sample is then picked
 * from them with its volume and pitch. Most tests build a bank as text, write it to a temporary
 * content directory, rescan the file layer and load it into one set of tables, which several banks
 * can share. Picking runs on a cue table built from those tables and draws from the global random
 * generator, which the fixture replaces with its own so that each draw can be foreseen or counted.
 * The last test reads the real content of the source tree instead.
 */
#include "Framework/Code/Common/Audio/SoundBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"

namespace qrn {
namespace {

// A generator whose next draw is exactly v.
Random Yielding(uint32_t v)
{
    // The two seeds carry the halves of v in their upper 16 bits, the low half first: 0x12345678
    // becomes 0x56780000 and 0x12340000.
    return Random((v & 0xFFFFu) << 16, (v >> 16) << 16);
}

// The count and the flag are passed as text, not as a number and a bool, so that a test can also
// write values that do not parse cleanly.
std::string Group(const std::string& name, const std::string& max = "2", const std::string& interruptible = "true")
{
    return "<Group><Name>" + name + "</Name><MaxSimultaneousSounds>" + max +
           "</MaxSimultaneousSounds><SoundsAreInterruptible>" + interruptible + "</SoundsAreInterruptible></Group>";
}

std::string Bank(const std::string& groups, const std::string& cues)
{
    return "<SoundBank><Groups>" + groups + "</Groups><AudioCues>" + cues + "</AudioCues></SoundBank>";
}

// Copies the names into plain strings in table order, so one comparison checks the number, the
// order and the spelling.
std::vector<std::string> GroupNames(const SoundBanks& banks)
{
    std::vector<std::string> names;
    for (const AudioGroup& group : banks.groups)
        names.push_back(group.name.c_str());
    return names;
}

std::vector<std::string> CueNames(const SoundBanks& banks)
{
    std::vector<std::string> names;
    for (const AudioCue& cue : banks.cues)
        names.push_back(cue.name.c_str());
    return names;
}

// Installs a seeded generator as the global one for the length of a test. Tests reach the draws
// made inside the picking functions by assigning to random_, since those functions take no
// generator of their own.
class SoundBankTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous_ = GetGlobalRandom();
        SetGlobalRandom(&random_);
    }
    void TearDown() override
    {
        // The old generator goes back before random_ is destroyed with the fixture, or the global
        // pointer would be left dangling.
        SetGlobalRandom(previous_);
        FileHandler::Shutdown();
    }

    // The path is relative to the content directory, the same form that LoadSoundBank takes.
    void Write(const std::string& path, const std::string& text)
    {
        TempEnvironment::WriteFile(env_.ContentDir() + "/" + path, text);
    }
    // The file layer sees the files written so far.
    void Scan() { FileHandler::Initialize(env_.ContentDir()); }
    // One bank as the only file, read into fresh tables.
    bool LoadOnly(const std::string& text)
    {
        // The file has to exist before the scan, because the file layer knows only what was there
        // when it was initialized.
        Write("Audio/sounds.xml", text);
        Scan();
        // Loading adds to the tables, so without this a loop over cases would pile up groups and
        // report the second "g" as a repeat.
        banks_.Clear();
        return LoadSoundBank("Audio/sounds.xml", banks_);
    }

    TempEnvironment env_;
    // Fixed seeds, so the tests that only look at the spread of the draws get the same sequence in
    // each run.
    Random random_{1234u, 5678u};
    Random* previous_ = nullptr;
    SoundBanks banks_;
};

// A cue without child elements is its own single sample. File falls back to the cue's name, Dir is
// put in front with exactly one slash whether or not it ends in one, and an extension is kept as
// written.
TEST_F(SoundBankTest, OneSampleCueTakesItsFileAndRangesFromTheCue)
{
    struct Case
    {
        const char* attributes;
        const char* file;
        float volumeMin, volumeMax, pitchMin, pitchMax;
    };
    // A missing range is 1 to 1, a single number is both ends, and a range written high to low is
    // turned round: "1.2-0.6" gives 0.6 to 1.2.
    const Case cases[] = {
        {R"(Name="beep" Group="g" Dir="ui")", "ui/beep", 1, 1, 1, 1},
        {R"(Name="beep" Group="g")", "beep", 1, 1, 1, 1},
        {R"(Name="beep" Group="g" Dir="ui" File="tone.ogg")", "ui/tone.ogg", 1, 1, 1, 1},
        {R"(Name="beep" Group="g" Dir="ui/" File="tone")", "ui/tone", 1, 1, 1, 1},
        {R"(Name="beep" Group="g" Volume="1.2-0.6")", "beep", 0.6f, 1.2f, 1, 1},
        {R"(Name="beep" Group="g" Volume="0.25" Pitch="0.9-1.1")", "beep", 0.25f, 0.25f, 0.9f, 1.1f},
        {R"(Name="beep" Group="g" Pitch="2-0.5")", "beep", 1, 1, 0.5f, 2},
        {R"(Name="beep" Group="g" Volume=".5e0")", "beep", 0.5f, 0.5f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // "g" is the second group on purpose. Its index 1 shows that the group was looked up and
        // is not a default of 0.
        ASSERT_TRUE(LoadOnly(Bank(Group("other") + Group("g"), std::string("<Cue ") + c.attributes + "/>")));
        ASSERT_EQ(banks_.cues.size(), 1u);
        const AudioCue& cue = banks_.cues[0];
        EXPECT_EQ(cue.groupIndex, 1);
        // 0 is random selection, which a cue gets when it names no method.
        EXPECT_EQ(cue.selection, 0);
        ASSERT_EQ(cue.samples.size(), 1u);
        const AudioSample& sample = cue.samples[0];
        EXPECT_EQ(sample.file, c.file);
        EXPECT_FLOAT_EQ(sample.volumeMin, c.volumeMin);
        EXPECT_FLOAT_EQ(sample.volumeMax, c.volumeMax);
        EXPECT_FLOAT_EQ(sample.pitchMin, c.pitchMin);
        EXPECT_FLOAT_EQ(sample.pitchMax, c.pitchMax);
        // The sample carries the group index as well, so it can be used without going back to its
        // cue.
        EXPECT_EQ(sample.groupIndex, 1);
    }
}

// The names of the child elements do not matter: "Step" and "Other" are both samples. Dir, Group
// and the ranges come from the cue and apply to each child.
TEST_F(SoundBankTest, ChildSamplesMultiplyTheirRangesWithTheCuesEndByEnd)
{
    ASSERT_TRUE(LoadOnly(
        Bank(Group("a") + Group("b"),
             R"(<Cue Name="steps" Group="b" Dir="feet" Volume="0.5-1.0" Pitch="2" SampleSelectionMethod="shuffle">
                                   <Step File="one.ogg" Volume="1.0-0.8" Pitch="0.5-1.5"/>
                                   <Other File="two"/>
                                 </Cue>)")));
    ASSERT_EQ(banks_.cues.size(), 1u);
    const AudioCue& cue = banks_.cues[0];
    // 1 is shuffle selection.
    EXPECT_EQ(cue.selection, 1);
    ASSERT_EQ(cue.samples.size(), 2u);
    // 0.5 x 1.0 and 1.0 x 0.8: 0.5 to 0.8, not 0.4 to 1.0.
    EXPECT_EQ(cue.samples[0].file, "feet/one.ogg");
    // The ends are multiplied in the order they are written and sorted only afterwards. Sorting
    // the child's 1.0-0.8 first would give the wrong result named above.
    EXPECT_FLOAT_EQ(cue.samples[0].volumeMin, 0.5f);
    EXPECT_FLOAT_EQ(cue.samples[0].volumeMax, 0.8f);
    // The cue's single pitch of 2 is both ends of its range, so 0.5-1.5 becomes 1.0 to 3.0.
    EXPECT_FLOAT_EQ(cue.samples[0].pitchMin, 1.0f);
    EXPECT_FLOAT_EQ(cue.samples[0].pitchMax, 3.0f);
    EXPECT_EQ(cue.samples[1].file, "feet/two");
    // The second child gives no ranges of its own and keeps the cue's unchanged.
    EXPECT_FLOAT_EQ(cue.samples[1].volumeMin, 0.5f);
    EXPECT_FLOAT_EQ(cue.samples[1].volumeMax, 1.0f);
    EXPECT_FLOAT_EQ(cue.samples[1].pitchMin, 2.0f);
    EXPECT_FLOAT_EQ(cue.samples[1].pitchMax, 2.0f);
    for (const AudioSample& sample : cue.samples)
        EXPECT_EQ(sample.groupIndex, 1);
}

// These values are read leniently, unlike the numbers on a cue: odd text here gives a value and
// does not stop the bank.
TEST_F(SoundBankTest, GroupValuesAreReadFromTheTextOfTheirChildren)
{
    struct Case
    {
        const char* max;
        const char* interruptible;
        int32_t expectedMax;
        bool expectedInterruptible;
    };
    // For the count, leading spaces and a plus sign are accepted, reading ends at the first
    // character that is no digit, text without a number gives 0, and a number too large stops at
    // INT32_MAX. A negative count is kept as it is. The flag holds for "true", "T" and "1" after
    // any spaces; "yes" is false.
    const Case cases[] = {
        {"2", "true", 2, true},    {"  +3", "  T", 3, true},
        {"-4", "1", -4, true},     {"12 voices", "false", 12, false},
        {"none", "yes", 0, false}, {"99999999999", "0", INT32_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.max) + " / " + c.interruptible);
        ASSERT_TRUE(LoadOnly(Bank(Group("g", c.max, c.interruptible), "")));
        ASSERT_EQ(banks_.groups.size(), 1u);
        EXPECT_EQ(std::string(banks_.groups[0].name.c_str()), "g");
        EXPECT_EQ(banks_.groups[0].maxSimultaneousSounds, c.expectedMax);
        EXPECT_EQ(banks_.groups[0].interruptible, c.expectedInterruptible);
        EXPECT_EQ(banks_.groupIndex.at("g"), 0);
    }
}

// Groups are read before cues. A bad cue therefore leaves both groups and the cue before it, while
// a bad group leaves only the group before it and no cues at all.
TEST_F(SoundBankTest, AnErrorStopsTheBankAndKeepsWhatCameBefore)
{
    struct Case
    {
        const char* what;
        std::string badGroup;
        std::string badCue;
        std::vector<std::string> groups;
        std::vector<std::string> cues;
        const char* reason; // part of the logged line
    };
    const std::vector<std::string> both = {"a", "b"};
    const std::vector<std::string> first = {"first"};
    // Each of these three groups lacks one child, since the name, the count and the flag are all
    // required.
    const std::string noName = "<Group><MaxSimultaneousSounds>1</MaxSimultaneousSounds>"
                               "<SoundsAreInterruptible>1</SoundsAreInterruptible></Group>";
    const std::string noCount = "<Group><Name>c</Name><SoundsAreInterruptible>1</SoundsAreInterruptible></Group>";
    const std::string noFlag = "<Group><Name>c</Name><MaxSimultaneousSounds>1</MaxSimultaneousSounds></Group>";
    // A cue is stored whole or not at all: in "sample without file" the first sample is good, yet
    // the cue is dropped. Text between the samples counts as a sample that has no File.
    const Case cases[] = {
        {"negative pitch", "", R"(<Cue Name="bad" Group="a" Pitch="-1"/>)", both, first, R"(Pitch "-1")"},
        {"three numbers", "", R"(<Cue Name="bad" Group="a" Volume="0.1-0.2-0.3"/>)", both, first, "0.1-0.2-0.3"},
        {"not a number", "", R"(<Cue Name="bad" Group="a" Volume="loud"/>)", both, first, R"("loud")"},
        {"empty range", "", R"(<Cue Name="bad" Group="a" Volume=""/>)", both, first, "Volume"},
        {"capital method", "", R"(<Cue Name="bad" Group="a" SampleSelectionMethod="Random"/>)", both, first,
         R"("Random")"},
        {"unknown group", "", R"(<Cue Name="bad" Group="later"/>)", both, first, R"("later")"},
        {"no name", "", R"(<Cue Group="a"/>)", both, first, "@Name"},
        {"no group", "", R"(<Cue Name="bad"/>)", both, first, "@Group"},
        {"sample without file", "", R"(<Cue Name="bad" Group="a"><S File="x"/><S Volume="1"/></Cue>)", both, first,
         "@File"},
        {"text among samples", "", R"(<Cue Name="bad" Group="a">words</Cue>)", both, first, "@File"},
        {"bad sample pitch", "", R"(<Cue Name="bad" Group="a"><S File="x" Pitch="-1"/></Cue>)", both, first,
         "Cue/S Pitch"},
        {"repeated group", Group("a"), "", {"a"}, {}, R"("a" is defined twice)"},
        {"group without name", noName, "", {"a"}, {}, "Group/Name"},
        {"group without count", noCount, "", {"a"}, {}, "MaxSimultaneousSounds"},
        {"group without flag", noFlag, "", {"a"}, {}, "SoundsAreInterruptible"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::LogCapture log;
        // Good entries stand on both sides of the bad one, so the result shows where reading
        // stopped as well as that it stopped.
        const std::string text =
            Bank(Group("a") + c.badGroup + Group("b"),
                 R"(<Cue Name="first" Group="a"/>)" + c.badCue + R"(<Cue Name="last" Group="b"/>)");
        EXPECT_FALSE(LoadOnly(text));
        EXPECT_EQ(GroupNames(banks_), c.groups);
        EXPECT_EQ(CueNames(banks_), c.cues);
        // The index by name has to grow in step with the list, or a later cue could find a group
        // that is not there.
        EXPECT_EQ(banks_.groupIndex.size(), c.groups.size());
        const std::vector<std::string> lines = log.Lines();
        // One error gives one line, and nothing after it is reported, because reading ends there.
        ASSERT_EQ(lines.size(), 1u);
        // rfind with position 0 can match only at the very start, so this is a test for the
        // prefix.
        EXPECT_EQ(lines[0].rfind("Audio: sound bank Audio/sounds.xml: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    }
}

// Group names are unique across all banks loaded into the same tables, not just within one file.
TEST_F(SoundBankTest, ARepeatedGroupInALaterBankStopsThatBank)
{
    Write("Audio/sounds.xml", Bank(Group("a", "3"), R"(<Cue Name="x" Group="a"/>)"));
    Write("Audio/sounds_more.xml", Bank(Group("c") + Group("a", "7") + Group("d"), R"(<Cue Name="y" Group="c"/>)"));
    Scan();
    EXPECT_TRUE(LoadSoundBank("Audio/sounds.xml", banks_));
    EXPECT_FALSE(LoadSoundBank("Audio/sounds_more.xml", banks_));
    // "c" came before the repeat and stays, while "d" after it is not read. The cue "y" is lost
    // too, although its group "c" exists, because the bank stopped before its cues.
    EXPECT_EQ(GroupNames(banks_), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(banks_.groupIndex.at("a"), 0);
    EXPECT_EQ(banks_.groupIndex.at("c"), 1);
    EXPECT_EQ(banks_.groupIndex.count("d"), 0u);
    // The first definition stands: the 7 of the repeated group does not overwrite the 3.
    EXPECT_EQ(banks_.groups[0].maxSimultaneousSounds, 3);
    EXPECT_EQ(CueNames(banks_), (std::vector<std::string>{"x"}));
}

// A cue can use only groups that are known when it is read, so the order in which banks are loaded
// matters.
TEST_F(SoundBankTest, ACueOfAGroupOnlyALaterBankDefinesStopsItsOwnBank)
{
    Write("Audio/sounds.xml",
          Bank(Group("a"), R"(<Cue Name="x" Group="a"/><Cue Name="y" Group="late"/><Cue Name="z" Group="a"/>)"));
    Write("Audio/sounds_late.xml", Bank(Group("late"), R"(<Cue Name="w" Group="late"/>)"));
    Scan();
    // Reading stops at "y". "z" is lost with it, even though its group "a" is known.
    EXPECT_FALSE(LoadSoundBank("Audio/sounds.xml", banks_));
    // A bank that failed does not block the next one, which adds to the same tables.
    EXPECT_TRUE(LoadSoundBank("Audio/sounds_late.xml", banks_));
    EXPECT_EQ(GroupNames(banks_), (std::vector<std::string>{"a", "late"}));
    EXPECT_EQ(CueNames(banks_), (std::vector<std::string>{"x", "w"}));
    // Group indexes count through the shared table: "late" is the first group of its own bank but
    // the second overall.
    EXPECT_EQ(banks_.cues[1].groupIndex, 1);
}

// The tables already hold a good bank when each bad file is tried, so the checks show that nothing
// in them is lost or changed.
TEST_F(SoundBankTest, AnUnreadableFileAddsNothing)
{
    // A null text marks a file that is not written at all.
    const std::pair<const char*, const char*> cases[] = {
        {"Audio/missing.xml", nullptr},
        {"Audio/broken.xml", "<SoundBank><Groups><Group><Name>z</Name>"},
        {"Audio/empty.xml", ""},
    };
    Write("Audio/sounds.xml", Bank(Group("a"), R"(<Cue Name="x" Group="a"/>)"));
    for (const auto& [path, text] : cases) {
        if (text != nullptr)
            Write(path, text);
    }
    // One scan after all the writes covers the good bank and the bad files alike.
    Scan();
    ASSERT_TRUE(LoadSoundBank("Audio/sounds.xml", banks_));
    for (const auto& [path, text] : cases) {
        SCOPED_TRACE(path);
        testing::LogCapture log;
        EXPECT_FALSE(LoadSoundBank(path, banks_));
        EXPECT_EQ(GroupNames(banks_), (std::vector<std::string>{"a"}));
        EXPECT_EQ(CueNames(banks_), (std::vector<std::string>{"x"}));
        const std::vector<std::string> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        // The line has to name the file, since several banks may be loaded one after another.
        EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
    }
}

TEST_F(SoundBankTest, BanksWithoutGroupsOrCuesAreWhole)
{
    // The name of the root element is not checked, and either section may be absent or have no
    // entries.
    for (const char* text : {"<Bank/>", "<Bank><AudioCues/></Bank>", "<Bank><Groups/><Other/></Bank>"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(LoadOnly(text));
        EXPECT_TRUE(banks_.groups.empty());
        EXPECT_TRUE(banks_.cues.empty());
    }
    // Text beside the groups and cues is no group or cue.
    EXPECT_TRUE(LoadOnly("<Bank><Groups>note" + Group("a") +
                         R"(</Groups><AudioCues>note<C Name="x" Group="a"/>)"
                         "</AudioCues></Bank>"));
    EXPECT_EQ(GroupNames(banks_), (std::vector<std::string>{"a"}));
    EXPECT_EQ(CueNames(banks_), (std::vector<std::string>{"x"}));
    // Only the first "Groups" and "AudioCues" are read.
    EXPECT_TRUE(LoadOnly(
        "<Bank><Groups>" + Group("a") + "</Groups><Groups>" + Group("b") +
        R"(</Groups><AudioCues><C Name="x" Group="a"/></AudioCues><AudioCues><C Name="y" Group="a"/></AudioCues></Bank>)"));
    EXPECT_EQ(GroupNames(banks_), (std::vector<std::string>{"a"}));
    EXPECT_EQ(CueNames(banks_), (std::vector<std::string>{"x"}));
}

// Loading does not mind a repeated cue name; the first one wins only when the table is built.
TEST_F(SoundBankTest, EqualCueNamesAreBothStoredAndTheTableKeepsTheFirst)
{
    ASSERT_TRUE(LoadOnly(Bank(Group("a"), R"(<Cue Name="twice" Group="a" File="first"/><Cue Name="other" Group="a"/>
                                           <Cue Name="twice" Group="a" File="second"/>)")));
    ASSERT_EQ(CueNames(banks_), (std::vector<std::string>{"twice", "other", "twice"}));
    const CueTable table = BuildCueTable(banks_);
    ASSERT_EQ(table.size(), 2u);
    // The table points into the list of cues and holds no copy. The list must stay in place and
    // unchanged for as long as the table is used.
    EXPECT_EQ(table.at("twice").cue, &banks_.cues[0]);
    EXPECT_EQ(table.at("other").cue, &banks_.cues[1]);
    // The picker belongs to the first "twice" alone; the samples of the two cues are not merged.
    EXPECT_EQ(table.at("twice").picker.entries.size(), 1u);
}

TEST_F(SoundBankTest, RandomSelectionTakesTheHighWordOfTheDrawTimesTheSampleCount)
{
    ASSERT_TRUE(LoadOnly(Bank(Group("a"), R"(<Cue Name="r" Group="a"><S File="0"/><S File="1"/><S File="2"/></Cue>)")));
    CueTable table = BuildCueTable(banks_);
    // The index is (v x 3) >> 32, and the pairs sit on either side of each step. 0x55555555 x 3 is
    // 0xFFFFFFFF, so the index is 0, and 0x55555556 x 3 is 0x100000002, so it is 1. Even the
    // largest draw gives 2, so the index stays within the three samples.
    const std::pair<uint32_t, const char*> cases[] = {
        {0u, "0"}, {0x55555555u, "0"}, {0x55555556u, "1"}, {0xAAAAAAAAu, "1"}, {0xAAAAAAABu, "2"}, {0xFFFFFFFFu, "2"},
    };
    for (const auto& [v, file] : cases) {
        SCOPED_TRACE(v);
        random_ = Yielding(v);
        // A copy moved on by one draw is the state the real generator must be in after the pick.
        Random after = random_;
        after.NextUInt();
        const AudioSample* sample = PickCueSample("r", table);
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->file, file);
        EXPECT_TRUE(random_ == after) << "one draw per pick";
    }
}

// A failed pick must leave the generator alone, or a misspelled cue would shift the numbers that
// other code draws afterwards.
TEST_F(SoundBankTest, UnknownCuesAndEmptyTablesPickNothingAndDrawNothing)
{
    ASSERT_TRUE(LoadOnly(Bank(Group("a"), R"(<Cue Name="known" Group="a"/>)")));
    CueTable table = BuildCueTable(banks_);
    CueTable empty;
    const Random before = random_;
    EXPECT_EQ(PickCueSample("unknown", table), nullptr);
    // The whole name has to match; the beginning of a known name is not enough.
    EXPECT_EQ(PickCueSample("know", table), nullptr);
    EXPECT_EQ(PickCueSample("known", empty), nullptr);
    EXPECT_TRUE(random_ == before);
    EXPECT_EQ(PickCueSample("known", table)->file, "known");
}

TEST_F(SoundBankTest, DrawsWithoutAGlobalGeneratorStillPickFromTheCue)
{
    ASSERT_TRUE(
        LoadOnly(Bank(Group("a"), R"(<Cue Name="r" Group="a" Volume="0.5-0.8"><S File="x"/><S File="y"/></Cue>)")));
    CueTable table = BuildCueTable(banks_);
    // From here on neither the pick nor the volume has a global generator to draw from. The values
    // may then be any, but they must stay within the cue.
    SetGlobalRandom(nullptr);
    for (int i = 0; i < 20; ++i) {
        const AudioSample* sample = PickCueSample("r", table);
        ASSERT_NE(sample, nullptr);
        EXPECT_TRUE(sample->file == "x" || sample->file == "y") << sample->file;
        // The samples give no volume of their own, so the cue's 0.5 to 0.8 is their range.
        const float volume = sample->RandomVolume();
        EXPECT_GE(volume, 0.5f);
        EXPECT_LE(volume, 0.8f);
    }
}

TEST_F(SoundBankTest, ShuffleDrawsFollowTheWeightWalkAndKeepTheOrderAcrossCycles)
{
    // Entries start 0, 1, 2; each draw picks the first undrawn entry whose running weight reaches
    // remaining x u and swaps it to the front of the undrawn ones.
    ShufflePicker picker(3);
    // With three entries of weight 1 the order goes 0 1 2, then 1 0 2 after the first draw and 1 2
    // 0 after the second. The second cycle starts from that order and not from 0 1 2, which is why
    // a draw of 0 gives entry 1 there.
    const std::pair<uint32_t, int32_t> draws[] = {
        {0x80000000u, 1}, // target 1.5 of 3: the second entry
        {0xFFFFFFFFu, 2}, // just below 2 of the 2 left (0, 2): the last
        {0u, 0},          // the only one left
        {0u, 1},          // new cycle over the order left behind: 1, 2, 0
        {0x80000000u, 2}, // target 1.0 of 2: reached exactly by the first undrawn (2)
        {0x12345678u, 0},
    };
    // The generator is new for each draw but the picker is the same one throughout, so the order
    // and the remaining weight carry over.
    for (const auto& [v, expected] : draws) {
        SCOPED_TRACE(v);
        Random random = Yielding(v);
        EXPECT_EQ(picker.Next(random), expected);
    }
    // After the sixth draw the second cycle is used up but not yet reset. The position and the
    // weight start over with the next draw, not with the last one of a cycle.
    EXPECT_EQ(picker.position, 3u);
    EXPECT_FLOAT_EQ(picker.totalWeight, 3.0f);
    EXPECT_FLOAT_EQ(picker.remainingWeight, 0.0f);
}

TEST_F(SoundBankTest, AShuffleCuePlaysEachSampleOncePerCycle)
{
    ASSERT_TRUE(LoadOnly(Bank(Group("a"), R"(<Cue Name="steps" Group="a" SampleSelectionMethod="shuffle" Dir="s">
                                               <S File="a"/><S File="b"/><S File="c"/></Cue>)")));
    // The table is built once, because it holds the state of the shuffle. Building it anew for
    // each play would begin a new cycle every time and allow repeats.
    CueTable table = BuildCueTable(banks_);
    std::set<std::string> orders;
    for (int cycle = 0; cycle < 60; ++cycle) {
        std::string order;
        std::set<std::string> files;
        for (int play = 0; play < 3; ++play) {
            const AudioSample* sample = PickCueSample("steps", table);
            ASSERT_NE(sample, nullptr);
            files.insert(sample->file);
            // The last letter of the file is enough to tell the samples apart, so an order reads
            // like "bca".
            order += sample->file.back();
        }
        // Three plays giving three different files means that none was repeated within the cycle.
        EXPECT_EQ(files, (std::set<std::string>{"s/a", "s/b", "s/c"})) << "cycle " << cycle << ": " << order;
        orders.insert(order);
    }
    // Drawn at random, not in a fixed order.
    EXPECT_GE(orders.size(), 4u);
}

// The value is min + (max - min) x u, with u the draw divided by 2^32.
TEST_F(SoundBankTest, VolumeAndPitchAreDrawnFromTheirRangesEvenWhenTheyAreOnePoint)
{
    AudioSample sample;
    sample.volumeMin = 0.5f;
    sample.volumeMax = 0.8f;
    sample.pitchMin = 1.25f;
    sample.pitchMax = 1.25f;
    // 0x80000000 is u = 0.5, giving 0.5 + 0.3 x 0.5 = 0.65, and 0xC0000000 is u = 0.75, giving
    // 0.725.
    const std::pair<uint32_t, float> volumes[] = {{0u, 0.5f}, {0x80000000u, 0.65f}, {0xC0000000u, 0.725f}};
    for (const auto& [v, expected] : volumes) {
        random_ = Yielding(v);
        EXPECT_FLOAT_EQ(sample.RandomVolume(), expected) << v;
    }
    random_ = Yielding(0x80000000u);
    Random after = random_;
    // Drawing even for a single point keeps the number of draws the same whatever ranges a bank
    // holds, so editing a range does not shift the draws that follow.
    after.NextUInt();
    EXPECT_FLOAT_EQ(sample.RandomPitch(), 1.25f);
    EXPECT_TRUE(random_ == after) << "a one-point range still draws";
}

// The tables below mirror the two bank files entry by entry and in order. A group or cue added,
// removed or moved there has to be changed here as well.
TEST_F(SoundBankTest, TheSampleBanksLoadWithTheirGroupsAndCues)
{
    // Points the file layer at the content of the source tree in place of the temporary directory.
    FileHandler::Initialize(std::string(QRN_SOURCE_DIR) + "/Content");
    EXPECT_TRUE(LoadSoundBank("Audio/sounds.xml", banks_));
    EXPECT_TRUE(LoadSoundBank("Audio/sounds_ui.xml", banks_));

    struct GroupCase
    {
        const char* name;
        int32_t max;
        bool interruptible;
    };
    // In the order in which the groups are stored, since they are compared by position.
    const GroupCase groups[] = {{"ui", 2, true}, {"alarm", 1, false}, {"ambient", 2, true}, {"world", 8, true}};
    ASSERT_EQ(banks_.groups.size(), std::size(groups));
    for (size_t i = 0; i < std::size(groups); ++i) {
        EXPECT_EQ(std::string(banks_.groups[i].name.c_str()), groups[i].name);
        EXPECT_EQ(banks_.groups[i].maxSimultaneousSounds, groups[i].max);
        EXPECT_EQ(banks_.groups[i].interruptible, groups[i].interruptible);
    }

    struct CueCase
    {
        const char* name;
        const char* group;
        int32_t selection;
        std::vector<std::string> files;
    };
    // Files are the directory and name as the bank gives them, with an extension only where the
    // bank writes one. "footstep" is the one cue here with shuffle selection and several samples.
    const CueCase cues[] = {
        {"menu_ok", "ui", 0, {"ui/menu_ok"}},
        {"menu_cancel", "ui", 0, {"ui/menu_cancel"}},
        {"alarm_tick", "alarm", 0, {"alarm/alarm_tick"}},
        {"ambient_hum", "ambient", 0, {"ambient/hum"}},
        {"time_slow", "world", 0, {"world/time_slow"}},
        {"ability_cooldown_complete", "ui", 0, {"ui/ability_cooldown_complete"}},
        {"footstep", "world", 1, {"shuffle/step_a.ogg", "shuffle/step_b.ogg", "shuffle/step_c.ogg"}},
        {"show_disable_shoot_icon", "ui", 0, {"ui/show_disable_shoot_icon"}},
        {"select_attack", "ui", 0, {"ui/select_attack"}},
        {"select_guard", "ui", 0, {"ui/select_guard"}},
        {"select_grenade", "ui", 0, {"ui/select_grenade"}},
        {"sfx_banner_victory", "ui", 0, {"ui/banner_victory"}},
        {"sfx_banner_alarm", "ui", 0, {"ui/banner_alarm"}},
        {"talk_ruby", "ui", 0, {"talk/talk_ruby"}},
        {"talk_piper", "ui", 0, {"talk/talk_piper"}},
        {"unlock_ability", "ui", 0, {"ui/unlock_ability"}},
        {"open_loot", "ui", 0, {"ui/open_loot"}},
        {"open_bag", "ui", 0, {"ui/open_bag"}},
        {"open_rare_loot", "ui", 0, {"ui/open_rare_loot"}},
        {"mission_summary_show", "ui", 0, {"ui/mission_summary_show"}},
        {"gain_level", "ui", 0, {"ui/gain_level"}},
        {"gain_experience", "ui", 0, {"ui/gain_experience"}},
        {"menu_select", "ui", 0, {"ui/menu_select"}},
        {"sell_item", "ui", 0, {"ui/sell_item"}},
        {"info_open", "ui", 0, {"ui/info_open"}},
        {"info_next", "ui", 0, {"ui/info_next"}},
        {"info_close", "ui", 0, {"ui/info_close"}},
    };
    ASSERT_EQ(banks_.cues.size(), std::size(cues));
    for (size_t i = 0; i < std::size(cues); ++i) {
        const AudioCue& cue = banks_.cues[i];
        SCOPED_TRACE(cues[i].name);
        EXPECT_EQ(std::string(cue.name.c_str()), cues[i].name);
        // The expected index is looked up by group name, so this check does not depend on the
        // position of the groups.
        EXPECT_EQ(cue.groupIndex, banks_.groupIndex.at(cues[i].group));
        EXPECT_EQ(cue.selection, cues[i].selection);
        std::vector<std::string> files;
        for (const AudioSample& sample : cue.samples)
            files.push_back(sample.file);
        EXPECT_EQ(files, cues[i].files);
    }
    // The table keeps one entry for each name, so equal sizes mean that no cue name is used twice
    // across the two banks.
    EXPECT_EQ(BuildCueTable(banks_).size(), std::size(cues));
}

} // namespace
} // namespace qrn
