// Profile slots: the scan over main files, backups, broken and old files; the
// current profile setting; deletion; and loading and saving a slot whose main
// file is broken.
#include "Game/Persistence/ProfileSaves.h"

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>

#include "Fixture.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Crc32.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Persistence/GameSessionState.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SaveGame.h"

namespace qrn {
namespace {

using test::ReadSaveFile;
using test::WriteSaveFileRaw;

// What a test puts on disk for a main file or a backup. Each kind except Missing is built by
// SaveBytes from the same body, so two kinds differ just in the version, the extra word or the
// damage applied there.
enum class File
{
    // Place writes nothing for this kind and deletes nothing either, so a file left by an earlier
    // case stays until the test removes it.
    Missing,
    Valid,
    Broken,
    Version0,
    Version2,
    BodyCut, // checksum and summary hold, the session block is cut short
};

// A whole save file whose summary has the given play time.
std::vector<std::uint8_t> SaveBytes(File kind, double playTime)
{
    // Builds the file in the order it is stored: version, checksum, body. Damage made before the
    // checksum is computed gives a file whose checksum holds, as BodyCut needs; damage made after
    // it gives a mismatch, as Broken needs.
    Persistent p;
    p.Summary.DifficultyName = "Regular";
    p.Summary.PlayTime = playTime;
    OutputArchive body(64);
    p.Write(body);
    GameSessionState{}.Write(body);

    test::Bytes file;
    // The zero holds the place of the checksum, which can only be filled in once the rest of the
    // file is final.
    file.Var(kind == File::Version0 ? 0 : kind == File::Version2 ? 2 : 1).Raw<uint32_t>(0);
    // A version 0 file carries one more 32-bit word between the checksum and the body. It sits at
    // offset 5, so the checksum covers it too.
    if (kind == File::Version0)
        file.Raw<uint32_t>(0xCAFEF00D);
    file.data.insert(file.data.end(), body.GetData(), body.GetData() + body.GetLength());
    // Cut before the checksum is taken, so the sum matches the shortened file and the damage shows
    // only when the session block is read.
    if (kind == File::BodyCut)
        file.data.pop_back();
    // One byte of version plus four of checksum: the checksum covers neither itself nor the
    // version.
    const std::size_t start = 5;
    const uint32_t crc = Crc32(file.data.size() - start, file.data.data() + start);
    std::memcpy(file.data.data() + 1, &crc, 4);
    // One bit changes after the sum was stored, so length and version still look right and only
    // the checksum gives the file away.
    if (kind == File::Broken)
        file.data.back() ^= 0x01;
    return file.data;
}

void Place(const std::string& name, File kind, double playTime)
{
    if (kind != File::Missing)
        WriteSaveFileRaw(name, SaveBytes(kind, playTime));
}

class ProfileSavesTest : public test::SaveFolderTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last. The setting has to be declared
        // before a test scans or selects a profile, and its default of 0 makes slot 0 current in
        // the tests that load and save.
        SaveFolderTest::SetUp();
        settings_ = std::make_unique<SettingsHandler>();
        settings_->Declare("Session.CurrentProfile", "", Variant(0), SettingPersistence::Persistent,
                           SettingVisibility::Internal);
    }
    void TearDown() override
    {
        settings_.reset();
        SaveFolderTest::TearDown();
    }
    std::unique_ptr<SettingsHandler> settings_;
};

