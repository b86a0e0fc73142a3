// The space map's readers of outside data: a territory's graph files, read as the program reads
// them (the base file and its "_*" extensions through the asset cache), and the map's section of
// a save. A graph that loads must hold no edge to a missing node and stand the lookups, bounds and
// searches the map runs over it; a section that loads must save, load and save to the same bytes.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Game/Definitions/Mission/SpaceActorDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Space/SpaceMapAsset.h"
#include "Game/Space/SpaceMapController.h"
#include "Game/Space/SpaceMapGraph.h"
#include "Game/Space/SpaceMapSection.h"
#include "Game/Space/SpacePathFinder.h"
#include "Game/Space/SpaceWorld.h"
#include "fuzz/Targets/FuzzEnvironment.h"

namespace qrn::fuzz {

namespace {

// Searches run from the arrival node to at most this many goals spread over the graph, so a
// graph of many small nodes stays inside the time limit.
constexpr std::size_t kSearchGoals = 8;

// The input cut at its first zero bytes into at most kSpaceMapMaxFiles files; the last takes the rest.
std::vector<std::vector<std::uint8_t>> SplitFiles(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::vector<std::uint8_t>> files(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && files.size() < static_cast<std::size_t>(kSpaceMapMaxFiles)) {
            files.emplace_back();
            continue;
        }
        files.back().push_back(data[i]);
    }
    return files;
}

bool IsNodeOf(const SpaceMapState& map, const SpaceMapNode* node)
{
    const std::vector<SpaceMapNode>& nodes = map.GetNodes();
    return node != nullptr && node >= nodes.data() && node < nodes.data() + nodes.size();
}

// What the map does with a loaded graph: lookups, exits, bounds, the flood and routes.
void CheckGraph(SpaceWorld& world, SpaceMapController& controller, SpacePathFinder& finder)
{
    SpaceMapState& map = world.session->spaceMap;
    for (const SpaceMapEdge& edge : map.GetEdges()) {
        if (map.FindNodeById(edge.first) == nullptr || map.FindNodeById(edge.second) == nullptr)
            std::abort();
    }
    for (const SpaceMapNode& node : map.GetNodes()) {
        const SpaceMapNode* named = map.FindNodeByName(node.name);
        if (named == nullptr || named->name != node.name || map.FindNodeById(node.id)->id != node.id)
            std::abort();
        for (const SpaceMapEdge& edge : map.CollectEdges(node.id)) {
            if (edge.first != node.id && edge.second != node.id)
                std::abort();
        }
    }
    // The sample territories' exits name the sample nodes; a graph that has them gets exits.
    const DefinitionTable<TerritoryDefinition>& territories = TableOf<TerritoryDefinition>();
    for (std::size_t i = 0; i < territories.size(); ++i) {
        const TerritoryDefinition& territory = territories.At(i);
        map.BuildExits(territory.ExitDestinations);
        for (const auto& [id, exit] : map.GetExits()) {
            if (map.FindNodeById(id) == nullptr)
                std::abort();
        }
        SpaceMapNode* exitNode = map.FindExitNodeTo(territory.Name.str());
        if (exitNode != nullptr && !IsNodeOf(map, exitNode))
            std::abort();
    }
    controller.UpdateMapBounds();

    SpaceMapNode* arrival = controller.FindArrivalNode("start", "start");
    if ((arrival == nullptr) != map.GetNodes().empty())
        std::abort();
    controller.ClearReachable();
    finder.MarkReachable(arrival);
    if (arrival == nullptr)
        return;
    const std::size_t count = map.GetNodes().size();
    const std::size_t step = std::max<std::size_t>(1, count / kSearchGoals);
    std::vector<SpaceMapNode*> route;
    for (std::size_t i = 0; i < count; i += step) {
        SpaceMapNode* goal = &map.GetNodes()[i];
        float cost = 0.0f;
        if (!finder.FindPath(arrival, goal, route, cost))
            continue;
        // The route runs back from the goal, one edge per step, to the node after the start.
        if (cost != static_cast<float>(route.size()) || (goal != arrival && route.front() != goal))
            std::abort();
        for (const SpaceMapNode* node : route) {
            if (!IsNodeOf(map, node) || node == arrival)
                std::abort();
        }
    }
}

std::vector<std::uint8_t> SavedSection(const SpaceWorld& world)
{
    OutputArchive archive(256);
    SpaceMapSection::Save(archive, world);
    return std::vector<std::uint8_t>(archive.GetData(), archive.GetData() + archive.GetLength());
}

// A loaded world holds its ship, and no id at or below the counter is handed out again.
void CheckLoadedWorld(SpaceWorld& world)
{
    if (world.playerShip == nullptr || world.FindActor(world.playerShip->id) != world.playerShip)
        std::abort();
    for (const auto& [id, actor] : world.actors) {
        if (actor->id != id || id > world.nextActorId)
            std::abort();
    }
    const std::size_t before = world.actors.size();
    SpaceActor& spawned = world.SpawnActor(world.playerShip->definition->Name.str(), {});
    if (world.actors.size() != before + 1 || world.FindActor(spawned.id) != &spawned)
        std::abort();
    world.Destroy(spawned);
    world.PurgeDestroyed();
}

} // namespace

FuzzOutcome FuzzSpaceMap(const std::uint8_t* data, std::size_t size)
{
    const FuzzEnvironment& environment = FuzzEnvironment::Get();
    static const bool registered = [] {
        AssetHandler::RegisterAssetType<SpaceMapAsset>("SpaceMap");
        return true;
    }();
    (void)registered;
    const std::vector<std::vector<std::uint8_t>> files = SplitFiles(data, size);
    const std::string mapName = SpaceMapFuzzName(static_cast<int>(files.size()));
    // The program's own listing names the files: the base first, then the extensions.
    const std::vector<std::string> paths = SpaceMapAsset::ListFiles(mapName);
    if (paths.size() != files.size())
        std::abort();
    for (std::size_t i = 0; i < files.size(); ++i)
        environment.WriteContentFile(paths[i], files[i].data(), files[i].size());

    // A fresh cache each input: the asset of the last one must not answer for this one.
    AssetHandler assets;
    GameSession session;
    SpaceWorld world(&session);
    SpaceMapController controller(world, &assets);
    SpacePathFinder finder(controller, world);
    return Refusing<std::runtime_error>::Run([&] {
        SpaceMapGraph::LoadTerritory(session.spaceMap, mapName, assets);
        CheckGraph(world, controller, finder);
    });
}

FuzzOutcome FuzzSpaceSection(const std::uint8_t* data, std::size_t size)
{
    FuzzEnvironment::Get();
    const SharedBytes bytes = ExactCopy(data, size);
    GameSession session;
    SpaceWorld world(&session);
    const FuzzOutcome outcome = Refusing<InputArchive::CorruptData>::Run([&] {
        InputArchive input(bytes, static_cast<std::uint32_t>(size));
        SpaceMapSection::Load(input, world);
    });
    if (outcome == FuzzOutcome::Refused)
        return outcome;
    // Saved before the spawn check: a spawn past the last id wraps the counter below loaded ids.
    const std::vector<std::uint8_t> first = SavedSection(world);
    SpaceWorld again(&session);
    try {
        InputArchive reread(first);
        SpaceMapSection::Load(reread, again);
        if (reread.GetRemaining() != 0)
            std::abort();
    } catch (const InputArchive::CorruptData&) {
        std::abort();
    }
    if (SavedSection(again) != first)
        std::abort();
    CheckLoadedWorld(world);
    return outcome;
}

} // namespace qrn::fuzz
