/*
 * Exercises SettingsHandler through a whole cycle: declarations are read from XML, values change
 * through SetValue or "-set" commands, and the results are saved and read back by a new handler.
 * The fixture writes the declarations into a temporary content folder, starts FileHandler on it
 * and loads them, so a test begins with the declared defaults. FileHandler and CommandLine hold
 * state outside the fixture, which is why both are reset before and after a test. Stored values
 * live in settings.xml in the save folder, which tests read or write directly to check the format.
 */
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Services/CommandLine.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/NamedPipe.h"

#include "ServicesTestSupport.h"
#include "tests/Framework/Engine/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>

namespace qrn {
namespace {

using namespace std::chrono_literals;

// Several defaults start with a blank to check that number parsing skips it. Game.Odd and
// Game.Shown differ from known words just by a capital letter. Game.Double has an unsupported type
// and no DefaultValue, yet loading must still succeed.
const char* kDeclarations = R"(<?xml version="1.0"?>
<Settings>
  <Setting Key="Game.Count" Description="" Type="int" Persistence="persistent" Visibility="public" DefaultValue=" -7"/>
  <Setting Key="Game.Gravity" Description="" Type="float" Persistence="persistent" Visibility="public" DefaultValue=" 9.5"/>
  <Setting Key="Game.DirectAim" Description="" Type="bool" Persistence="persistent" Visibility="public" DefaultValue="yes"/>
  <Setting Key="Game.Tutorials" Description="" Type="bool" Persistence="permanent" Visibility="internal" DefaultValue=" 1"/>
  <Setting Key="Game.Name" Description="d" Type="string" Persistence="permanent" Visibility="public" DefaultValue="a b"/>
  <Setting Key="Screen.Size" Description="" Type="vec2" Persistence="persistent" Visibility="public" DefaultValue=" 1280;720"/>
  <Setting Key="Screen.Eye" Description="" Type="vec3" Persistence="persistent" Visibility="public" DefaultValue="1;2;3"/>
  <Setting Key="Game.Temp" Description="" Type="int" Persistence="temporary" Visibility="public" DefaultValue="1"/>
  <Setting Key="Game.Profile" Description="" Type="int" Persistence="profile" Visibility="public" DefaultValue="1"/>
  <Setting Key="Game.Odd" Description="" Type="int" Persistence="Permanent" Visibility="public" DefaultValue="1"/>
  <Setting Key="Game.Shown" Description="" Type="int" Persistence="temporary" Visibility="Public" DefaultValue="1"/>
  <Setting Key="Game.Double" Description="" Type="double" Persistence="persistent" Visibility="public"/>
  <Other Key="Game.Ignored"/>
</Settings>
)";

// Members are destroyed in reverse order, so the environment and its folder outlast the handler,
// even if TearDown did not reset it.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears whatever an earlier test in the same process left in these two services.
        FileHandler::Shutdown();
        CommandLine::ClearOptions();
        // The file is in place before FileHandler starts on the folder; a test that adds another
        // content file restarts FileHandler to keep this order.
        TempEnvironment::WriteFile(env.ContentDir() + "/Definitions/settings.xml", kDeclarations);
        FileHandler::Initialize(env.ContentDir());
        settings = std::make_unique<SettingsHandler>();
        settings->LoadDeclarations("Definitions/settings.xml");
    }
    void TearDown() override
    {
        // The handler goes first, while the command line it takes "-set" from and the file service
        // are still up.
        settings.reset();
        CommandLine::ClearOptions();
        FileHandler::Shutdown();
    }
    std::string StoredFile() { return TempEnvironment::ReadFile(env.SaveDir() + "/settings.xml"); }

    TempEnvironment env;
    std::unique_ptr<SettingsHandler> settings;
};

