/*
 * Checks how sound files are opened, sized, read and refused, using WAV and Ogg bytes built in
 * memory so that each expected length and sample is known. Most tests hand the bytes straight to
 * OpenFromBytes, while those about paths and warnings write files into a temporary content root
 * and mount it before opening by name. Reads are compared with the source PCM for WAV, and with
 * tone amplitudes or an earlier decode for Ogg. The same rules come back throughout: whole frames,
 * a short count at the end unless looping, and an empty name after a failed open. The callback
 * test drives the Ogg read, seek and tell functions directly on one cursor.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Audio/OggFile.h"
#include "Framework/Code/Common/Audio/SoundFile.h"
#include "Framework/Code/Common/Audio/WavFile.h"
#include "Framework/Code/Common/Audio/WavWriter.h"
#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Tools/SoundGen/Lib/OggEncoder.h"
#include "Tools/SoundGen/Lib/SoundCheck.h"
#include "Tools/SoundGen/Lib/SoundSynth.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/ContentWarnings.h"

namespace qrn {
namespace sound_file_test {

constexpr int kRate = 44100;

// PCM bytes counting up, so every offset of a read can be told apart.
std::vector<uint8_t> Ramp(size_t n)
{
    std::vector<uint8_t> bytes(n);
    // The i / 256 term shifts each block of 256 by one. Without it the pattern would repeat every
    // 256 bytes: byte 0 is 0, and byte 256 is 1792 + 1, which wraps to 1.
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}

// The change callback edits the layout before encoding, so a test can make a header disagree with
// the PCM that follows it. Left empty, it gives a plain file with the layout's defaults.
std::vector<uint8_t> Wav(const std::vector<uint8_t>& pcm, const std::function<void(WavLayout&)>& change = {})
{
    WavLayout layout;
    if (change)
        change(layout);
    return EncodeWav(layout, pcm);
}

// Built from a range, not from a C string, so zero bytes inside the sound data are kept.
std::string AsText(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Makes a separate copy in shared ownership. At least one byte is allocated, so empty input still
// gives a pointer that is not null; the real size, 0, is passed beside it by the caller.
SharedBytes Share(const std::vector<uint8_t>& bytes)
{
    SharedBytes shared(new uint8_t[std::max<size_t>(bytes.size(), 1)]);
    std::copy(bytes.begin(), bytes.end(), shared.get());
    return shared;
}

std::vector<uint8_t> Ogg(const std::vector<double>& frequencies, double seconds, int channels)
{
    return SoundGen::EncodeOggVorbis(SoundGen::Tone(frequencies, seconds, channels, kRate), channels, kRate);
}

// Bytes of no format, the same on every run.
std::vector<uint8_t> Garbage(size_t n, uint32_t seed)
{
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) {
        // The unsigned arithmetic wraps at 2^32 by definition, which makes the sequence the same
        // on each platform. The byte is taken from the top because the low bits of such a
        // generator repeat after short cycles.
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

// A buffer that exists but has size 0. Reads size such a buffer themselves, whereas one that
// already has a size limits the read, as the 10-byte buffer in the WAV loop test shows.
SoundBuffer EmptyBuffer()
{
    return std::make_shared<std::vector<uint8_t>>();
}

// Content files in a temporary content root.
class SoundFileTest : public ::testing::Test
{
protected:
    void Add(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        TempEnvironment::WriteFile(environment_.ContentDir() + "/" + path, AsText(bytes));
    }
    // Called after the test's files are written. Tests that work on bytes in memory skip it.
    void Mount() { FileHandler::Initialize(environment_.ContentDir()); }
    // The file handler is shared by all tests in the process, so it is shut down after each one,
    // even those that did not mount. TearDown runs before the fixture's members are destroyed, so
    // the handler lets go before the temporary folder's owner does.
    void TearDown() override { FileHandler::Shutdown(); }

    TempEnvironment environment_;
};

// Covers the four playable layouts. In the expected format 16-bit adds 1 and stereo adds 2 to the
// mono 8-bit value 0x1100, so stereo 16-bit is 0x1103.
TEST_F(SoundFileTest, WavFormatsGiveTheirOpenALFormatAndPcm)
{
    struct Case
    {
        uint16_t channels;
        uint16_t bits;
        int32_t format;
    };
    const Case cases[] = {{1, 8, 0x1100}, {1, 16, 0x1101}, {2, 8, 0x1102}, {2, 16, 0x1103}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.bits) + " bits");
        // 400 divides evenly by the frame sizes 1, 2 and 4, so no case loses bytes to whole-frame
        // rounding.
        const std::vector<uint8_t> pcm = Ramp(400);
        WavFile file;
        const std::vector<uint8_t> bytes = Wav(pcm, [&](WavLayout& l) {
            l.channels = c.channels;
            l.bitsPerSample = c.bits;
            l.sampleRate = 22050;
        });
        ASSERT_TRUE(file.OpenFromBytes("x.wav", Share(bytes), bytes.size()));
        EXPECT_EQ(file.GetFormat(), c.format);
        EXPECT_EQ(file.GetChannels(), c.channels);
        EXPECT_EQ(file.GetBytesPerSample(), c.bits / 8);
        EXPECT_EQ(file.GetBlockAlignment(), c.channels * c.bits / 8);
        EXPECT_EQ(file.GetSampleRate(), 22050);
        EXPECT_EQ(file.GetDataSize(), 400);
        EXPECT_EQ(file.GetName(), "x.wav");
        SoundBuffer buffer = EmptyBuffer();
        // Asks for more than there is: the count stops at 400 and the buffer ends up at exactly
        // that size, since it is compared whole with the PCM.
        EXPECT_EQ(file.Read(1000, false, buffer), 400);
        EXPECT_EQ(*buffer, pcm);
    }
}

TEST_F(SoundFileTest, WavWithAnEighteenByteFmtChunkSkipsTheTwoExtraBytes)
{
    const std::vector<uint8_t> pcm = Ramp(64);
    // Makes the fmt chunk 16 + 2 bytes long. A reader that assumed 16 would look for the data
    // chunk two bytes too early.
    const std::vector<uint8_t> bytes = Wav(pcm, [](WavLayout& l) { l.fmtExtraBytes = 2; });
    WavFile file;
    ASSERT_TRUE(file.OpenFromBytes("x.wav", Share(bytes), bytes.size()));
    SoundBuffer buffer = EmptyBuffer();
    EXPECT_EQ(file.Read(64, false, buffer), 64);
    EXPECT_EQ(*buffer, pcm);
}

// Each case spoils one thing in an otherwise valid mono 16-bit file, unless its name says stereo,
// so a case that opens points to the one check that let it through.
TEST_F(SoundFileTest, BrokenWavHeadersAreRefused)
{
    const std::vector<uint8_t> pcm = Ramp(600);
    // Overwrites four bytes in little-endian order, as RIFF stores its numbers. Offset 16 is the
    // fmt chunk's size, after the 12-byte RIFF header and the 4-byte chunk id; 15 is one below the
    // smallest PCM fmt chunk, and 5000 runs past the 644 bytes of the file.
    auto patched = [&](size_t offset, uint32_t value) {
        std::vector<uint8_t> bytes = Wav(pcm);
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        return bytes;
    };
    // Shortens a valid file. The fmt chunk ends at byte 36, so 36 leaves no data chunk at all, and
    // 40 leaves its id without its size.
    auto cut = [&](size_t size) {
        std::vector<uint8_t> bytes = Wav(pcm);
        bytes.resize(size);
        return bytes;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"a LIST chunk between fmt and data", Wav(pcm, [](WavLayout& l) { l.chunkBetween = "LIST"; })},
        {"not RIFF", Wav(pcm, [](WavLayout& l) { l.riffId = "RIFX"; })},
        {"not WAVE", Wav(pcm, [](WavLayout& l) { l.waveId = "AVI "; })},
        {"fmt size 15", patched(16, 15)},
        {"fmt chunk beyond the file", patched(16, 5000)},
        {"float samples", Wav(pcm, [](WavLayout& l) { l.audioFormat = 3; })},
        {"no channels", Wav(pcm, [](WavLayout& l) { l.channels = 0; })},
        {"three channels", Wav(pcm, [](WavLayout& l) { l.channels = 3; })},
        {"24 bits", Wav(pcm, [](WavLayout& l) { l.bitsPerSample = 24; })},
        {"sample rate 0", Wav(pcm, [](WavLayout& l) { l.sampleRate = 0; })},
        {"data size 2^30", Wav(pcm, [](WavLayout& l) { l.declaredDataSize = 0x40000000u; })},
        {"data size 0", Wav(pcm, [](WavLayout& l) { l.declaredDataSize = 0; })},
        {"no data bytes present", Wav({}, [](WavLayout& l) { l.declaredDataSize = 6000; })},
        {"less than one frame present", Wav({7}, [](WavLayout& l) { l.declaredDataSize = 6000; })},
        {"alignment 0", Wav(pcm, [](WavLayout& l) { l.blockAlignment = 0; })},
        {"alignment 58801", Wav(pcm, [](WavLayout& l) { l.blockAlignment = 58801; })},
        {"alignment 4 for mono 16-bit", Wav(pcm, [](WavLayout& l) { l.blockAlignment = 4; })},
        {"alignment 2 for stereo 16-bit", Wav(pcm,
                                              [](WavLayout& l) {
                                                  l.channels = 2;
                                                  l.blockAlignment = 2;
                                              })},
        {"36 bytes", cut(36)},
        {"the data chunk header cut short", cut(40)},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavFile file;
        EXPECT_FALSE(file.OpenFromBytes("x.wav", Share(c.bytes), c.bytes.size()));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.GetName(), "");
        EXPECT_EQ(file.GetDataSize(), 0);
        // Asks for looping on purpose: with no data to repeat, the read has to return 0 instead of
        // going round forever.
        EXPECT_EQ(file.Read(100, true, EmptyBuffer()), 0);
    }
}

// The declared size here is 2^30 - 16, just under the 2^30 that the refusal test rejects, so the
// header passes and the size is cut down to what is present.
TEST_F(SoundFileTest, AWavClaimingAGibibyteOpensWithTheBytesPresentInWholeFrames)
{
    // Stereo 16-bit: 6002 bytes present, 1500 whole frames.
    const std::vector<uint8_t> pcm = Ramp(6002);
    const std::vector<uint8_t> bytes = Wav(pcm, [](WavLayout& l) {
        l.channels = 2;
        l.declaredDataSize = 0x3FFFFFF0u;
    });
    WavFile file;
    ASSERT_TRUE(file.OpenFromBytes("big.wav", Share(bytes), bytes.size()));
    EXPECT_EQ(file.GetDataSize(), 6000);
    SoundBuffer buffer = EmptyBuffer();
    // The request is as large as the claim, yet the buffer must be sized from the 6000 bytes
    // available and not from the request.
    EXPECT_EQ(file.Read(0x3FFFFFF0u, false, buffer), 6000);
    EXPECT_EQ(buffer->size(), 6000u);
    EXPECT_EQ(*buffer, std::vector<uint8_t>(pcm.begin(), pcm.begin() + 6000));
    EXPECT_EQ(file.Read(100, false, buffer), 0);
}

TEST_F(SoundFileTest, WavReadsLoopRewindAndGiveWholeFrames)
{
    const std::vector<uint8_t> pcm = Ramp(6000);
    const std::vector<uint8_t> bytes = Wav(pcm, [](WavLayout& l) { l.channels = 2; });
    WavFile file;
    ASSERT_TRUE(file.OpenFromBytes("x.wav", Share(bytes), bytes.size()));

    SoundBuffer buffer = EmptyBuffer();
    // One full pass of 6000 bytes plus the first 4000 of the next. The read position is then 4000,
    // which the following reads rely on.
    ASSERT_EQ(file.Read(10000, true, buffer), 10000);
    ASSERT_EQ(buffer->size(), 10000u);
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), buffer->begin()));
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + 4000, buffer->begin() + 6000));

    // 2000 bytes are left of the second pass; without loop the read stops there, then gives 0.
    SoundBuffer rest = EmptyBuffer();
    EXPECT_EQ(file.Read(5000, false, rest), 2000);
    EXPECT_TRUE(std::equal(pcm.begin() + 4000, pcm.end(), rest->begin()));
    EXPECT_EQ(file.Read(5000, false, rest), 0);

    file.Rewind();
    SoundBuffer part = EmptyBuffer();
    // 7 bytes hold one whole 4-byte frame.
    EXPECT_EQ(file.Read(7, false, part), 4);
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + 4, part->begin()));
    // An existing buffer is filled, never overrun.
    SoundBuffer small = std::make_shared<std::vector<uint8_t>>(10);
    EXPECT_EQ(file.Read(1000, false, small), 8);
    EXPECT_TRUE(std::equal(pcm.begin() + 4, pcm.begin() + 12, small->begin()));
}

// Uses one object for all the opens, so state left over from an earlier file would show up in the
// name or size checked later.
TEST_F(SoundFileTest, OpeningAgainClosesFirstAndABadFileFailsOnlyItself)
{
    const std::vector<uint8_t> good = Wav(Ramp(100));
    const std::vector<uint8_t> bad = Wav(Ramp(100), [](WavLayout& l) { l.blockAlignment = 0; });
    Add("good.wav", good);
    Add("bad.wav", bad);
    Mount();
    WavFile file;
    ASSERT_TRUE(file.Open("good.wav"));
    // The good file is already closed when the bad one is refused, so a failed open leaves the
    // object closed and does not fall back to the previous sound.
    EXPECT_FALSE(file.Open("bad.wav"));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetName(), "");
    EXPECT_FALSE(file.Open("missing.wav"));
    ASSERT_TRUE(file.Open("good.wav"));
    // Opening by its own name survives the close that comes first.
    ASSERT_TRUE(file.Open(file.GetName()));
    EXPECT_EQ(file.GetName(), "good.wav");
    EXPECT_EQ(file.GetDataSize(), 100);
}

// A path with a known extension opens that very file; a path without one tries wav before ogg. So
// both/a gives the WAV, though both/a.ogg still reaches the Ogg beside it.
TEST_F(SoundFileTest, OpenSoundFileTriesWavThenOgg)
{
    const std::vector<uint8_t> wav = Wav(Ramp(100));
    const std::vector<uint8_t> ogg = Ogg({440}, 0.1, 1);
    Add("both/a.wav", wav);
    Add("both/a.ogg", ogg);
    Add("only/b.ogg", ogg);
    Add("dotted.b/c.wav", wav);
    // Valid WAV bytes under names that must not open: the extension match is case-sensitive, and
    // mp3 is refused for its extension whatever the content.
    Add("upper/d.WAV", wav);
    Add("other/e.mp3", wav);
    Add("broken/f.wav", Wav(Ramp(100), [](WavLayout& l) { l.declaredDataSize = 0; }));
    Mount();

    struct Case
    {
        const char* path;
        const char* opened; // null: nothing opens
        // Expected type of the opened file; not looked at when nothing opens.
        bool wav;
    };
    const Case cases[] = {
        {"both/a", "both/a.wav", true},
        {"both/a.ogg", "both/a.ogg", false},
        {"only/b", "only/b.ogg", false},
        // A point in a folder name is no extension: the extensions are tried.
        {"dotted.b/c", "dotted.b/c.wav", true},
        {"upper/d.WAV", nullptr, false},
        {"upper/d", nullptr, false},
        {"other/e.mp3", nullptr, false},
        {"missing/g", nullptr, false},
        {"broken/f", nullptr, false},
        {"", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::shared_ptr<SoundFile> file = OpenSoundFile(c.path);
        if (!c.opened) {
            EXPECT_EQ(file, nullptr);
            continue;
        }
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->IsOpen());
        EXPECT_EQ(file->GetName(), c.opened);
        // Checks the concrete class both ways, since the name alone would not prove which decoder
        // was chosen.
        EXPECT_EQ(dynamic_cast<WavFile*>(file.get()) != nullptr, c.wav);
        EXPECT_EQ(dynamic_cast<OggFile*>(file.get()) != nullptr, !c.wav);
    }
    // The extension comes back without its point, and is empty when neither file exists.
    EXPECT_EQ(FindSoundFileExtension("both/a"), "wav");
    EXPECT_EQ(FindSoundFileExtension("only/b"), "ogg");
    EXPECT_EQ(FindSoundFileExtension("missing/g"), "");
}

// A sound file that is there but cut short, random or damaged inside is silent and said once,
// naming the file; it never stops the caller. A missing file is left to the caller to name.
TEST_F(SoundFileTest, DamagedSoundFilesAreSilentAndNamed)
{
    std::vector<uint8_t> cutWav = Wav(Ramp(400));
    // Ends inside the fmt chunk, which covers bytes 20 to 35.
    cutWav.resize(30);
    std::vector<uint8_t> cutOgg = Ogg({440}, 0.1, 1);
    // The first Ogg page of a Vorbis stream takes 58 bytes, so 60 leaves the identification header
    // and loses the comment and setup headers that a decoder needs.
    cutOgg.resize(60);
    // Noise fills several pages; bytes written over the middle break a page's checksum.
    std::vector<uint8_t> holed = SoundGen::EncodeOggVorbis(SoundGen::Noise(1.0, 1, kRate, 7), 1, kRate);
    const std::vector<uint8_t> hole = Garbage(holed.size() / 4, 3);
    // The hole runs from one half to three quarters of the file. The headers at the front and the
    // last page, which gives the length, stay whole, so the file opens and the damage shows up
    // during reading.
    std::copy(hole.begin(), hole.end(), holed.begin() + static_cast<std::ptrdiff_t>(holed.size() / 2));
    const std::string unreadable = ": cannot be read (damaged, cut short or of a kind not played); the sound is silent";
    struct Case
    {
        std::string path;
        std::vector<uint8_t> bytes;
        // False means the file is not written at all, which must produce no warning here.
        bool present;
        bool opens;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"bad/random.wav", Garbage(300, 1), true, false, {"bad/random.wav: WAV sound" + unreadable}},
        {"bad/cut.wav", cutWav, true, false, {"bad/cut.wav: WAV sound" + unreadable}},
        {"bad/random.ogg", Garbage(3000, 2), true, false, {"bad/random.ogg: Ogg sound" + unreadable}},
        {"bad/cut.ogg", cutOgg, true, false, {"bad/cut.ogg: Ogg sound" + unreadable}},
        {"bad/holed.ogg",
         holed,
         true,
         true,
         {"bad/holed.ogg: Ogg sound: its audio data is damaged or ends before its length; the rest is silent"}},
        {"bad/missing.wav", {}, false, false, {}},
        {"good/tone.ogg", Ogg({440}, 0.1, 1), true, true, {}},
    };
    for (const Case& c : cases) {
        if (c.present)
            Add(c.path, c.bytes);
    }
    Mount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Created once per path and outside the rounds, so it gathers what both opens say; a
        // repeated warning would make the list longer than expected.
        test::WarningCapture warnings;
        // Twice: the second time says nothing new.
        for (int round = 0; round < 2; ++round) {
            const std::shared_ptr<SoundFile> file = OpenSoundFile(c.path);
            ASSERT_EQ(file != nullptr, c.opens);
            if (file) {
                SoundBuffer pcm = EmptyBuffer();
                const int32_t got = file->Read(static_cast<uint32_t>(file->GetDataSize()), false, pcm);
                // A short read and a warning must go together: the holed file gives less than its
                // stated size, the good tone gives all of it.
                EXPECT_EQ(got < file->GetDataSize(), !c.warnings.empty());
            }
        }
        EXPECT_EQ(warnings.Said(), c.warnings);
    }
}

// Ogg sound is decoded to 16-bit samples whatever the source, so a frame is 2 bytes per channel:
// the mono case is 11025 frames and 22050 bytes, the stereo one 22050 frames and 88200 bytes.
TEST_F(SoundFileTest, OggDecodesToItsLengthAndFrequency)
{
    struct Case
    {
        int channels;
        double frequency;
        double seconds;
        int32_t format;
    };
    const Case cases[] = {{1, 880, 0.25, 0x1101}, {2, 220, 0.5, 0x1103}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels");
        const std::vector<uint8_t> bytes = Ogg({c.frequency}, c.seconds, c.channels);
        OggFile file;
        ASSERT_TRUE(file.OpenFromBytes("x.ogg", Share(bytes), bytes.size()));
        const int32_t frames = static_cast<int32_t>(c.seconds * kRate);
        EXPECT_EQ(file.GetFormat(), c.format);
        EXPECT_EQ(file.GetChannels(), c.channels);
        EXPECT_EQ(file.GetBytesPerSample(), 2);
        EXPECT_EQ(file.GetBlockAlignment(), c.channels * 2);
        EXPECT_EQ(file.GetSampleRate(), kRate);
        EXPECT_EQ(file.GetDataSize(), frames * c.channels * 2);
        const std::vector<int16_t> samples = SoundGen::DecodeSamples16(file);
        // Must hold before the amplitudes are measured, which index the samples by channel.
        ASSERT_EQ(samples.size(), size_t(frames) * c.channels);
        for (int channel = 0; channel < c.channels; ++channel) {
            // The tone was written at half of full scale; a fifth above it there is nothing.
            EXPECT_NEAR(SoundGen::ToneAmplitude(samples, c.channels, channel, kRate, c.frequency), 0.5, 0.05);
            // Both tones fit whole cycles into the clip (880 Hz and 1320 Hz make 220 and 330 in a
            // quarter second), so the written tone does not leak into the measurement of the
            // other.
            EXPECT_LT(SoundGen::ToneAmplitude(samples, c.channels, channel, kRate, c.frequency * 1.5), 0.02);
        }
    }
}

// Takes one full decode as the reference and compares later reads with it byte for byte, so a
// rewind must bring the decoder back to exactly the same samples.
TEST_F(SoundFileTest, OggReadsLoopAcrossTheEndAndRewind)
{
    const std::vector<uint8_t> bytes = Ogg({660}, 0.2, 2);
    OggFile file;
    ASSERT_TRUE(file.OpenFromBytes("x.ogg", Share(bytes), bytes.size()));
    const uint32_t size = static_cast<uint32_t>(file.GetDataSize());

    SoundBuffer first = EmptyBuffer();
    ASSERT_EQ(file.Read(size, false, first), int32_t(size));
    EXPECT_EQ(file.Read(size, false, EmptyBuffer()), 0);

    file.Rewind();
    SoundBuffer looped = EmptyBuffer();
    // The extra 4000 bytes are 1000 whole stereo frames, so rounding to frames takes nothing off
    // the expected count.
    ASSERT_EQ(file.Read(size + 4000, true, looped), int32_t(size + 4000));
    EXPECT_TRUE(std::equal(first->begin(), first->end(), looped->begin()));
    EXPECT_TRUE(std::equal(first->begin(), first->begin() + 4000, looped->begin() + size));

    file.Rewind();
    SoundBuffer again = EmptyBuffer();
    // 1001 bytes hold 250 whole 4-byte frames.
    ASSERT_EQ(file.Read(1001, false, again), 1000);
    EXPECT_TRUE(std::equal(first->begin(), first->begin() + 1000, again->begin()));
}

// These are mostly well-formed Ogg streams that the player does not accept, together with lengths
// that do not fit and bytes that are no complete stream.
TEST_F(SoundFileTest, OggFilesOfOtherShapesAreRefused)
{
    const std::vector<int16_t> tone = SoundGen::Tone({440}, 0.1, 1, kRate);
    std::vector<uint8_t> chained = SoundGen::EncodeOggVorbis(tone, 1, kRate, 1);
    const std::vector<uint8_t> second = SoundGen::EncodeOggVorbis(tone, 1, kRate, 2);
    // Putting one complete stream after another is how Ogg chains them; the two were encoded with
    // different last arguments, 1 and 2.
    chained.insert(chained.end(), second.begin(), second.end());
    // Noise fills several pages, so only the last one's length can lie.
    const std::vector<int16_t> noise = SoundGen::Noise(0.5, 1, kRate, 1);
    std::vector<uint8_t> truncated = Ogg({440}, 0.1, 1);
    truncated.resize(60);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The two false lengths need different checks. 2^31 frames is one more than int32_t can hold,
    // while 200 MB fits, so a range check alone would let it through; it has to be weighed against
    // the size of the file.
    const std::vector<Case> cases = {
        {"three channels", Ogg({440}, 0.1, 3)},
        {"two chained streams", chained},
        // 2^31 frames, and 10^8 frames (200 MB) from a few kilobytes.
        {"a length of 2^31 frames", SoundGen::EncodeOggVorbisClaiming(noise, 1, kRate, int64_t(1) << 31)},
        {"a length beyond its bytes", SoundGen::EncodeOggVorbisClaiming(noise, 1, kRate, 100000000)},
        {"a WAV file", Wav(Ramp(100))},
        {"the headers cut short", truncated},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OggFile file;
        EXPECT_FALSE(file.OpenFromBytes("x.ogg", Share(c.bytes), c.bytes.size()));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.GetName(), "");
        EXPECT_EQ(file.Read(100, true, EmptyBuffer()), 0);
    }
    // A shorter claim is taken as it is: the decoder trusts the last page, so only a size check
    // stands between a lie and the allocation.
    const std::vector<uint8_t> shorter = SoundGen::EncodeOggVorbisClaiming(noise, 1, kRate, 4000);
    OggFile file;
    ASSERT_TRUE(file.OpenFromBytes("x.ogg", Share(shorter), shorter.size()));
    EXPECT_EQ(file.GetDataSize(), 4000 * 2);
}

// The callbacks follow the C stdio conventions: seek returns 0 or -1, tell gives the position, and
// read counts whole elements, not bytes.
TEST_F(SoundFileTest, OggCallbacksStayInsideTheBytes)
{
    const std::vector<uint8_t> bytes = Ramp(100);
    InputArchive cursor(bytes);
    struct Seek
    {
        int64_t offset;
        int origin;
        int result;
        long position;
    };
    // The rows share one cursor and depend on their order. From 15, a step of -20 would land at
    // -5, so it fails and the position stays 15. Offset 100, just past the last byte, is allowed
    // and 101 is not; 2^62 tests a huge step, and 7 is none of the three origins.
    const Seek seeks[] = {
        {10, SEEK_SET, 0, 10}, {5, SEEK_CUR, 0, 15},   {-20, SEEK_CUR, -1, 15},  {-1, SEEK_END, 0, 99},
        {0, SEEK_END, 0, 100}, {1, SEEK_END, -1, 100}, {101, SEEK_SET, -1, 100}, {int64_t(1) << 62, SEEK_CUR, -1, 100},
        {0, 7, -1, 100},
    };
    for (const Seek& s : seeks) {
        SCOPED_TRACE(std::to_string(s.offset) + " from " + std::to_string(s.origin));
        EXPECT_EQ(OggFile::SeekCallback(&cursor, s.offset, s.origin), s.result);
        EXPECT_EQ(OggFile::TellCallback(&cursor), s.position);
    }
    ASSERT_EQ(OggFile::SeekCallback(&cursor, 90, SEEK_SET), 0);
    uint8_t out[16] = {};
    // An element size of 0 reads nothing and leaves the cursor at 90, which the next read depends
    // on.
    EXPECT_EQ(OggFile::ReadCallback(out, 0, 4, &cursor), 0u);
    // 10 bytes left: two whole 4-byte elements.
    EXPECT_EQ(OggFile::ReadCallback(out, 4, 4, &cursor), 2u);
    EXPECT_TRUE(std::equal(out, out + 8, bytes.begin() + 90));
    EXPECT_EQ(OggFile::TellCallback(&cursor), 98);
    // The two bytes that did not fill a 4-byte element are still there, and come out once the
    // element size is 1. After that the end is reported as 0.
    EXPECT_EQ(OggFile::ReadCallback(out, 1, 16, &cursor), 2u);
    EXPECT_EQ(OggFile::ReadCallback(out, 1, 16, &cursor), 0u);
}

// Goes through Open and the mounted folder instead of bytes in memory. The empty and the missing
// file fail first on the same object, which must still open the good one afterwards.
TEST_F(SoundFileTest, FilesAreReadThroughTheContentRoot)
{
    const std::vector<uint8_t> ogg = Ogg({550}, 0.15, 1);
    Add("Audio/x.ogg", ogg);
    Add("Audio/empty.ogg", {});
    Mount();
    OggFile file;
    EXPECT_FALSE(file.Open("Audio/empty.ogg"));
    EXPECT_FALSE(file.Open("Audio/missing.ogg"));
    ASSERT_TRUE(file.Open("Audio/x.ogg"));
    EXPECT_EQ(file.GetName(), "Audio/x.ogg");
    const std::vector<int16_t> samples = SoundGen::DecodeSamples16(file);
    EXPECT_NEAR(SoundGen::ToneAmplitude(samples, 1, 0, kRate, 550), 0.5, 0.05);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetName(), "");
}

} // namespace sound_file_test
} // namespace qrn
