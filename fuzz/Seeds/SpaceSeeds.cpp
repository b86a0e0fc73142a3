// Seeds of the space map's readers: the sample territory graphs, each base file followed by its
// extensions, small graphs with the faults the loader drops, and map sections as the world writes
// them.
#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Space/SpaceMapSection.h"
#include "Game/Space/SpaceWorld.h"
#include "fuzz/Seeds/Seeds.h"
#include "fuzz/Targets/FuzzEnvironment.h"

namespace qrn::fuzz {

namespace {

namespace fs = std::filesystem;

constexpr const char* kShip = "player_ship";

// Files joined with a zero byte between them, as the target cuts them.
Bytes Joined(const std::vector<Bytes>& files)
{
    Bytes joined;
    for (const Bytes& file : files) {
        if (&file != &files.front())
            joined.push_back(0);
        joined.insert(joined.end(), file.begin(), file.end());
    }
    return joined;
}

void WriteGraphSeeds(const SeedWriter& seeds)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& file : fs::directory_iterator(kSampleContent / "SpaceMaps")) {
        if (file.path().extension() == ".ge")
            files.push_back(file.path());
    }
    std::sort(files.begin(), files.end());
    // Every file as a base, with the extensions the program would list for it.
    for (const fs::path& base : files) {
        const std::string prefix = base.stem().string() + "_";
        std::vector<Bytes> parts{ReadFileBytes(base)};
        for (const fs::path& other : files) {
            if (other.stem().string().starts_with(prefix) && parts.size() < static_cast<std::size_t>(kSpaceMapMaxFiles))
                parts.push_back(ReadFileBytes(other));
        }
        seeds.Write("spacemap", base.stem().string(), Joined(parts), true);
    }
    // An unnamed node, an edge to a missing id, an encounter no definition names, a repeated id in
    // an extension.
    seeds.Write("spacemap", "dropped",
                Joined({TextBytes("<SpaceMap><Nodes><Node><Id>1</Id><Name>start</Name><Position>0 0</Position></Node>"
                                  "<Node><Id>7</Id><Position>-40 90</Position><Encounter>no_such</Encounter></Node>"
                                  "</Nodes><Edges><Edge First=\"1\" Second=\"7\"/><Edge First=\"1\" Second=\"9\"/>"
                                  "</Edges></SpaceMap>"),
                        TextBytes("<SpaceMap><Nodes><Node><Id>7</Id><Name>again</Name><RequiredReputation>3"
                                  "</RequiredReputation></Node></Nodes></SpaceMap>"),
                        TextBytes("<SpaceMap><Edges><Edge First=\"7\" Second=\"7\"/></Edges></SpaceMap>")}),
                true);
}

Bytes Section(const SpaceWorld& world)
{
    OutputArchive archive(256);
    SpaceMapSection::Save(archive, world);
    return Bytes(archive.GetData(), archive.GetData() + archive.GetLength());
}

void WriteSectionSeeds(const SeedWriter& seeds)
{
    GameSession session;
    SpaceWorld world(&session);
    world.playerShip = &world.SpawnActor(kShip, {});
    seeds.Write("spacesection", "ship", Section(world), true);

    // Ships with gaps between their ids, a turned heading, and a camera move under way.
    world.nextActorId = 6;
    SpaceActor& other = world.SpawnActor(kShip, {120.0f, -40.0f});
    other.heading = fpVector2(-0.6f, 0.8f);
    other.rotation = 0.35f;
    world.nextActorId = 11;
    world.cameraMove.active = true;
    world.cameraMove.targetPoint = fpVector2(400.0f, -120.0f);
    world.cameraMove.duration = 1.5f;
    world.cameraMove.easing = EasingType::SmoothStep;
    seeds.Write("spacesection", "ships-and-camera", Section(world), true);

    // A counter at its last value: the next spawn wraps around.
    world.nextActorId = std::numeric_limits<std::uint32_t>::max();
    seeds.Write("spacesection", "last-id", Section(world), true);
    world.Clear();
}

} // namespace

void WriteSpaceSeeds(const SeedWriter& seeds)
{
    WriteGraphSeeds(seeds);
    WriteSectionSeeds(seeds);
}

} // namespace qrn::fuzz
