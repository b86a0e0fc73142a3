// fontc <font.ttf> <pixel-size> <code-ranges> <output-base>
//     <output-base>.fnt and <output-base>.png, e.g. fontc DejaVuSans.ttf 18 32-126,160-255 Bundle/Fonts/ingame_small
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "Tools/FontBuilder/Lib/FontBuilder.h"

// Exit status 2 marks a malformed command line, 1 a build or write that threw, and 0 that both
// files were written.
int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: fontc <font.ttf> <pixel-size> <code-ranges> <output-base>\n");
        return 2;
    }
    const std::string sizeText = argv[2];
    qrn::FontTool::FontBuildRequest request;
    request.fontPath = argv[1];
    const auto [end, error] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), request.pixelSize);
    // from_chars stops at the first non-digit without an error, so the end is compared too: "18px"
    // yields 18 but is refused. A size of 0 passes here and is refused by BuildFont.
    if (error != std::errc() || end != sizeText.data() + sizeText.size()) {
        std::fprintf(stderr, "fontc: invalid pixel size \"%s\"\n", argv[2]);
        return 2;
    }
    try {
        request.ranges = qrn::FontTool::ParseCodeRanges(argv[3]);
        // The page is written beside the .fnt, so just its file name is stored.
        request.pageName = std::filesystem::path(argv[4]).filename().string() + ".png";
        qrn::FontTool::WriteBuiltFont(qrn::FontTool::BuildFont(request), argv[4]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontc: %s\n", e.what());
        return 1;
    }
    return 0;
}
