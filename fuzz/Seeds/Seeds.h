#pragma once
// The pieces of the seed generator (SeedMain.cpp).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/Targets/FuzzTargets.h"

namespace qrn {
class Persistent;
struct GameSessionState;
} // namespace qrn

namespace qrn::fuzz {

using Bytes = std::vector<std::uint8_t>;

class SeedWriter
{
public:
    explicit SeedWriter(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Writes <folder>/<target>/<name>; with mustAccept the target must read
    // the seed to its end.
    void Write(const char* target, const std::string& name, const Bytes& bytes, bool mustAccept) const
    {
        const std::filesystem::path dir = folder_ / target;
        std::filesystem::create_directories(dir);
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("Could not write " + (dir / name).string());
        if (mustAccept && FindFuzzTarget(target)->run(bytes.data(), bytes.size()) != FuzzOutcome::Accepted)
            throw std::runtime_error(std::string("Seed refused by its target: ") + target + "/" + name);
    }

private:
    std::filesystem::path folder_;
};

// The sample content's source folder.
inline const std::filesystem::path kSampleContent = std::filesystem::path(QRN_SOURCE_DIR) / "Content";

// A whole file's bytes; throws when it cannot be read.
inline Bytes ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Could not read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline Bytes TextBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// first, then rest.
Bytes Prefixed(std::uint8_t first, const Bytes& rest);

// A campaign over the sample definitions: a new one (with a difficulty, so
// it can be read back) or one with something in every block.
void FillSampleCampaign(Persistent& persistent, bool everyBlock);
// A session with a pending encounter and a playback record.
void FillSampleSession(GameSessionState& session);
// Gives every counter a value.
void RaiseSampleCounters();

// Seeds from the sample content: definition documents, the achievements
// source, the string table and the settings declarations.
void WriteContentSeeds(const SeedWriter& seeds);
// The sample tilesets and patch files, and tile maps built from the sample ships.
void WriteWorldSeeds(const SeedWriter& seeds);
// Saved sequence queues (one step of each kind, and all kinds in one queue), script graphs (empty,
// and one of every engine node type) and saved battles (a
// fresh World's, and one with every world-state item and an entity of each kind).
void WriteBattleSeeds(const SeedWriter& seeds);
// Saves of a running game over the null parts: a new campaign as it is written at once, and a
// headless battle on the sample encounter once its ship has docked.
void WriteGameSeeds(const SeedWriter& seeds);
// The sample territory graphs (each base file with its extensions), small graphs with what the
// loader drops, and space map sections written by the world.
void WriteSpaceSeeds(const SeedWriter& seeds);
// The sample texture rules and small texture rule and atlas files.
void WriteTextureSeeds(const SeedWriter& seeds);
// The sample sound banks and a small bank with every attribute.
void WriteSoundBankSeeds(const SeedWriter& seeds);
// <target>.dict for the targets whose dictionary comes from the content.
void WriteDictionaries(const std::filesystem::path& folder);

} // namespace qrn::fuzz
