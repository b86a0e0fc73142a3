// battlesim [--bundle DIR] [--encounter NAME] [--seed N] [--frames N] [--script FILE] [--out FILE] [--roam] [--help]
// Without --out the trace goes to standard output; --update FILE writes it over a golden file. With
// --roam no encounter starts: the captain roams the own ship.
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Tools/BattleSim/BattleSim.h"

namespace {

constexpr const char* kUsage =
    "usage: battlesim [--bundle DIR] [--encounter NAME] [--seed N] [--frames N] [--script FILE]\n"
    "                 [--out FILE | --update FILE] [--roam] [--help]\n"
    "  --bundle DIR      the built bundle to run (default: the build's Bundle)\n"
    "  --encounter NAME  the encounter the game starts; one the bundle defines\n"
    "  --seed N          the seed of the program's random generator (default 1)\n"
    "  --frames N        how many 1/60 s frames to run (default 600)\n"
    "  --script FILE     scripted input and popup answers\n"
    "  --out FILE        write the trace to the file instead of standard output\n"
    "  --update FILE     the same, over a golden file\n"
    "  --roam            start no encounter: the captain roams the own ship\n"
    "  --help            print this text\n";

// True when the argument after this option is its value. The list must stay in step with the chain
// in main: an option named here but not handled there falls into the last branch and becomes the
// output path.
bool TakesValue(const std::string& arg)
{
    for (const char* option : {"--bundle", "--encounter", "--seed", "--frames", "--script", "--out", "--update"})
        if (arg == option)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    qrn::BattleSimOptions options;
    // Set before the arguments are read, so a --bundle option replaces it.
    options.bundle = std::string(QRN_BINARY_DIR) + "/Bundle";
    std::string outPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--roam") {
            options.roam = true;
            continue;
        }
        if (!TakesValue(arg)) {
            std::cerr << "battlesim: unknown option " << arg << "\n" << kUsage;
            return 2;
        }
        if (i + 1 >= argc) {
            std::cerr << "battlesim: the option " << arg << " needs a value\n" << kUsage;
            return 2;
        }
        // Moves past the value, so the loop never reads it as an option: "--out --roam" names a
        // file "--roam" and does not turn roaming on.
        const std::string value = argv[++i];
        if (arg == "--bundle") {
            options.bundle = value;
        } else if (arg == "--encounter") {
            options.encounter = value;
        } else if (arg == "--seed") {
            // Text without leading digits becomes 0, as it does for --frames below; neither is
            // refused.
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
        } else {
            // Reached by --out and --update alone, the two names TakesValue accepts that have no
            // branch above. When both are given, the later one wins.
            outPath = value;
        }
    }
    // Holds the trace in memory when a path was given, so the file is opened only after the run
    // has ended. A run that throws or is refused leaves an existing golden file untouched.
    std::ostringstream trace;
    int code = 0;
    try {
        code = qrn::RunBattleSim(options, outPath.empty() ? static_cast<std::ostream&>(std::cout) : trace, std::cerr);
    } catch (const std::exception& error) {
        // A bundle that does not load: no definitions, no run.
        std::cerr << "battlesim: cannot run on the bundle " << options.bundle << ": " << error.what() << "\n";
        return 1;
    }
    if (outPath.empty())
        return code;
    // A run refused before it started leaves the file as it was.
    if (code == 2)
        return code;
    // Binary mode keeps the line ends as the trace wrote them, so a golden file has the same bytes
    // on each platform.
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << trace.str();
    // A file that could not be opened gives 1 even when the run itself succeeded.
    return out ? code : 1;
}
