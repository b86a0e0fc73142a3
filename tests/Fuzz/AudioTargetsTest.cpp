// The sound file targets: what the writers make reaches the end of both reads, broken files are
// refused, and bytes of the other format are refused by each.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Audio/WavWriter.h"
#include "Tools/SoundGen/Lib/OggEncoder.h"
#include "Tools/SoundGen/Lib/SoundSynth.h"
#include "fuzz/Targets/FuzzTargets.h"

namespace qrn::fuzz {
namespace {

// An empty vector arrives as length 0, possibly with a null pointer, so the bodies have to go by
// the length.
FuzzOutcome FeedSound(FuzzFunction body, const std::vector<std::uint8_t>& bytes)
{
    return body(bytes.data(), bytes.size());
}

TEST(AudioFuzzTargets, WrittenSoundsAreReadToTheEndAndBrokenOnesRefused)
{
    // Both encoders get the same samples with the same last two arguments, so the accepted cases
    // differ in format alone.
    const std::vector<int16_t> tone = SoundGen::Tone({700}, 0.1, 2, 22050);
    const std::vector<std::uint8_t> wav = EncodeWav16(tone, 2, 22050);
    const std::vector<std::uint8_t> ogg = SoundGen::EncodeOggVorbis(tone, 2, 22050);
    WavLayout zeroAlignment;
    // The other layout fields keep their defaults, and 100 zero bytes follow as sound data.
    zeroAlignment.blockAlignment = 0;
    const std::vector<std::uint8_t> badWav = EncodeWav(zeroAlignment, std::vector<std::uint8_t>(100));
    std::vector<std::uint8_t> cutOgg = ogg;
    // The first third keeps the start of the stream intact. It has to be refused, not taken for a
    // shorter sound.
    cutOgg.resize(ogg.size() / 3);

    EXPECT_EQ(FeedSound(&FuzzWav, wav), FuzzOutcome::Accepted);
    EXPECT_EQ(FeedSound(&FuzzOgg, ogg), FuzzOutcome::Accepted);
    EXPECT_EQ(FeedSound(&FuzzWav, badWav), FuzzOutcome::Refused);
    EXPECT_EQ(FeedSound(&FuzzWav, ogg), FuzzOutcome::Refused);
    EXPECT_EQ(FeedSound(&FuzzOgg, wav), FuzzOutcome::Refused);
    EXPECT_EQ(FeedSound(&FuzzOgg, cutOgg), FuzzOutcome::Refused);
    EXPECT_EQ(FeedSound(&FuzzWav, {}), FuzzOutcome::Refused);
    EXPECT_EQ(FeedSound(&FuzzOgg, {}), FuzzOutcome::Refused);
    // The bodies above are called directly, so the lookup by name is checked separately.
    EXPECT_NE(FindFuzzTarget("wav"), nullptr);
    EXPECT_NE(FindFuzzTarget("ogg"), nullptr);
}

} // namespace
} // namespace qrn::fuzz
