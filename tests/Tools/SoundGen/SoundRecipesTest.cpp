/*
 * Checks sound recipes from their text down to decoded samples. A recipe line is parsed, then
 * rendered either to raw 16-bit samples or to the bytes of a whole sound file, which the
 * framework's WAV or Ogg reader opens again. The tests do not compare samples one by one; they
 * measure how strong a given frequency is, which still works after the sound has been encoded. The
 * last test sends the recipe list of the Content folder along the same path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "Framework/Code/Common/Audio/OggFile.h"
#include "Framework/Code/Common/Audio/WavFile.h"
#include "Tools/SoundGen/Lib/SoundCheck.h"
#include "Tools/SoundGen/Lib/SoundRecipes.h"

namespace qrn::SoundGen {
namespace {

// A file that cannot be opened gives an empty string and no error, so a caller has to notice the
// empty result itself.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::filesystem::path kContent = std::filesystem::path(QRN_SOURCE_DIR) / "Content";

// Picks the reader by the path's ending: .wav goes to WavFile, anything else to OggFile. Null
// means the reader refused the rendered bytes, which the three-channel case below expects.
std::unique_ptr<SoundFile> OpenRendered(const SoundRecipe& recipe)
{
    const std::vector<uint8_t> bytes = RenderSoundFile(recipe);
    // The readers take SharedBytes and a length. The vector is freed when this function returns,
    // so the content is copied into a buffer with shared ownership.
    SharedBytes shared(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), shared.get());
    if (recipe.path.ends_with(".wav")) {
        auto file = std::make_unique<WavFile>();
        if (file->OpenFromBytes(recipe.path, shared, bytes.size()))
            return file;
    } else {
        auto file = std::make_unique<OggFile>();
        if (file->OpenFromBytes(recipe.path, shared, bytes.size()))
            return file;
    }
    return nullptr;
}

TEST(SoundRecipes, LinesThatBreakTheFormAreNamedWithTheirLine)
{
    struct Case
    {
        const char* line;
        const char* error;
    };
    // The limits are probed at their edges: 0 and 9 channels fall just outside 1 to 8, and 22050
    // Hz itself is already refused. Three channels are within the general limit but still fail for
    // a .wav path.
    const Case cases[] = {
        {"a.mp3 tone 1 1 440", "m:2: \"a.mp3\" must end in .wav or .ogg"},
        {"../a.ogg tone 1 1 440", "m:2: \"../a.ogg\" must stay inside the output folder"},
        {"/a.ogg tone 1 1 440", "m:2: \"/a.ogg\" must stay inside the output folder"},
        {"a.ogg", "m:2: no kind after \"a.ogg\""},
        {"a.ogg hum 1 1 440", "m:2: unknown kind \"hum\""},
        {"a.ogg tone 0 1 440", "m:2: seconds must be a number above 0 and at most 600"},
        {"a.ogg tone x 1 440", "m:2: seconds must be a number above 0 and at most 600"},
        {"a.ogg tone 1 0 440", "m:2: channels must be 1 to 8"},
        {"a.ogg tone 1 9 440", "m:2: channels must be 1 to 8"},
        {"a.ogg tone 1 1 440 x", "m:2: not a number after \"tone\""},
        {"a.ogg tone 1 1 22050", "m:2: a frequency must lie between 0 and 22050 Hz"},
        {"a.ogg tone 1 1 440 550", "m:2: \"tone\" takes one frequency, got 2"},
        {"a.ogg chord 1 1 440", "m:2: \"chord\" takes two or more frequencies, got 1"},
        {"a.ogg noise 1 1 440", "m:2: \"noise\" takes no frequency, got 1"},
        {"a.wav tone 1 3 440", "m:2: a WAV file takes 1 or 2 channels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            ParseSoundRecipes(std::string("# first\n") + c.line + "\n", "m");
            ADD_FAILURE() << "accepted";
        } catch (const RecipeError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

TEST(SoundRecipes, EveryKindRendersWhatItSays)
{
    // The fields are path, kind, seconds, channels and then the frequencies. The blank line and
    // the comment yield no recipe, which leaves four.
    const std::vector<SoundRecipe> recipes = ParseSoundRecipes("\n# comment\n"
                                                               "t.wav tone 0.5 2 1000\n"
                                                               "c.ogg chord 0.5 1 300 700\n"
                                                               "n.wav noise 0.25 1\n"
                                                               "s.ogg tone 0.5 3 500\n",
                                                               "m");
    ASSERT_EQ(recipes.size(), 4u);
    const std::vector<int16_t> tone = RenderSamples(recipes[0]);
    // Samples of the channels are interleaved: half a second times two channels gives kSampleRate
    // values.
    ASSERT_EQ(tone.size(), size_t(kSampleRate));
    // The second channel is measured here, so a tone written to the first one alone would fail. A
    // sound's total amplitude is 0.5, which the two notes of the chord below share at 0.25 each.
    EXPECT_NEAR(ToneAmplitude(tone, 2, 1, kSampleRate, 1000), 0.5, 0.01);
    const std::vector<int16_t> chord = RenderSamples(recipes[1]);
    EXPECT_NEAR(ToneAmplitude(chord, 1, 0, kSampleRate, 300), 0.25, 0.01);
    EXPECT_NEAR(ToneAmplitude(chord, 1, 0, kSampleRate, 700), 0.25, 0.01);
    EXPECT_LT(ToneAmplitude(chord, 1, 0, kSampleRate, 500), 0.02);
    const std::vector<int16_t> noise = RenderSamples(recipes[2]);
    ASSERT_EQ(noise.size(), size_t(kSampleRate / 4));
    const auto [low, high] = std::minmax_element(noise.begin(), noise.end());
    // Noise has no pitch to measure, so its swing is checked instead: silence or a very faint
    // signal would stay within 8000 of zero.
    EXPECT_LT(*low, -8000);
    EXPECT_GT(*high, 8000);
    // Three channels encode (the decoder refuses them, which is what the file is for).
    EXPECT_FALSE(RenderSoundFile(recipes[3]).empty());
    EXPECT_EQ(OpenRendered(recipes[3]), nullptr);
}

TEST(SoundRecipes, TheBundleManifestDecodesToItsOwnFrequencies)
{
    const std::vector<SoundRecipe> recipes =
        ParseSoundRecipes(ReadText(kContent / "Audio/soundgen.txt"), "Audio/soundgen.txt");
    // Without this check an empty list would skip the loop and the test would pass having tested
    // nothing.
    ASSERT_FALSE(recipes.empty());
    // Kept across the recipes, so a frequency that appears twice fails whether it is in two files
    // or in one chord.
    std::set<double> frequencies;
    for (const SoundRecipe& recipe : recipes) {
        SCOPED_TRACE(recipe.path);
        const std::unique_ptr<SoundFile> file = OpenRendered(recipe);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetChannels(), recipe.channels);
        EXPECT_EQ(file->GetSampleRate(), kSampleRate);
        // The size is that of the decoded samples, for Ogg too: rounded frames, times channels,
        // times two bytes for a 16-bit sample.
        EXPECT_EQ(file->GetDataSize(), std::lround(recipe.seconds * kSampleRate) * recipe.channels * 2);
        const std::vector<int16_t> samples = DecodeSamples16(*file);
        // Two frequencies get 0.25 each and may be off by 0.05, far more than the 0.01 allowed
        // above for samples that were never encoded. A recipe without frequencies never uses this
        // value, since the loop does not run.
        const double share = 0.5 / recipe.frequencies.size();
        for (double f : recipe.frequencies) {
            EXPECT_NEAR(ToneAmplitude(samples, recipe.channels, 0, kSampleRate, f), share, 0.2 * share) << f << " Hz";
            // Every file is told apart by its pitch.
            EXPECT_TRUE(frequencies.insert(f).second) << f << " Hz is used twice";
        }
    }
}

} // namespace
} // namespace qrn::SoundGen