TEST_F(ProfileSavesTest, ScanOutcomesPerSlot)
{
    const struct
    {
        // The main file has play time 100 and the backup 200, so the expected time shows which one
        // the scan took. A slot with no files at all is readable and offers a new campaign; a slot
        // whose files are all unusable is neither.
        File main, backup;
        bool readable;
        const char* fileName;
        double playTime;
        bool newCampaign;
    } cases[] = {
        {File::Missing, File::Missing, true, "", 0.0, true},
        {File::Valid, File::Missing, true, "savegame_001.dat", 100.0, true},
        {File::Valid, File::Broken, true, "savegame_001.dat", 100.0, true},
        {File::Broken, File::Valid, true, "savegame_001.dat.backup", 200.0, true},
        {File::Missing, File::Valid, true, "savegame_001.dat.backup", 200.0, true},
        {File::Broken, File::Missing, false, "", 0.0, false},
        {File::Broken, File::Broken, false, "", 0.0, false},
        {File::Missing, File::Broken, false, "", 0.0, false},
        {File::Version0, File::Missing, true, "savegame_001.dat", 100.0, true},
        {File::Version2, File::Valid, true, "savegame_001.dat.backup", 200.0, true},
        {File::Version2, File::Missing, false, "", 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.main)) + "/" + std::to_string(static_cast<int>(c.backup)));
        // Place leaves files alone for Missing, so without this the main file of the case before
        // would still be there.
        Clear();
        Place("savegame_001.dat", c.main, 100.0);
        Place("savegame_001.dat.backup", c.backup, 200.0);
        ProfileSaves profiles;
        // A name left over from earlier must be overwritten even when the scan finds no file for
        // the slot.
        profiles.Slots[1].FileName = "stale";
        ScanProfileSaves(profiles);
        ASSERT_EQ(profiles.FileNames,
                  (std::vector<std::string>{"savegame_000.dat", "savegame_001.dat", "savegame_002.dat"}));
        const ProfileSaveSlot& slot = profiles.Slots[1];
        EXPECT_EQ(slot.Readable, c.readable);
        EXPECT_EQ(slot.FileName, c.fileName);
        EXPECT_EQ(slot.Summary.PlayTime, c.playTime);
        EXPECT_EQ(slot.Summary.NewCampaign, c.newCampaign);
        for (int other : {0, 2}) {
            EXPECT_TRUE(profiles.Slots[other].Readable);
            EXPECT_TRUE(profiles.Slots[other].FileName.empty());
        }
    }
}

TEST_F(ProfileSavesTest, EveryTruncationOrFlipOfTheMainFileFallsBackToTheBackup)
{
    // The good bytes carry 100 and the backup 200, so a damaged main file that was accepted after
    // all would show in the play time.
    const std::vector<std::uint8_t> good = SaveBytes(File::Valid, 100.0);
    Place("savegame_000.dat.backup", File::Valid, 200.0);
    auto expectBackup = [](const std::vector<std::uint8_t>& main, const std::string& what) {
        WriteSaveFileRaw("savegame_000.dat", main);
        ProfileSaves profiles;
        ScanProfileSaves(profiles);
        EXPECT_EQ(profiles.Slots[0].FileName, "savegame_000.dat.backup") << what;
        EXPECT_EQ(profiles.Slots[0].Summary.PlayTime, 200.0) << what;
    };
    // Runs from an empty file to one byte short; the full length is left out because that file is
    // valid.
    for (std::size_t length = 0; length < good.size(); ++length)
        expectBackup(std::vector<std::uint8_t>(good.begin(), good.begin() + long(length)),
                     "length " + std::to_string(length));
    // Byte 0 is the version, outside the checksummed range, so the reader has to refuse it by its
    // value. Flips in bytes 1 to 4 change the stored sum, and later ones the data it is computed
    // over.
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::vector<std::uint8_t> flipped = good;
        flipped[i] ^= 0x20;
        expectBackup(flipped, "byte " + std::to_string(i));
    }
}