TEST_F(SettingsTest, DeclarationsParseEachType)
{
    EXPECT_EQ(settings->GetInt("Game.Count"), -7);
    EXPECT_FLOAT_EQ(settings->GetFloat("Game.Gravity"), 9.5f);
    // The default is "yes", which holds no number and so counts as false; " 1" below counts as
    // true.
    EXPECT_FALSE(settings->GetBool("Game.DirectAim"));
    EXPECT_TRUE(settings->GetBool("Game.Tutorials"));
    EXPECT_EQ(settings->GetString("Game.Name"), "a b");
    EXPECT_EQ(settings->GetVector2("Screen.Size").x, 1280.0f);
    EXPECT_EQ(settings->GetVector2("Screen.Size").y, 720.0f);
    // A vector read as text gives its components joined by semicolons.
    EXPECT_EQ(settings->GetString("Screen.Eye"), "1;2;3");
    EXPECT_EQ(settings->FindSetting("Game.Odd")->persistence, SettingPersistence::Unknown);
    EXPECT_EQ(settings->FindSetting("Game.Tutorials")->visibility, SettingVisibility::Internal);
    // An unsupported type and an element not called Setting are both skipped without an error, and
    // neither leaves a setting behind.
    EXPECT_FALSE(settings->HasSetting("Game.Double"));
    EXPECT_FALSE(settings->HasSetting("Game.Ignored"));
    // Undeclared names give neutral values.
    EXPECT_EQ(settings->GetInt("Nope"), 0);
    EXPECT_EQ(settings->GetString("Nope"), "");
    // An undeclared name equals nothing, not even the empty text that GetString returns for it.
    EXPECT_FALSE(settings->ValueEquals("Nope", ""));
}

TEST_F(SettingsTest, DeclarationWordsGiveTheirPersistenceAndVisibility)
{
    const struct
    {
        const char* key;
        SettingPersistence persistence;
        SettingVisibility visibility;
    } cases[] = {
        {"Game.Temp", SettingPersistence::Temporary, SettingVisibility::Public},
        {"Game.Count", SettingPersistence::Persistent, SettingVisibility::Public},
        {"Game.Tutorials", SettingPersistence::Permanent, SettingVisibility::Internal},
        {"Game.Profile", SettingPersistence::Profile, SettingVisibility::Public},
        // Words are compared with their case.
        {"Game.Odd", SettingPersistence::Unknown, SettingVisibility::Public},
        {"Game.Shown", SettingPersistence::Temporary, SettingVisibility::Unknown},
    };
    for (const auto& c : cases) {
        const SettingsHandler::Setting* s = settings->FindSetting(c.key);
        // Stops here on a missing key, since the next lines dereference the pointer.
        ASSERT_NE(s, nullptr) << c.key;
        // Comparing the numbers lets a failure print readable values beside the key.
        EXPECT_EQ(ToNumber(s->persistence), ToNumber(c.persistence)) << c.key;
        EXPECT_EQ(ToNumber(s->visibility), ToNumber(c.visibility)) << c.key;
    }
    // Any other word, the empty one too, gives the marker numbers.
    EXPECT_EQ(ToNumber(ParseSettingPersistence("")), 9);
    EXPECT_EQ(ToNumber(ParseSettingVisibility("")), 2);
}

TEST_F(SettingsTest, BrokenDeclarationFileKeepsEarlierElements)
{
    // The second element lacks Visibility, while the first is complete and comes before the
    // damage.
    TempEnvironment::WriteFile(env.ContentDir() + "/Definitions/broken.xml", R"(<Settings>
  <Setting Key="A.First" Description="" Type="int" Persistence="temporary" Visibility="public" DefaultValue="3"/>
  <Setting Key="A.Second" Description="" Type="int" Persistence="temporary" DefaultValue="4"/>
</Settings>)");
    FileHandler::Shutdown();
    FileHandler::Initialize(env.ContentDir());
    try {
        settings->LoadDeclarations("Definitions/broken.xml");
        FAIL();
    } catch (const AssertReleaseError& e) {
        // Searching backwards from position 0 can match just at the start, so this is a prefix
        // test: 0 means that the message begins with this text.
        EXPECT_EQ(std::string(e.what()).rfind("Could not read settings definition Definitions/broken.xml, reason: ", 0),
                  0u)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("Visibility"), std::string::npos) << e.what();
    }
    // Elements are declared one by one as they are read, so the first survives the exception
    // raised by the second.
    EXPECT_EQ(settings->GetInt("A.First"), 3);
    EXPECT_FALSE(settings->HasSetting("A.Second"));
    EXPECT_THROW(settings->LoadDeclarations("Definitions/absent.xml"), AssertReleaseError);
}

