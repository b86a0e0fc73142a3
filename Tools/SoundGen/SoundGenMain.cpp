// soundgen <manifest> <output-folder>: writes one WAV or Ogg Vorbis file per manifest line below
// the folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Tools/SoundGen/Lib/SoundRecipes.h"

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundgen <manifest> <output-folder>\n");
        // Status 2 marks a wrong command line; the failures below return 1.
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "soundgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        // The whole manifest is parsed before the loop starts, so a bad line anywhere in it stops
        // the run before a sound file is written.
        for (const qrn::SoundGen::SoundRecipe& recipe : qrn::SoundGen::ParseSoundRecipes(text.str(), argv[1])) {
            const std::vector<uint8_t> bytes = qrn::SoundGen::RenderSoundFile(recipe);
            const fs::path out = fs::path(argv[2]) / recipe.path;
            // A recipe path may name subfolders, which an output stream does not create by itself.
            fs::create_directories(out.parent_path());
            std::ofstream file(out, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // The encoder reports refused parameters by an empty result, so no bytes count as a
            // failure just like a stream error.
            if (bytes.empty() || !file) {
                std::fprintf(stderr, "soundgen: cannot write %s\n", out.string().c_str());
                return 1;
            }
        }
    } catch (const qrn::SoundGen::RecipeError& error) {
        std::fprintf(stderr, "soundgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
