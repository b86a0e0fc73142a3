// spritec set <description.xml> <output-folder> <set-name>
//     spriteset.dat, atlas0.png and atlas0.txt (atlas1 and on when the pictures need more room)
//     and atlas.lst of one sprite set.
// spritec atlases <description.xml> <bundle-folder>
//     Atlases/<name>.png and .txt per atlas, and Atlases/atlases.map.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Tools/SpriteSet/Lib/SpriteSetSource.h"

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "set" && argc == 5) || (mode == "atlases" && argc == 4))) {
        std::fprintf(stderr, "usage: spritec set <description.xml> <output-folder> <set-name>\n"
                             "       spritec atlases <description.xml> <bundle-folder>\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "spritec: cannot read %s\n", argv[2]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const fs::path baseDir = fs::path(argv[2]).parent_path();
    try {
        if (mode == "set") {
            const qrn::SpriteTool::SpriteSetSource source =
                qrn::SpriteTool::ReadSpriteSetSource(text.str(), argv[2], baseDir);
            qrn::SpriteTool::WriteSpriteSetFolder(source, argv[3], argv[4]);
        } else {
            qrn::SpriteTool::WriteGlobalAtlases(text.str(), argv[2], baseDir, argv[3]);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "spritec: %s\n", error.what());
        return 1;
    }
    return 0;
}
