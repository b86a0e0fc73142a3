// Command-line front of the packer; see README.md.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "Tools/Packer/Lib/DatScrambler.h"
#include "Tools/Packer/Lib/ImpakWriter.h"
#include "Tools/Packer/Lib/ZFileWriter.h"

namespace {

constexpr const char* kUsage = "usage:\n"
                               "  packer z <in> <out>                     pack one file as a .z file\n"
                               "  packer impak <out> <root-dir> [--store] pack a folder as an .impak archive\n"
                               "  packer scramble <in> <out> [<name>]     scramble a .dat file\n"
                               "  packer descramble <in> <out> [<name>]   descramble a .dat file\n"
                               "<name> keys the scramble (default: <in>); only its file name counts.\n";

int Usage()
{
    // Status 2 marks a wrong command line, apart from the 1 that main returns for a failed
    // command.
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Drops the program name, so args[0] is the command and counts towards the size: "z in out" is
    // 3.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage();
    const std::string& command = args[0];
    try {
        // The argument count is part of each test, so a known command with the wrong count ends in
        // the usage text, just like an unknown one.
        if (command == "z" && args.size() == 3) {
            qrn::Packer::WriteZFile(args[1], args[2]);
        } else if (command == "impak" && (args.size() == 3 || (args.size() == 4 && args[3] == "--store"))) {
            // A fourth word can only be --store in this branch, so the count alone decides the
            // last argument.
            qrn::Packer::WriteImpak(args[1], args[2], args.size() == 4);
        } else if ((command == "scramble" || command == "descramble") && (args.size() == 3 || args.size() == 4)) {
            // Both commands make the same call. Without a fourth argument the input path also
            // serves as the key name.
            qrn::Packer::ScrambleDatFile(args[1], args[2], args.size() == 4 ? args[3] : args[1]);
        } else {
            return Usage();
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "packer: %s\n", error.what());
        return 1;
    }
    return 0;
}
