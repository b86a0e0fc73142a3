// The session block: pending encounter, playback record and state checks.
#include "Game/Persistence/GameSessionState.h"
#include "Fixture.h"

namespace qrn {
namespace {

using test::Bytes;
using test::CorruptText;

// Values differ from the defaults where a lost field would otherwise go unnoticed, and the
// floating-point ones are exact in binary, so plain equality holds. Restart stays false while
// Offered is true, which would expose the two flags being swapped.
TEST(GameSessionState, RoundTripKeepsEveryField)
{
    GameSessionState session;
    session.PendingEncounter = std::make_shared<EncounterRequest>();
    session.PendingEncounter->EncounterName = "cowbot_outpost";
    session.PendingEncounter->NodeName = "node_3";
    session.PendingEncounter->Offered = true;
    session.Playback.CurrentTrack = mapped_const_string_ref::Intern("replay_a");
    session.Playback.Elapsed = -3.5f;
    session.Playback.Mode = PlaybackMode::Second;
    session.Playback.Flag = true;
    session.MusicLevel = 0.25f;
    session.State = GameState::Roaming;
    session.SessionClock = 4321.125;
    OutputArchive out(16);
    session.Write(out);

    GameSessionState read;
    InputArchive in(test::BytesOf(out));
    read.Read(in);
    // Nothing may be left over: a reader that stops early would shift whatever follows this block
    // in a save.
    EXPECT_EQ(in.GetRemaining(), 0u);
    ASSERT_TRUE(read.PendingEncounter);
    EXPECT_EQ(read.PendingEncounter->EncounterName, "cowbot_outpost");
    EXPECT_EQ(read.PendingEncounter->NodeName, "node_3");
    EXPECT_FALSE(read.PendingEncounter->Restart);
    EXPECT_TRUE(read.PendingEncounter->Offered);
    EXPECT_EQ(read.Playback.CurrentTrack, "replay_a");
    EXPECT_EQ(read.Playback.Elapsed, -3.5f);
    EXPECT_EQ(read.Playback.Mode, PlaybackMode::Second);
    EXPECT_TRUE(read.Playback.Flag);
    EXPECT_EQ(read.MusicLevel, 0.25f);
    EXPECT_EQ(read.State, GameState::Roaming);
    EXPECT_EQ(read.SessionClock, 4321.125);
}

TEST(GameSessionState, NoPendingEncounterIsOneZeroByte)
{
    GameSessionState session;
    OutputArchive out(16);
    session.Write(out);
    // Byte 0 is the block version and byte 1 tells whether an encounter follows.
    EXPECT_EQ(out.GetData()[1], 0);
    GameSessionState read;
    // Filled beforehand, so the read has to clear the pointer and not merely leave it alone.
    read.PendingEncounter = std::make_shared<EncounterRequest>();
    InputArchive in(test::BytesOf(out));
    read.Read(in);
    EXPECT_FALSE(read.PendingEncounter);
    EXPECT_EQ(read.State, GameState::None);
    EXPECT_EQ(read.MusicLevel, 1.0f);
}

// Lays the block out by hand: version, presence byte, the encounter with its own version, two
// strings and two flags, then playback, music level, state and clock. Version 0 has one more
// string between encounter and playback. Out-of-range arguments go in unchecked, which the refusal
// cases rely on.
Bytes BlockBytes(std::uint32_t version, std::uint8_t mode, std::uint8_t flag, std::uint8_t state)
{
    Bytes b;
    b.Var(version).Byte(1).Var(0).Str("enc").Str("node").Byte(1).Byte(0);
    if (version == 0)
        b.Str("legacy");
    b.Var(0).Str("a").Str("").Raw(1.5f).Raw(2.5f).Byte(mode).Byte(flag);
    b.Raw(0.5f).Byte(state).Raw(77.0);
    return b;
}

// The accepted ranges end at version 1, mode 1, flag 1 and state 2. Each refused row goes one past
// a single limit and keeps the other values valid, so the message can come from that check alone.
TEST(GameSessionState, ReadChecksVersionModeFlagAndState)
{
    const struct
    {
        std::uint32_t version;
        std::uint8_t mode, flag, state;
        const char* error;
    } cases[] = {
        {1, 1, 1, 2, ""},
        {0, 0, 0, 0, ""},
        {2, 0, 0, 0, "Invalid version"},
        {1, 2, 0, 0, "Invalid PlaybackMode"},
        {1, 0, 2, 0, "Invalid bool value"},
        {1, 0, 0, 3, "Invalid GameState"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + std::to_string(c.mode) + " " + std::to_string(c.flag) + " " +
                     std::to_string(c.state));
        GameSessionState session;
        // Must end up empty for both versions: the "legacy" string of version 0 is read past and
        // not kept.
        session.LegacyText = "stale";
        InputArchive archive = BlockBytes(c.version, c.mode, c.flag, c.state).Archive();
        EXPECT_EQ(CorruptText([&] { session.Read(archive); }), c.error);
        if (c.state == 3) {
            // Refused only after the 8-byte value was read.
            EXPECT_EQ(archive.GetRemaining(), 0u);
            EXPECT_EQ(session.SessionClock, 77.0);
        }
        // The encounter is dereferenced just for accepted input, since a refused version gives no
        // promise that one was read.
        if (*c.error == '\0') {
            EXPECT_TRUE(session.LegacyText.empty());
            EXPECT_EQ(session.PendingEncounter->NodeName, "node");
            EXPECT_EQ(session.State, static_cast<GameState>(c.state));
        }
    }
}

} // namespace
} // namespace qrn
