// ircc build <description.xml> <out.irc>: writes a character file.
// ircc canon <description.xml>: prints the description as a dump of its file would print it.
// ircc dump <file.irc>: prints what the game's reader reads from the file.
// ircc check <file.irc>: "ok", or the reader's error text; exit 1 on an error.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Tools/IrcBuild/Lib/IrcDescriptionXml.h"
#include "Tools/IrcBuild/Lib/IrcDump.h"

namespace {

bool ReadWholeFile(const char* path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

int Usage()
{
    std::fprintf(stderr, "usage: ircc build <description.xml> <out.irc>\n"
                         "       ircc canon <description.xml>\n"
                         "       ircc dump <file.irc>\n"
                         "       ircc check <file.irc>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    std::string input;
    if (!ReadWholeFile(argv[2], input)) {
        std::fprintf(stderr, "ircc: cannot read %s\n", argv[2]);
        return 1;
    }
    try {
        if (command == "build" && argc == 4) {
            qrn::IrcWriter::SaveFile(qrn::IrcBuild::ParseDescription(input, argv[2]), argv[3]);
            return 0;
        }
        if (command == "canon" && argc == 3) {
            std::fputs(qrn::IrcBuild::PrintDescription(qrn::IrcBuild::ParseDescription(input, argv[2])).c_str(),
                       stdout);
            return 0;
        }
        if ((command == "dump" || command == "check") && argc == 3) {
            const std::string fileName = std::filesystem::path(argv[2]).filename().string();
            const qrn::IrcBuild::ReadResult result = qrn::IrcBuild::ReadCharacterBytes(
                reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), fileName);
            if (!result.loaded) {
                std::fprintf(stderr, "ircc: %s: %s\n", argv[2], result.message.c_str());
                return 1;
            }
            std::fputs(command == "dump" ? result.dump.c_str() : "ok\n", stdout);
            return 0;
        }
    } catch (const std::runtime_error& error) {
        // Description errors and values a file cannot hold (AssertReleaseError).
        std::fprintf(stderr, "ircc: %s\n", error.what());
        return 1;
    }
    return Usage();
}