TEST_F(ProfileSavesTest, CurrentSlotComesFromTheSettingClamped)
{
    const struct
    {
        // With three slots the valid range is 0 to 2, so 7 becomes 2 and -1 becomes 0.
        int stored, slot;
    } cases[] = {{7, 2}, {-1, 0}, {1, 1}};
    for (const auto& c : cases) {
        settings_->SetValue("Session.CurrentProfile", Variant(c.stored));
        ProfileSaves profiles;
        ScanProfileSaves(profiles);
        EXPECT_EQ(profiles.CurrentSlot, c.slot) << c.stored;
    }
    ProfileSaves profiles;
    SelectProfile(profiles, 2);
    EXPECT_EQ(profiles.CurrentSlot, 2);
    EXPECT_EQ(settings_->GetInt("Session.CurrentProfile"), 2);
    // A slot that does not exist is never made current.
    for (int wrong : {3, -1}) {
        // Selecting ignores a bad slot where the scan would clamp it. Only -1 tells the two apart:
        // clamped it would give 0, while 3 would give 2 either way.
        SelectProfile(profiles, wrong);
        EXPECT_EQ(profiles.CurrentSlot, 2) << wrong;
        EXPECT_EQ(settings_->GetInt("Session.CurrentProfile"), 2) << wrong;
    }
}

TEST_F(ProfileSavesTest, DeleteRemovesSaveAndBackupEvenWhenTheSlotShowedTheBackup)
{
    Place("savegame_002.dat", File::Broken, 1.0);
    Place("savegame_002.dat.backup", File::Valid, 2.0);
    Place("savegame_000.dat", File::Valid, 3.0);
    ProfileSaves profiles;
    ScanProfileSaves(profiles);
    // The slot names the backup here, so deleting just the file it names would leave the broken
    // main file behind.
    ASSERT_EQ(profiles.Slots[2].FileName, "savegame_002.dat.backup");
    DeleteProfileSave(profiles, 2);
    EXPECT_FALSE(std::filesystem::exists(test::SaveFolder() / "savegame_002.dat"));
    EXPECT_FALSE(std::filesystem::exists(test::SaveFolder() / "savegame_002.dat.backup"));
    EXPECT_TRUE(std::filesystem::exists(test::SaveFolder() / "savegame_000.dat"));
    // The slot in memory is reset by the deletion itself, with no new scan.
    EXPECT_TRUE(profiles.Slots[2].FileName.empty());
    EXPECT_TRUE(profiles.Slots[2].Summary.NewCampaign);
    DeleteProfileSave(profiles, 2); // nothing left to delete
}

TEST_F(ProfileSavesTest, LoadingAfterTheScanUsesTheGoodBackupAndRestoresIt)
{
    Place("savegame_000.dat", File::Broken, 1.0);
    Place("savegame_000.dat.backup", File::Valid, 250.0);
    const std::vector<std::uint8_t> backup = ReadSaveFile("savegame_000.dat.backup");
    ProfileSaves profiles;
    ScanProfileSaves(profiles);

    Persistent p;
    GameSessionState session;
    std::string error;
    ASSERT_TRUE(LoadSaveGame(profiles, p, session, nullptr, &error)) << error;
    EXPECT_EQ(p.Summary.PlayTime, 250.0);
    // Loading from the backup also puts its bytes under the main name, replacing the broken file,
    // and the slot then names the main file.
    EXPECT_EQ(ReadSaveFile("savegame_000.dat"), backup);
    EXPECT_EQ(profiles.Slots[0].FileName, "savegame_000.dat");
}

