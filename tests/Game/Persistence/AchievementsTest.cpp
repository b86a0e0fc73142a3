// Achievement counters: definitions from the scrambled file, update rules,
// resets, the counters in a save and the progress file.
#include <optional>

#include "Fixture.h"
#include "Framework/Code/Common/Core/Crc32.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/GameSessionState.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/Persistence/SaveGame.h"
#include "tests/Framework/Engine/LogCapture.h"

namespace qrn {
namespace {

using test::CorruptText;

// Seven counters that between them cover the parsing cases: "plain" leaves out its span and
// operation, and "odd" spells both with a capital letter, which the parser does not recognise. The
// achievement names a counter without a target, one with a target of 3, and "nothing", which has
// no definition.
const char kDefinitions[] = R"(<AchievementDefinitions>
  <Counter><Name>kills</Name><TrackSpan>global</TrackSpan></Counter>
  <Counter><Name>plain</Name></Counter>
  <Counter><Name>best</Name><TrackSpan>profile</TrackSpan><Op>max</Op></Counter>
  <Counter><Name>capped</Name><TrackSpan>encounter</TrackSpan><MaxValue>10</MaxValue></Counter>
  <Counter><Name>hero</Name><TrackSpan>character</TrackSpan></Counter>
  <Counter><Name>hits</Name><TrackSpan>attack</TrackSpan></Counter>
  <Counter><Name>odd</Name><TrackSpan>Attack</TrackSpan><Op>Max</Op></Counter>
  <Achievement>
    <Name>veteran</Name><PsId>7</PsId>
    <Counters><Counter>kills</Counter><Counter Target="3">best</Counter><Counter>nothing</Counter></Counters>
    <Hidden>1</Hidden>
  </Achievement>
</AchievementDefinitions>)";

// Loads the definitions above and records each raised counter change as a name and value. The
// tables and the counters are shared by the whole process, so TearDown has to empty them for the
// next test.
class AchievementsTest : public test::SaveFolderTest
{
protected:
    void SetUp() override
    {
        SaveFolderTest::SetUp();
        test::LoadAchievementText(kDefinitions);
        // Init needs the definitions in their tables first. The listener is connected after it, so
        // raised_ starts without anything Init might raise.
        Achievements::Init();
        connection_ = Achievements::CounterChanged().Connect(
            [this](const char* name, int32_t value) { raised_.emplace_back(name, value); });
    }
    void TearDown() override
    {
        // The listener captures this fixture, so it is disconnected before the counters are reset
        // and the members go away.
        connection_.reset();
        Achievements::ResetForTests();
        TableOf<AchievementCounterDefinition>().Clear();
        TableOf<AchievementDefinition>().Clear();
        SaveFolderTest::TearDown();
    }
    std::vector<std::pair<std::string, int32_t>> raised_;
    EventConnection connection_;
};

TEST(AchievementDefinitions, TrackSpanWords)
{
    // The words are matched by case, and an unknown or empty word falls back to 1, the profile
    // span. So "attack" gives 4 but "Attack" gives 1.
    const struct
    {
        const char* text;
        int32_t span;
    } cases[] = {{"global", 0}, {"profile", 1}, {"encounter", 2}, {"character", 3},
                 {"attack", 4}, {"Attack", 1},  {"", 1},          {"forever", 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ToNumber(ParseCounterTrackSpan(c.text)), c.span) << c.text;
    }
}

TEST(AchievementDefinitions, SampleBundleSourceLoadsScrambled)
{
    std::ifstream in(test::kContent / "Definitions" / "achievements.xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(text.empty());
    test::LoadAchievementText(text);
    EXPECT_EQ(TableOf<AchievementCounterDefinition>().Get("encounter_damage").Op, AchievementCounterDefinition::Max);
    EXPECT_EQ(TableOf<AchievementCounterDefinition>().Get("encounter_damage").MaxValue, 100000);
    const AchievementDefinition& hitter = TableOf<AchievementDefinition>().Get("heavy_hitter");
    ASSERT_EQ(hitter.Counters.size(), 1u);
    // Each entry pairs the counter's name with the target it has to reach.
    EXPECT_EQ(hitter.Counters[0].first, "encounter_damage");
    EXPECT_EQ(hitter.Counters[0].second, 500);
    // This test runs without the fixture, so it empties the shared tables itself.
    TableOf<AchievementCounterDefinition>().Clear();
    TableOf<AchievementDefinition>().Clear();
}

TEST_F(AchievementsTest, DefinitionsReadFromTheScrambledFile)
{
    const auto& counters = TableOf<AchievementCounterDefinition>();
    ASSERT_EQ(counters.size(), 7u);
    // A missing span means global, whereas the unknown word "Attack" in the next check means
    // profile. The two defaults differ, and they decide whether a counter goes to the progress
    // file or into a save.
    EXPECT_EQ(counters.Get("plain").TrackSpan, CounterTrackSpan::Global);
    EXPECT_EQ(counters.Get("odd").TrackSpan, CounterTrackSpan::Profile);
    // "Max" with a capital is not the word "max", so the operation stays Add.
    EXPECT_EQ(counters.Get("odd").Op, AchievementCounterDefinition::Add);
    EXPECT_EQ(counters.Get("best").Op, AchievementCounterDefinition::Max);
    EXPECT_EQ(counters.Get("capped").MaxValue, 10);
    EXPECT_EQ(counters.Get("kills").MaxValue, 2147483647);
    const AchievementDefinition& veteran = TableOf<AchievementDefinition>().Get("veteran");
    EXPECT_EQ(veteran.PsId, 7);
    EXPECT_TRUE(veteran.Hidden);
    // The undefined "nothing" keeps its place in the list, which is why there are three entries.
    ASSERT_EQ(veteran.Counters.size(), 3u);
    EXPECT_EQ(veteran.Counters[0].second, 1);
    EXPECT_EQ(veteran.Counters[1].second, 3);
    // "kills" and "plain" are global. The saved ones are the profile and encounter counters:
    // "best", "capped" and "odd".
    EXPECT_EQ(Achievements::GetGlobalCounterCount(), 2u);
    EXPECT_EQ(Achievements::GetSavedCounterCount(), 3u);
}

TEST_F(AchievementsTest, UpdateRules)
{
    using Event = std::pair<std::string, int32_t>;
    Achievements::UpdateCounter("best", 5, false, false);
    raised_.clear();
    // With the max operation 3 does not beat 5, so the value stays and no event is raised.
    Achievements::UpdateCounter("best", 3, false, false);
    EXPECT_EQ(Achievements::GetCounterValue("best"), 5);
    EXPECT_TRUE(raised_.empty());
    Achievements::UpdateCounter("best", 9, false, false);
    EXPECT_EQ(Achievements::GetCounterValue("best"), 9);
    EXPECT_EQ(raised_, (std::vector<Event>{{"best", 9}}));

    raised_.clear();
    // A true third argument replaces the value and a false one applies the counter's operation.
    // Here 10 is set, then 10 + 1 is cut back to the maximum of 10; the second update raises an
    // event although the value did not move.
    Achievements::UpdateCounter("capped", 10, true, false);
    Achievements::UpdateCounter("capped", 1, false, false);
    EXPECT_EQ(Achievements::GetCounterValue("capped"), 10);
    EXPECT_EQ(raised_, (std::vector<Event>{{"capped", 10}, {"capped", 10}}));
    // The maximum holds for a replaced value as well, so 50 becomes 10.
    Achievements::UpdateCounter("capped", 50, true, false);
    EXPECT_EQ(Achievements::GetCounterValue("capped"), 10);

    raised_.clear();
    // A name without a definition is ignored and raises nothing.
    Achievements::UpdateCounter("nothing", 5, false, true);
    EXPECT_TRUE(raised_.empty());
}

TEST_F(AchievementsTest, LargeSumsClampInsteadOfWrapping)
{
    Achievements::UpdateCounter("kills", 2147483000, true, false);
    // 2147483000 + 1000 is past the largest 32-bit value, so the sum has to be limited before it
    // is stored; a wrapped result would be negative.
    Achievements::UpdateCounter("kills", 1000, false, false);
    EXPECT_EQ(Achievements::GetCounterValue("kills"), 2147483647);
    Achievements::UpdateCounter("plain", -2147483647, true, false);
    Achievements::UpdateCounter("plain", -1000, false, false);
    // The smallest 32-bit value is written as a subtraction because 2147483648 by itself does not
    // fit an int.
    EXPECT_EQ(Achievements::GetCounterValue("plain"), -2147483647 - 1);
}

TEST_F(AchievementsTest, UnlockTestNeedsEveryTarget)
{
    // "kills" meets its default target of 1, but "best" is still 0 of 3, so the achievement stays
    // locked. Once "best" reaches 3 it unlocks, which shows that the undefined "nothing" does not
    // hold it back.
    Achievements::UpdateCounter("kills", 1, false, true);
    EXPECT_FALSE(Achievements::IsUnlocked("veteran"));
    Achievements::UpdateCounter("best", 3, false, true);
    EXPECT_TRUE(Achievements::IsUnlocked("veteran"));
}

TEST_F(AchievementsTest, ResetsByTrackSpan)
{
    // One counter for each span, in the order of the span numbers, so the index in this array is
    // also the counter's span.
    const char* names[] = {"kills", "best", "capped", "hero", "hits"};
    for (int span = 0; span <= 4; ++span) {
        for (const char* name : names)
            Achievements::UpdateCounter(name, 5, true, false);
        // Drops the events of the updates above, so that anything recorded afterwards would come
        // from the reset.
        raised_.clear();
        Achievements::ResetCounters(static_cast<CounterTrackSpan>(span));
        EXPECT_TRUE(raised_.empty());
        for (int i = 0; i < 5; ++i) {
            // A reset clears its own span and those with higher numbers. Span 2 zeroes "capped",
            // "hero" and "hits" and leaves "kills" and "best" at 5.
            EXPECT_EQ(Achievements::GetCounterValue(names[i]), i >= span ? 0 : 5) << span << " " << names[i];
        }
    }
}

TEST_F(AchievementsTest, SaveCountersRoundTripProfileAndEncounterOnly)
{
    Achievements::UpdateCounter("kills", 4, true, false);
    Achievements::UpdateCounter("best", 6, true, false);
    Achievements::UpdateCounter("capped", 7, true, false);
    Achievements::UpdateCounter("odd", 8, true, false);
    Achievements::UpdateCounter("hits", 9, true, false);
    OutputArchive out(16);
    Achievements::WriteCounters(out);
    // Resetting the global span clears every counter, so a value that is not zero below must have
    // come from the archive.
    Achievements::ResetCounters(CounterTrackSpan::Global);
    InputArchive in(test::BytesOf(out));
    Achievements::ReadCounters(in);
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(Achievements::GetCounterValue("best"), 6);
    EXPECT_EQ(Achievements::GetCounterValue("capped"), 7);
    // "odd" is saved because its unknown span word made it a profile counter.
    EXPECT_EQ(Achievements::GetCounterValue("odd"), 8);
    EXPECT_EQ(Achievements::GetCounterValue("kills"), 0);
    EXPECT_EQ(Achievements::GetCounterValue("hits"), 0);

    // The profile and encounter counters in table order, each a string and 4 bytes.
    test::Bytes expected;
    expected.Var(1).Raw<uint32_t>(3).Str("best").Raw<int32_t>(6).Str("capped").Raw<int32_t>(7).Str("odd").Raw<int32_t>(
        8);
    EXPECT_EQ(test::BytesOf(out), expected.data);

    test::Bytes huge;
    // The count promises far more entries than there are bytes, and has to be refused before
    // anything is read or reserved for it.
    huge.Var(1).Raw<uint32_t>(0x7FFFFFFF);
    InputArchive hugeArchive = huge.Archive();
    EXPECT_EQ(CorruptText([&] { Achievements::ReadCounters(hugeArchive); }), "Size invalid or out of range");
    test::Bytes newer;
    // The count is 0, so the version is the only thing left to object to.
    newer.Var(2).Raw<uint32_t>(0);
    InputArchive newerArchive = newer.Archive();
    EXPECT_EQ(CorruptText([&] { Achievements::ReadCounters(newerArchive); }), "Invalid version");
}

TEST_F(AchievementsTest, ProgressFileRoundTripsScrambled)
{
    Achievements::UpdateCounter("kills", 12, true, false);
    Achievements::UpdateCounter("plain", 34, true, false);
    Achievements::UpdateCounter("best", 56, true, false);
    Achievements::WriteProgressFile();
    const std::vector<std::uint8_t> file = test::ReadSaveFile("progress.dat");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(std::search(file.begin(), file.end(), std::begin("kills"), std::end("kills") - 1), file.end());

    // Clears the counters in memory, so the values after Init can only come from the file.
    Achievements::ResetForTests();
    Achievements::Init();
    EXPECT_EQ(Achievements::GetCounterValue("kills"), 12);
    EXPECT_EQ(Achievements::GetCounterValue("plain"), 34);
    // "best" is a profile counter, which belongs in a save and is left out of the progress file.
    EXPECT_EQ(Achievements::GetCounterValue("best"), 0);
}

TEST_F(AchievementsTest, ProgressFileLayout)
{
    Achievements::UpdateCounter("kills", 12, true, false);
    Achievements::UpdateCounter("plain", -34, true, false);
    Achievements::UpdateCounter("best", 56, true, false);
    Achievements::WriteProgressFile();
    std::vector<std::uint8_t> file = test::ReadSaveFile("progress.dat");
    // Applying the keystream with the same seed undoes the scrambling. The tests below use the
    // same call to scramble files they build by hand.
    ApplyKeystream(kProgressFileSeed, file.data(), file.size());

    // Version 1, the CRC-32 of what follows it, then the global counters.
    test::Bytes entries;
    entries.Raw<uint32_t>(2).Str("kills").Raw<int32_t>(12).Str("plain").Raw<int32_t>(-34);
    test::Bytes expected;
    // The checksum is taken over the unscrambled count and entries and leaves out the version in
    // front of them.
    expected.Var(1).Raw<uint32_t>(Crc32(entries.data.size(), entries.data.data())).Append(entries);
    EXPECT_EQ(file, expected.data);
}

TEST_F(AchievementsTest, ProgressFileBuiltByHandLoads)
{
    // Counts, unknown names and values above a maximum as another writer may leave them.
    test::Bytes entries;
    // "retired" has no definition and stands in the middle, so its value must be read and dropped
    // for "kills" after it to load. The names are also not in table order.
    entries.Raw<uint32_t>(3).Str("plain").Raw<int32_t>(7).Str("retired").Raw<int32_t>(99).Str("kills").Raw<int32_t>(5);
    test::Bytes file;
    file.Var(1).Raw<uint32_t>(Crc32(entries.data.size(), entries.data.data())).Append(entries);
    ApplyKeystream(kProgressFileSeed, file.data.data(), file.data.size());
    test::WriteSaveFileRaw("progress.dat", file.data);

    Achievements::Init();
    EXPECT_EQ(Achievements::GetCounterValue("plain"), 7);
    EXPECT_EQ(Achievements::GetCounterValue("kills"), 5);
    EXPECT_EQ(Achievements::GetCounterValue("retired"), 0);

    // A newer version is refused and the global counters start again.
    test::Bytes newer;
    // The checksum is correct for these entries, so the refusal is down to the version alone.
    newer.Var(2).Raw<uint32_t>(Crc32(entries.data.size(), entries.data.data())).Append(entries);
    ApplyKeystream(kProgressFileSeed, newer.data.data(), newer.data.size());
    test::WriteSaveFileRaw("progress.dat", newer.data);
    EXPECT_EQ(CorruptText([] { Achievements::LoadProgressFile(); }), "Invalid version");
    // Init does not pass the error on: it drops the 7 loaded earlier and starts from 0.
    Achievements::Init();
    EXPECT_EQ(Achievements::GetCounterValue("plain"), 0);
}

TEST_F(AchievementsTest, MissingProgressFileLeavesZeros)
{
    // No file has been written yet, and that counts as a fresh start, not as an error.
    Achievements::LoadProgressFile();
    EXPECT_EQ(Achievements::GetCounterValue("kills"), 0);
}

TEST_F(AchievementsTest, DamagedProgressFileIsResetNotFatal)
{
    Achievements::UpdateCounter("kills", 12, true, false);
    Achievements::WriteProgressFile();
    const std::vector<std::uint8_t> good = test::ReadSaveFile("progress.dat");
    // Every damaged load logs a line; they are checked elsewhere.
    std::optional<qrn::testing::LogCapture> log(std::in_place);
    // Changes one bit in each byte in turn, so the damage falls on the version, the checksum, the
    // count, the names and the values.
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::vector<std::uint8_t> bad = good;
        bad[i] ^= 0x04;
        test::WriteSaveFileRaw("progress.dat", bad);
        // The last byte belongs to the last counter's value, so the file still reads to its end
        // and only the checksum can tell. Damage further forward may be noticed for another
        // reason, so the text is checked just here.
        if (i == good.size() - 1) {
            EXPECT_EQ(CorruptText([] { Achievements::LoadProgressFile(); }), "Invalid checksum");
        }
        EXPECT_NO_THROW(Achievements::Init()) << i;
        EXPECT_EQ(Achievements::GetCounterValue("kills"), 0) << i;
    }
    // Tries each shorter length from one byte up to one short of the whole file.
    for (std::size_t length = 1; length < good.size(); ++length) {
        test::WriteSaveFileRaw("progress.dat", std::vector<std::uint8_t>(good.begin(), good.begin() + long(length)));
        EXPECT_NO_THROW(Achievements::Init()) << length;
        EXPECT_EQ(Achievements::GetCounterValue("kills"), 0) << length;
    }
    // Read before the reset below, which ends the capture.
    EXPECT_FALSE(log->Lines().empty());
    log.reset();
    // The next write replaces the damaged file.
    Achievements::UpdateCounter("kills", 3, true, false);
    Achievements::WriteProgressFile();
    Achievements::Init();
    EXPECT_EQ(Achievements::GetCounterValue("kills"), 3);
}

// Nothing is lost without trace: the damaged bytes stay in
// "progress.dat.broken" after the next write replaces the file.
TEST_F(AchievementsTest, DamagedProgressFileIsKeptAsideAndLogged)
{
    // An older kept file is already there, so the first damaged load has to replace it.
    test::WriteSaveFileRaw("progress.dat.broken", {0xAA, 0xBB});
    Achievements::UpdateCounter("kills", 12, true, false);
    Achievements::WriteProgressFile();
    const std::vector<std::uint8_t> good = test::ReadSaveFile("progress.dat");
    std::vector<std::uint8_t> flipped = good;
    flipped.back() ^= 0x04;
    // Three bytes cannot hold the version and the four-byte checksum, so reading runs out before
    // any counter is reached.
    const std::vector<std::uint8_t> cut(good.begin(), good.begin() + 3);

    const struct
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {{"flipped", flipped, "Invalid checksum"}, {"cut", cut, "Unexpected end of stream"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteSaveFileRaw("progress.dat", c.bytes);
        std::vector<std::string> lines;
        {
            qrn::testing::LogCapture log;
            Achievements::Init();
            lines = log.Lines();
        }
        EXPECT_EQ(Achievements::GetCounterValue("kills"), 0);
        // Each damaged file replaces the one kept before it.
        EXPECT_EQ(test::ReadSaveFile("progress.dat.broken"), c.bytes);
        EXPECT_EQ(lines,
                  std::vector<std::string>{std::string("Saves: Achievements: progress.dat: damaged (") + c.reason +
                                           "); the global counters start from 0 and the file is kept as "
                                           "progress.dat.broken"});
    }

    Achievements::UpdateCounter("kills", 3, true, false);
    Achievements::WriteProgressFile();
    {
        // A good file must load without a log line, and without touching the kept copy, which
        // still holds the bytes of the last damaged case.
        qrn::testing::LogCapture log;
        Achievements::Init();
        EXPECT_TRUE(log.Lines().empty());
    }
    EXPECT_EQ(Achievements::GetCounterValue("kills"), 3);
    EXPECT_EQ(test::ReadSaveFile("progress.dat.broken"), cut);
}

TEST_F(AchievementsTest, SavesLoadWhetherTheyCarryCountersOrNot)
{
    ProfileSaves profiles;
    ScanProfileSaves(profiles);
    Persistent p;
    p.Summary.DifficultyName = "Regular";

    Achievements::UpdateCounter("best", 4, true, false);
    // The last argument decides whether achievements are written. With false the save carries no
    // counters and no progress file appears; with true, further down, both are written.
    ASSERT_TRUE(WriteSaveGame(profiles, p, GameSessionState{}, nullptr, false));
    EXPECT_FALSE(std::filesystem::exists(test::SaveFolder() / "progress.dat"));
    // Clears "best" in memory, so the value after the load shows what the save itself carried.
    Achievements::ResetCounters(CounterTrackSpan::Profile);
    Persistent loaded;
    GameSessionState session;
    std::string error;
    ASSERT_TRUE(LoadSaveGame(profiles, loaded, session, nullptr, &error)) << error;
    // A save without counters still loads, and "best" stays at the 0 left by the reset.
    EXPECT_EQ(Achievements::GetCounterValue("best"), 0);

    Achievements::UpdateCounter("best", 4, true, false);
    ASSERT_TRUE(WriteSaveGame(profiles, p, GameSessionState{}, nullptr, true));
    EXPECT_TRUE(std::filesystem::exists(test::SaveFolder() / "progress.dat"));
    Achievements::ResetCounters(CounterTrackSpan::Profile);
    ASSERT_TRUE(LoadSaveGame(profiles, loaded, session, nullptr, &error)) << error;
    EXPECT_EQ(Achievements::GetCounterValue("best"), 4);
}

} // namespace
} // namespace qrn
