// battlesim [--bundle DIR] [--encounter NAME] [--seed N] [--frames N] [--script FILE] [--out FILE] [--roam]
// Without --out the trace goes to standard output; --update FILE writes it over a golden file. With
// --roam no encounter starts: the captain roams the own ship.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Tools/BattleSim/BattleSim.h"

int main(int argc, char** argv)
{
    qrn::BattleSimOptions options;
    options.bundle = std::string(QRN_BINARY_DIR) + "/Bundle";
    std::string outPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--roam") {
            options.roam = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "battlesim: " << arg << " needs a value\n";
            return 2;
        }
        const std::string value = argv[++i];
        if (arg == "--bundle") {
            options.bundle = value;
        } else if (arg == "--encounter") {
            options.encounter = value;
        } else if (arg == "--seed") {
            options.seed = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        } else if (arg == "--frames") {
            options.frames = std::atoi(value.c_str());
        } else if (arg == "--script") {
            std::ifstream in(value);
            std::string error;
            if (!in || !qrn::ReadBattleSimScript(in, options, error)) {
                std::cerr << "battlesim: cannot read the script " << value << ": " << error << "\n";
                return 2;
            }
        } else if (arg == "--out" || arg == "--update") {
            outPath = value;
        } else {
            std::cerr << "battlesim: unknown option " << arg << "\n";
            return 2;
        }
    }
    if (outPath.empty())
        return qrn::RunBattleSim(options, std::cout);
    std::ostringstream trace;
    const int code = qrn::RunBattleSim(options, trace);
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << trace.str();
    return out ? code : 1;
}