// A main file that opens but fails to load gives way to a whole backup that differs from it, as a
// main file that does not open does; after that the backup stands under the main name and a
// second failure has nothing to fall back to.
TEST_F(ProfileSavesTest, AMainFileThatOpensButFailsToLoadFallsBackToAWholeBackup)
{
    const struct
    {
        const char* name;
        File main;
        File backup;
        bool fallsBack;
    } cases[] = {
        {"whole backup", File::BodyCut, File::Valid, true},
        {"no backup", File::BodyCut, File::Missing, false},
        {"broken backup", File::BodyCut, File::Broken, false},
        {"backup as cut as the main", File::BodyCut, File::BodyCut, false},
        {"the scan took the backup already", File::Broken, File::Valid, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The main file is overwritten in each case, but a Missing backup would leave the previous
        // one standing.
        std::filesystem::remove(test::SaveFolder() / "savegame_000.dat.backup");
        Place("savegame_000.dat", c.main, 1.0);
        // A cut backup gets the play time of the main file, so both hold the same bytes and
        // falling back would only repeat the failure.
        Place("savegame_000.dat.backup", c.backup, c.backup == File::BodyCut ? 1.0 : 250.0);
        ProfileSaves profiles;
        ScanProfileSaves(profiles);
        Persistent p;
        GameSessionState session;
        std::string error;
        // The cut file passes the scan and fails in the load. With a Broken main file the scan has
        // already switched to the backup, so a load would succeed and is skipped.
        if (c.main == File::BodyCut)
            ASSERT_FALSE(LoadSaveGame(profiles, p, session, nullptr, &error));
        ASSERT_EQ(FallBackToProfileBackup(profiles), c.fallsBack);
        if (!c.fallsBack)
            continue;
        EXPECT_EQ(profiles.Slots[0].FileName, "savegame_000.dat.backup");
        EXPECT_EQ(profiles.Slots[0].Summary.PlayTime, 250.0);
        EXPECT_TRUE(profiles.Slots[0].Readable);
        const std::vector<std::uint8_t> backup = ReadSaveFile("savegame_000.dat.backup");
        Persistent loaded;
        ASSERT_TRUE(LoadSaveGame(profiles, loaded, session, nullptr, &error)) << error;
        EXPECT_EQ(loaded.Summary.PlayTime, 250.0);
        EXPECT_EQ(ReadSaveFile("savegame_000.dat"), backup);
        // The load has copied the backup over the main file, so the two are now equal. Refusing
        // here keeps a caller that retries after each failure from going round forever.
        EXPECT_FALSE(FallBackToProfileBackup(profiles));
    }
}

TEST_F(ProfileSavesTest, SavingAfterTheScanKeepsTheGoodBackup)
{
    Place("savegame_000.dat", File::Broken, 1.0);
    Place("savegame_000.dat.backup", File::Valid, 250.0);
    const std::vector<std::uint8_t> backup = ReadSaveFile("savegame_000.dat.backup");
    ProfileSaves profiles;
    ScanProfileSaves(profiles);

    Persistent p;
    p.Summary.DifficultyName = "Regular";
    p.Summary.PlayTime = 300.0;
    // The main file on disk is broken, so a save that moved it over the backup would destroy the
    // only good copy.
    ASSERT_TRUE(WriteSaveGame(profiles, p, GameSessionState{}, nullptr, false));
    EXPECT_EQ(ReadSaveFile("savegame_000.dat.backup"), backup);

    // A fresh scan reads the result from disk: 300 is the new save, 250 would be the backup.
    ProfileSaves rescanned;
    ScanProfileSaves(rescanned);
    EXPECT_EQ(rescanned.Slots[0].FileName, "savegame_000.dat");
    EXPECT_EQ(rescanned.Slots[0].Summary.PlayTime, 300.0);
}

TEST_F(ProfileSavesTest, BrokenSaveLoadsAsFailureWithItsReason)
{
    Place("savegame_000.dat", File::Broken, 1.0);
    ProfileSaves profiles;
    ScanProfileSaves(profiles);
    Persistent p;
    GameSessionState session;
    std::string error;
    // The scan leaves this slot without a file name, yet the load still has to report why the main
    // file was refused.
    EXPECT_FALSE(LoadSaveGame(profiles, p, session, nullptr, &error));
    EXPECT_EQ(error, "Invalid checksum");
}

// The running game's part of the file, failing the way a damaged section can make a reader fail.
struct ThrowingSections : SaveBodySections
{
    // Must be set before Read, since calling an empty std::function throws an exception of its
    // own.
    std::function<void()> fail;

    void Write(OutputArchive& archive) const override { archive.WriteVarUInt(7); }
    void Read(InputArchive& archive) override
    {
        // Takes back the value Write stored, so the failure comes from the middle of a section
        // that was sound up to there.
        archive.ReadVarUInt();
        fail();
    }
};

TEST_F(ProfileSavesTest, AnyFailureInsideTheSectionsIsABrokenSave)
{
    const struct
    {
        const char* name;
        std::function<void()> fail;
        // The text of std::bad_alloc differs between standard libraries, so it is taken from the
        // exception itself.
        std::string reason;
    } cases[] = {
        {"corrupt data", [] { InputArchive::Fail("Invalid version"); }, "Invalid version"},
        {"release assertion", [] { ThrowAssertReleaseError("Invalid GameState"); }, "Invalid GameState"},
        {"allocation", [] { throw std::bad_alloc(); }, std::bad_alloc().what()},
        {"out of range", [] { throw std::out_of_range("index 9"); }, "index 9"},
    };
    Persistent p;
    p.Summary.DifficultyName = "Regular";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileSaves profiles;
        ScanProfileSaves(profiles);
        ThrowingSections body;
        body.fail = c.fail;
        ASSERT_TRUE(WriteSaveGame(profiles, p, GameSessionState{}, &body, false));
        Persistent loaded;
        GameSessionState session;
        std::string error;
        // Whatever type is thrown, the load must return false and pass on its text instead of
        // letting the exception out.
        EXPECT_FALSE(LoadSaveGame(profiles, loaded, session, &body, &error));
        EXPECT_EQ(error, c.reason);
    }
}

