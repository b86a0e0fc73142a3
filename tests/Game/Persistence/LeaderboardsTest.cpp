// Leaderboard definitions read from a content folder of the test's own.
#include "Game/Persistence/Leaderboards.h"
#include "Fixture.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"

namespace qrn {
namespace {

// Swaps the binary's shared file handler over to a private content folder and puts the sample
// content back afterwards. The board table and the added event are global too, so both ends of a
// test clean them.
class LeaderboardsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        content_ = std::filesystem::temp_directory_path() / ("qrn_boards_" + std::to_string(::getpid()));
        std::filesystem::create_directories(content_ / "Definitions");
        // The environment has already started the handler on the sample content; it is stopped
        // here and Use starts it again on the test's folder.
        FileHandler::Shutdown();
        LeaderboardTable().clear();
        connection_ = LeaderboardAdded().Connect([this](const std::string& name) { added_.push_back(name); });
    }
    void TearDown() override
    {
        // Dropped first, since the handler captures this fixture and must not outlive it.
        connection_.reset();
        LeaderboardTable().clear();
        FileHandler::Shutdown();
        // Later tests in the same binary expect the sample content.
        FileHandler::Initialize(test::kContent.string());
        std::filesystem::remove_all(content_);
    }
    void Use(const std::string& document)
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the handler starts. An empty document writes no file.
        if (!document.empty())
            std::ofstream(content_ / "Definitions" / "leaderboards.xml") << document;
        FileHandler::Initialize(content_.string());
    }
    static std::string LoadError()
    {
        try {
            LoadLeaderboardDefinitions();
        } catch (const AssertReleaseError& error) {
            return error.what();
        }
        return std::string();
    }
    std::filesystem::path content_;
    std::vector<std::string> added_;
    EventConnection connection_;
};

// An absent attribute gives 1, while a word that does not match exactly gives 0: "descending" and
// "seconds" in lower case are not accepted. The element name does not matter, as Board loads like
// Leaderboard.
TEST_F(LeaderboardsTest, AttributesWithDefaultsAndExactWords)
{
    Use(R"(<Leaderboards>
      <Leaderboard Name="only_name"/>
      <!-- a comment is no board -->
      <Board Name="lower" Sort="descending" Display="Milliseconds" AdditionalFieldCount="2"/>
      <Leaderboard Name="timed" Sort="Descending" Display="Seconds"/>
      <Leaderboard Name="other" Display="seconds"/>
    </Leaderboards>)");
    ASSERT_EQ(LoadError(), "");
    const struct
    {
        const char* name;
        int32_t sort, display, fields;
    } cases[] = {{"only_name", 1, 1, 0}, {"lower", 0, 3, 2}, {"timed", 2, 2, 0}, {"other", 1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LeaderboardDefinition& board = LeaderboardTable().at(c.name);
        EXPECT_EQ(board.Name, c.name);
        EXPECT_EQ(ToNumber(board.Sort), c.sort);
        EXPECT_EQ(ToNumber(board.Display), c.display);
        EXPECT_EQ(board.AdditionalFieldCount, c.fields);
    }
    EXPECT_EQ(added_, (std::vector<std::string>{"only_name", "lower", "timed", "other"}));
}

// The second entry replaces the first as a whole. Sort falls back to its default 1 and does not
// keep the earlier Descending, which would be 2; the event still fires for both.
TEST_F(LeaderboardsTest, LaterBoardOfTheSameNameWins)
{
    Use(R"(<Leaderboards><L Name="a" Sort="Descending"/><L Name="a" Display="Seconds"/></Leaderboards>)");
    ASSERT_EQ(LoadError(), "");
    EXPECT_EQ(LeaderboardTable().size(), 1u);
    EXPECT_EQ(ToNumber(LeaderboardTable().at("a").Sort), 1);
    EXPECT_EQ(ToNumber(LeaderboardTable().at("a").Display), 2);
    EXPECT_EQ(added_, (std::vector<std::string>{"a", "a"}));
}

TEST_F(LeaderboardsTest, FailuresAreWrapped)
{
    Use(R"(<Leaderboards><L Name="kept"/><L Sort="Ascending"/></Leaderboards>)");
    const std::string missingName = LoadError();
    // Finding the text at position 0 checks just the prefix and leaves the rest of the message
    // open.
    EXPECT_EQ(missingName.rfind("Could not load leaderboards definition, Missing attribute: ", 0), 0u) << missingName;
    // Loading is not all or nothing: boards ahead of the failing one stay in the table.
    EXPECT_EQ(LeaderboardTable().count("kept"), 1u);

    // Stops the handler and deletes the document, so Use("") starts on a folder that has none.
    FileHandler::Shutdown();
    std::filesystem::remove(content_ / "Definitions" / "leaderboards.xml");
    Use("");
    const std::string missingFile = LoadError();
    EXPECT_EQ(missingFile.rfind("Could not load leaderboards definition, Could not read file ", 0), 0u) << missingFile;
}

TEST_F(LeaderboardsTest, SampleBundleBoards)
{
    FileHandler::Initialize(test::kContent.string());
    ASSERT_EQ(LoadError(), "");
    EXPECT_EQ(LeaderboardTable().at("campaign_score").AdditionalFieldCount, 1);
    EXPECT_EQ(ToNumber(LeaderboardTable().at("campaign_time").Display), 2);
}

} // namespace
} // namespace qrn