TEST_F(SettingsTest, StoredValuesRoundTripByPersistence)
{
    struct Case
    {
        const char* key;
        Variant value;
        bool stored;
    };
    // Each value differs from the declared default, so a value that was not saved or not read back
    // cannot pass unnoticed: Game.Count goes from -7 to 42, for example. The bool settings take
    // ints here. The last three rows have temporary, profile and unrecognised persistence, none of
    // which is written to the file.
    const Case cases[] = {
        {"Game.Count", Variant(42), true},
        {"Game.Gravity", Variant(1.25f), true},
        {"Game.DirectAim", Variant(1), true},
        {"Game.Tutorials", Variant(0), true},
        {"Game.Name", Variant("x y"), true},
        {"Screen.Size", Variant(fpVector2(800, 600)), true},
        {"Screen.Eye", Variant(fpVector3(4, 5, 6)), true},
        {"Game.Temp", Variant(5), false},
        {"Game.Profile", Variant(5), false},
        {"Game.Odd", Variant(5), false},
    };
    for (const Case& c : cases)
        settings->SetValue(c.key, c.value);
    EXPECT_TRUE(settings->IsDirty());
    ASSERT_TRUE(settings->SaveIfDirty());
    EXPECT_FALSE(settings->IsDirty());
    const std::string file = StoredFile();
    // Another prefix test, which fixes the exact layout. Game.Count comes first because it sorts
    // before the other stored keys.
    EXPECT_EQ(file.rfind("<?xml version=\"1.0\"?>\n<Settings>\n\t<Setting Key=\"Game.Count\" Value=\"42\" />", 0), 0u)
        << file;
    // Ascending key order: "Screen.*" after every "Game.*".
    EXPECT_LT(file.find("Game.Tutorials"), file.find("Screen.Eye"));

    // A fresh handler with the same declarations reads the stored ones back.
    settings.reset();
    settings = std::make_unique<SettingsHandler>();
    settings->LoadDeclarations("Definitions/settings.xml");
    int changes = 0;
    EventConnection c = settings->GetChangeEvent("Game.Count").Connect([&](const Variant&) { ++changes; });
    ASSERT_TRUE(settings->LoadValues());
    // Loading raises the change event, once, as 42 replaces the default -7; but it leaves the
    // handler clean, since the values already match the file.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(settings->IsDirty());
    for (const Case& c : cases) {
        const SettingsHandler::Setting* s = settings->FindSetting(c.key);
        if (c.stored)
            EXPECT_EQ(s->value.ToString(), c.value.ToString()) << c.key;
        else
            EXPECT_EQ(s->value.ToString(), s->defaultValue.ToString()) << c.key;
        // The stored text is parsed back into the declared alternative.
        EXPECT_EQ(s->value.GetIndex(), s->defaultValue.GetIndex()) << c.key;
    }
}

TEST_F(SettingsTest, LoadValuesStopsAtEntryWithoutValue)
{
    // Game.Temp is declared temporary, so its stored 9 is ignored. Unknown.Key has no Value
    // either, but an undeclared key does not end the reading, and Game.Count after it still
    // becomes 5. Game.Name is declared and has no Value, so reading stops there and Screen.Size
    // keeps 1280;720.
    TempEnvironment::WriteFile(env.SaveDir() + "/settings.xml", R"(<Settings>
  <Setting Key="Game.Temp" Value="9"/>
  <Setting Key="Unknown.Key"/>
  <Setting Key="Game.Count" Value="5"/>
  <Setting Key="Game.Gravity" Value="abc"/>
  <Setting Key="Game.Name"/>
  <Setting Key="Screen.Size" Value="1;1"/>
</Settings>)");
    EXPECT_FALSE(settings->LoadValues());
    EXPECT_EQ(settings->GetInt("Game.Temp"), 1);
    EXPECT_EQ(settings->GetInt("Game.Count"), 5);
    // The text "abc" is no number, so the getter falls back to the default.
    EXPECT_FLOAT_EQ(settings->GetFloat("Game.Gravity"), 9.5f);
    EXPECT_EQ(settings->GetVector2("Screen.Size").x, 1280.0f);
}

