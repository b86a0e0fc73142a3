/*
 * Turns manifest text into checked recipes, and recipes into finished sound files.
 * ParseSoundRecipes throws on the first bad line, so its caller gets the whole list or nothing.
 * RenderSoundFile makes the samples and picks the encoder; it repeats none of the checks and so
 * relies on recipes that have passed them.
 */
#include "Tools/SoundGen/Lib/SoundRecipes.h"

#include <sstream>

#include "Framework/Code/Common/Audio/WavWriter.h"
#include "Tools/Manifest/ManifestReader.h"
#include "Tools/SoundGen/Lib/OggEncoder.h"
#include "Tools/SoundGen/Lib/SoundSynth.h"

namespace qrn::SoundGen {

namespace {

constexpr double kMaxSeconds = 600;
constexpr int kMaxChannels = 8;
// With one fixed seed, two noise recipes of the same length and channel count hold the same
// samples.
constexpr uint32_t kNoiseSeed = 43;

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The strict size test asks for at least one character before the tail, so ".wav" alone does
    // not match.
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void CheckPath(const std::string& path, const std::string& where)
{
    if (!EndsWith(path, ".wav") && !EndsWith(path, ".ogg"))
        throw RecipeError(where + "\"" + path + "\" must end in .wav or .ogg");
    // The extension test has passed by now, so the path is not empty and path[0] exists.
    if (path[0] == '/' || path.find("..") != std::string::npos || path.find('\\') != std::string::npos)
        throw RecipeError(where + "\"" + path + "\" must stay inside the output folder");
}

} // namespace

std::vector<SoundRecipe> ParseSoundRecipes(const std::string& text, const std::string& source)
{
    std::vector<SoundRecipe> recipes;
    ManifestReader reader(text, source);
    while (reader.Next()) {
        std::istringstream& in = reader.Rest();
        SoundRecipe r;
        r.path = reader.FirstWord();
        const std::string where = reader.Where();
        CheckPath(r.path, where);
        if (!(in >> r.kind))
            throw RecipeError(where + "no kind after \"" + r.path + "\"");
        if (r.kind != "tone" && r.kind != "chord" && r.kind != "noise")
            throw RecipeError(where + "unknown kind \"" + r.kind + "\"");
        // Written as a negated range test, so that a NaN, for which both comparisons are false,
        // would be refused too.
        if (!(in >> r.seconds) || !(r.seconds > 0 && r.seconds <= kMaxSeconds))
            throw RecipeError(where + "seconds must be a number above 0 and at most " +
                              std::to_string(int(kMaxSeconds)));
        if (!(in >> r.channels) || r.channels < 1 || r.channels > kMaxChannels)
            throw RecipeError(where + "channels must be 1 to " + std::to_string(kMaxChannels));
        double f = 0;
        // Reads until extraction fails. At the end of the line that also sets eof, while a word
        // such as "abc" stops the loop short of it, which the test after the loop turns into an
        // error.
        while (in >> f) {
            // Half the sample rate itself, 22050 Hz, is refused too: each sample of such a sine
            // would fall on a zero crossing.
            if (!(f > 0 && f < kSampleRate / 2.0))
                throw RecipeError(where + "a frequency must lie between 0 and " + std::to_string(kSampleRate / 2) +
                                  " Hz");
            r.frequencies.push_back(f);
        }
        if (!in.eof())
            throw RecipeError(where + "not a number after \"" + r.kind + "\"");
        const size_t n = r.frequencies.size();
        if ((r.kind == "tone" && n != 1) || (r.kind == "chord" && n < 2) || (r.kind == "noise" && n != 0))
            throw RecipeError(where + "\"" + r.kind + "\" takes " +
                              (r.kind == "tone"    ? "one frequency"
                               : r.kind == "chord" ? "two or more frequencies"
                                                   : "no frequency") +
                              ", got " + std::to_string(n));
        if (EndsWith(r.path, ".wav") && r.channels > 2)
            throw RecipeError(where + "a WAV file takes 1 or 2 channels");
        recipes.push_back(std::move(r));
    }
    return recipes;
}

std::vector<int16_t> RenderSamples(const SoundRecipe& recipe)
{
    if (recipe.kind == "noise")
        return Noise(recipe.seconds, recipe.channels, kSampleRate, kNoiseSeed);
    // Tone sums whatever frequencies it gets, so "tone" and "chord" share this path.
    return Tone(recipe.frequencies, recipe.seconds, recipe.channels, kSampleRate);
}

std::vector<uint8_t> RenderSoundFile(const SoundRecipe& recipe)
{
    const std::vector<int16_t> samples = RenderSamples(recipe);
    if (EndsWith(recipe.path, ".wav"))
        return EncodeWav16(samples, static_cast<uint16_t>(recipe.channels), kSampleRate);
    return EncodeOggVorbis(samples, recipe.channels, kSampleRate);
}

} // namespace qrn::SoundGen