TEST_F(ProfileSavesTest, WritingAnArchiveReportsWhatHappened)
{
    Persistent p;
    p.Summary.DifficultyName = "Regular";
    p.Summary.PlayTime = 42.0;
    const std::shared_ptr<OutputArchive> archive = BeginSaveArchive();
    WriteSaveSections(*archive, p, GameSessionState{}, nullptr, false);
    SealSaveArchive(*archive);
    // Copied after sealing, so it can be compared byte for byte with the file written at the end.
    const std::vector<std::uint8_t> bytes = test::BytesOf(*archive);

    ProfileSaves profiles;
    ScanProfileSaves(profiles);
    // Slot 0 is current, so an empty name here leaves the write without a target; it must say so
    // and touch neither the folder nor the slot.
    profiles.FileNames[0].clear();
    EXPECT_EQ(WriteSaveFileOf(profiles, *archive, p.Summary), SaveWriteResult::NoFileName);
    EXPECT_TRUE(std::filesystem::is_empty(test::SaveFolder()));
    EXPECT_TRUE(profiles.Slots[0].FileName.empty());

    ScanProfileSaves(profiles);
    // A directory under the temporary name keeps the file from being created there. The write
    // fails before a main file appears, and the slot keeps its old state.
    std::filesystem::create_directories(test::SaveFolder() / "savegame_000.dat.temp");
    EXPECT_EQ(WriteSaveFileOf(profiles, *archive, p.Summary), SaveWriteResult::Failed);
    EXPECT_FALSE(std::filesystem::exists(test::SaveFolder() / "savegame_000.dat"));
    EXPECT_TRUE(profiles.Slots[0].FileName.empty());

    std::filesystem::remove(test::SaveFolder() / "savegame_000.dat.temp");
    // The same sealed archive is written after two failed attempts, so a failure must leave it
    // usable. Success updates the slot from the summary passed in, without a new scan.
    EXPECT_EQ(WriteSaveFileOf(profiles, *archive, p.Summary), SaveWriteResult::Written);
    EXPECT_EQ(ReadSaveFile("savegame_000.dat"), bytes);
    EXPECT_EQ(profiles.Slots[0].FileName, "savegame_000.dat");
    EXPECT_EQ(profiles.Slots[0].Summary.PlayTime, 42.0);
}

} // namespace
} // namespace qrn