// A damaged stored file is kept beside the one the next save writes, and what read before the
// damage stays; a missing file is no damage.
TEST_F(SettingsTest, DamagedValuesFileIsKeptAsBrokenWithTheValuesRead)
{
    struct Case
    {
        const char* name;
        std::string file;
        int count; // Game.Count after the reading
    };
    // The first three files hold a readable Game.Count before the damage, so that value is
    // expected; the last two hold none and leave the default -7. The explicit length 17 keeps the
    // two zero bytes, at which a plain literal would end. An empty file counts as damaged too.
    const Case cases[] = {
        {"cut off", "<Settings>\n  <Setting Key=\"Game.Count\" Value=\"5\"/>\n  <Setting Key=\"Game.Na", 5},
        {"bad closing tag", "<Settings><Setting Key=\"Game.Count\" Value=\"6\"/></Setings>", 6},
        {"entry without value",
         "<Settings><Setting Key=\"Game.Count\" Value=\"8\"/><Setting Key=\"Game.Name\"/>"
         "</Settings>",
         8},
        {"no XML", std::string("\x89PNG\r\n\x1a\n\0\0garbage", 17), -7},
        {"empty", "", -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new handler for each case, so that Game.Count starts from -7 and not from the value
        // the previous case read.
        settings = std::make_unique<SettingsHandler>();
        settings->LoadDeclarations("Definitions/settings.xml");
        // Removes the copy from the previous case, so the existence check below proves that this
        // load made one. Removing an absent file is no error.
        std::filesystem::remove(env.SaveDir() + "/settings.xml.broken");
        TempEnvironment::WriteFile(env.SaveDir() + "/settings.xml", c.file);
        std::vector<std::string> lines;
        {
            // The capture ends with this block, so the count of one line below covers the load and
            // not the later save.
            testing::LogCapture log;
            EXPECT_FALSE(settings->LoadValues());
            lines = log.Lines();
        }
        EXPECT_EQ(settings->GetInt("Game.Count"), c.count);
        ASSERT_TRUE(std::filesystem::exists(env.SaveDir() + "/settings.xml.broken"));
        EXPECT_EQ(TempEnvironment::ReadFile(env.SaveDir() + "/settings.xml.broken"), c.file);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("settings.xml: damaged"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("is kept as settings.xml.broken"), std::string::npos) << lines[0];
        // The next save writes the values read, and the damaged copy stays.
        ASSERT_TRUE(settings->Save());
        EXPECT_NE(StoredFile().find("Key=\"Game.Count\" Value=\"" + std::to_string(c.count) + "\""), std::string::npos);
        EXPECT_EQ(TempEnvironment::ReadFile(env.SaveDir() + "/settings.xml.broken"), c.file);
    }

    // The last case left both files behind. With them gone, loading still returns false, but it
    // logs nothing and makes no copy.
    std::filesystem::remove(env.SaveDir() + "/settings.xml");
    std::filesystem::remove(env.SaveDir() + "/settings.xml.broken");
    testing::LogCapture log;
    EXPECT_FALSE(settings->LoadValues());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(std::filesystem::exists(env.SaveDir() + "/settings.xml.broken"));
}

TEST_F(SettingsTest, AssignmentRaisesEventsOnlyOnChange)
{
    std::vector<std::string> log;
    EventConnection own = settings->GetChangeEvent("Game.DirectAim").Connect([&](const Variant& v) {
        log.push_back("own " + v.ToString());
    });
    EventConnection all =
        settings->SettingChanged.Connect([&](const std::string& name, const Variant& old, const Variant& now) {
            log.push_back(name + " " + old.ToString() + "->" + now.ToString());
        });
    // The text "1" differs from the int 0 and stays a text; the getter converts it.
    CommandLine::ParseText("\"-set\" \"Game.DirectAim\" \"1\"");
    EXPECT_TRUE(settings->GetBool("Game.DirectAim"));
    EXPECT_EQ(settings->FindSetting("Game.DirectAim")->value.GetIndex(), Variant::StringIndex);
    // The setting's own event fires before the general one, which also carries the name and the
    // old value.
    EXPECT_EQ(log, (std::vector<std::string>{"own 1", "Game.DirectAim 0->1"}));
    EXPECT_TRUE(settings->IsDirty());
    CommandLine::ParseText("\"-set\" \"Game.DirectAim\" \"1\"");
    settings->SetValue("Game.Temp", Variant(1));
    // Neither call adds an entry: the text "1" is already there, and Game.Temp already holds its
    // default 1.
    EXPECT_EQ(log.size(), 2u);

    // A temporary setting changes without marking the store dirty.
    settings->ClearDirty();
    settings->SetValue("Game.Temp", Variant(2));
    EXPECT_FALSE(settings->IsDirty());
    // One more entry, not two: the "own" listener is connected to Game.DirectAim and does not hear
    // Game.Temp.
    EXPECT_EQ(log.size(), 3u);

    // Undeclared names are ignored; their shared event never fires.
    SettingsHandler::ChangeEvent& silent = settings->GetChangeEvent("No.Such");
    // Both undeclared names return the same event object, so callers can connect without first
    // checking that a setting exists.
    EXPECT_EQ(&silent, &settings->GetChangeEvent("Other.Missing"));
    CommandLine::ParseText("\"-set\" \"No.Such\" \"1\"");
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(SettingsTest, BadTextFallsBackToDefaultAndIsSavedAsIs)
{
    // The count passed below includes the program name at index 0, as in main.
    const char* argv[] = {"prog", "-set", "Game.Gravity", "abc"};
    CommandLine::ParseArguments(4, argv);
    EXPECT_FLOAT_EQ(settings->GetFloat("Game.Gravity"), 9.5f);
    ASSERT_TRUE(settings->Save());
    // The file gets the text as typed, not the default that the getter returned.
    EXPECT_NE(StoredFile().find("Value=\"abc\""), std::string::npos);
    SettingsHandler fresh;
    fresh.LoadDeclarations("Definitions/settings.xml");
    fresh.LoadValues();
    // The bad text survives the trip through the file, and the new handler falls back to 9.5 in
    // the same way.
    EXPECT_FLOAT_EQ(fresh.GetFloat("Game.Gravity"), 9.5f);
}

TEST_F(SettingsTest, ValueEqualsAndReadOnce)
{
    // The default is 1, so the value must be set to 0 before it can equal "abc". The text is
    // converted to the setting's type before the comparison.
    settings->SetValue("Game.Temp", Variant(0));
    EXPECT_TRUE(settings->ValueEquals("Game.Temp", "abc")); // no digits count as 0
    EXPECT_TRUE(settings->ValueEquals("Game.Name", "a b"));
    settings->SetValue("Game.Name", Variant("Menu"));
    // The Notify getters return the current value and then put the default back, so a value is
    // handed out once: "Menu" and then "a b", 3 and then -7.
    EXPECT_EQ(settings->GetStringNotify("Game.Name"), "Menu");
    EXPECT_EQ(settings->GetString("Game.Name"), "a b");
    settings->SetValue("Game.Count", Variant(3));
    EXPECT_EQ(settings->GetIntNotify("Game.Count"), 3);
    EXPECT_EQ(settings->GetInt("Game.Count"), -7);
}

TEST_F(SettingsTest, RedeclarationReplacesChangeEvent)
{
    int heard = 0;
    EventConnection c = settings->GetChangeEvent("Game.Count").Connect([&](const Variant&) { ++heard; });
    settings->Declare("Game.Count", "again", Variant(1), SettingPersistence::Persistent, SettingVisibility::Public);
    settings->SetValue("Game.Count", Variant(2));
    // The listener was connected before the second declaration and stays with the replaced event,
    // so it misses the change from 1 to 2. Code that redeclares a setting must connect again.
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(settings->GetInt("Game.Count"), 2);
}

// Sends one message to the level-editor pipe.
void SendToPipe(const std::string& path, const std::string& message)
{
    // A sequenced-packet socket keeps message boundaries, so one send arrives as one message.
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Cuts a path that is too long for the field and still ends it with a zero byte.
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    // A failed ASSERT leaves just this helper, not the calling test, and needs a function that
    // returns void.
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    send(fd, message.data(), message.size(), 0);
    close(fd);
}

TEST_F(SettingsTest, PipeSetChangesDeclaredSettingOncePerFrame)
{
    NamedPipe pipe;
    ASSERT_TRUE(pipe.IsServing());
    int changes = 0;
    EventConnection c = settings->GetChangeEvent("Game.Count").Connect([&](const Variant&) { ++changes; });
    // (Joining of messages that arrive in one frame is the pipe's own test;
    // here one message carries both commands, so frame timing cannot split them.)
    SendToPipe(pipe.GetPath(), "\"-set\" \"Game.Count\" \"12\" \"-set\" \"Undeclared.Name\" \"3\"");
    // Frames: the text is taken and parsed once per frame.
    const auto end = std::chrono::steady_clock::now() + 5s;
    // Stops as soon as the value arrives. The time limit turns a lost message into a failed check
    // below instead of an endless loop.
    while (settings->GetInt("Game.Count") != 12 && std::chrono::steady_clock::now() < end) {
        // The commands are carried out inside this call, on the test's own thread, so the plain
        // counter needs no lock.
        pipe.DispatchPending();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(settings->GetInt("Game.Count"), 12);
    // Later passes through the loop must not apply the same text again, and the undeclared name in
    // the message raises nothing.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(settings->HasSetting("Undeclared.Name"));
}

} // namespace
} // namespace qrn
