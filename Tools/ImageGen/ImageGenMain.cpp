// imagegen <recipe-file> <output-folder>: writes one PNG per recipe line below the folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Tools/ImageGen/Lib/ImageRecipes.h"

// All recipes are parsed and painted before the first file is written, so a malformed line
// anywhere leaves the folder untouched. An encoding or write failure stops the run at that
// picture, and those written earlier stay.
int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    if (argc != 3) {
        std::fprintf(stderr, "usage: imagegen <recipe-file> <output-folder>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "imagegen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    // An empty recipe file sets just the fail state of `text`, which is not tested; str() then
    // returns an empty text.
    text << in.rdbuf();
    try {
        for (const qrn::ImageGen::Recipe& recipe : qrn::ImageGen::ParseRecipes(text.str(), argv[1])) {
            const qrn::ImageGen::Picture& p = recipe.picture;
            const std::vector<std::uint8_t> png = qrn::EncodePngImage(p.rgba.data(), p.width, p.height, {});
            const fs::path out = fs::path(argv[2]) / recipe.path;
            // A picture that did not encode leaves no file behind.
            if (png.empty()) {
                std::fprintf(stderr, "imagegen: cannot encode %s\n", out.string().c_str());
                return 1;
            }
            // A recipe path may contain subfolders. Existing folders are no error.
            fs::create_directories(out.parent_path());
            std::ofstream file(out, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            // The stream is tested once for both steps, as a failed open makes the write fail too.
            if (!file) {
                std::fprintf(stderr, "imagegen: cannot write %s\n", out.string().c_str());
                return 1;
            }
        }
    } catch (const qrn::ImageGen::RecipeError& error) {
        std::fprintf(stderr, "imagegen: %s\n", error.what());
        return 1;
    }
    return 0;
}
