#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qrn::SoundGen {

constexpr int kSampleRate = 44100;

// One manifest line: "<path> <kind> <seconds> <channels> <frequencies...>", kinds:
//   tone   one frequency
//   chord  two or more frequencies, summed
//   noise  no frequency; white noise
// The path's extension picks the file: ".wav" 16-bit PCM, ".ogg" Ogg Vorbis.
struct SoundRecipe
{
    std::string path;
    std::string kind;
    double seconds = 0;
    int channels = 0;
    std::vector<double> frequencies;
};

// A line that does not follow that form.
class RecipeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Every line of a manifest; empty lines and lines starting with '#' are skipped. Errors name the
// source and the line.
std::vector<SoundRecipe> ParseSoundRecipes(const std::string& text, const std::string& source);

// The interleaved samples of a recipe at kSampleRate.
std::vector<int16_t> RenderSamples(const SoundRecipe& recipe);
// The whole file, WAV or Ogg Vorbis by the path's extension.
std::vector<uint8_t> RenderSoundFile(const SoundRecipe& recipe);

} // namespace qrn::SoundGen
