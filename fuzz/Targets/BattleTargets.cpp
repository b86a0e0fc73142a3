// The battle's saved blocks: the sequence queue with its steps and event entries, and a saved battle
// (the world-state block, which holds the queue, then the entity block).
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/InertBattleMembers.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceTypes.h"
#include "Game/Battle/Simulator.h"
#include "Game/World/World.h"
#include "fuzz/Targets/FuzzEnvironment.h"

namespace qrn::fuzz {

namespace {

std::vector<std::uint8_t> QueueWritten(const SequenceQueue& queue)
{
    OutputArchive archive(256);
    WriteSequenceQueue(archive, queue);
    return std::vector<std::uint8_t>(archive.GetData(), archive.GetData() + archive.GetLength());
}

std::vector<std::uint8_t> WorldStateWritten(const World& world)
{
    OutputArchive archive(256);
    world.Save(archive);
    return std::vector<std::uint8_t>(archive.GetData(), archive.GetData() + archive.GetLength());
}

// A fresh World with a Simulator over inert members, which empties the World when it goes.
struct BattleUnderTest
{
    World world{nullptr};
    InertBattleMembers members;
    Simulator simulator{world, members.Ports()};

    void Load(InputArchive& input)
    {
        world.Load(input);
        simulator.GetEntitySimulator().LoadEntities(input);
    }
    std::vector<std::uint8_t> Saved() const
    {
        OutputArchive archive(1024);
        world.Save(archive);
        simulator.GetEntitySimulator().SaveEntities(archive);
        return std::vector<std::uint8_t>(archive.GetData(), archive.GetData() + archive.GetLength());
    }
};

} // namespace

FuzzOutcome FuzzBattle(const std::uint8_t* data, std::size_t size)
{
    FuzzEnvironment::Get();
    RegisterSequenceTypes();
    const SharedBytes bytes = ExactCopy(data, size);
    return Refusing<InputArchive::CorruptData>::Run([&] {
        InputArchive input(bytes, static_cast<std::uint32_t>(size));
        BattleUnderTest battle;
        battle.Load(input);
        // What was read writes and reads back whole, with every entity, and the world state writes
        // the same bytes again (hash containers are written in key order).
        BattleUnderTest again;
        InputArchive reread(battle.Saved());
        again.Load(reread);
        // Entities of kinds a save leaves out (a block may still hold one) are not written back.
        const auto saved = std::count_if(battle.world.registry.All().begin(), battle.world.registry.All().end(),
                                         [](const auto& entry) { return EntitySimulator::IsSaved(*entry.second); });
        if (reread.GetRemaining() != 0 || again.world.registry.All().size() != static_cast<std::size_t>(saved) ||
            WorldStateWritten(again.world) != WorldStateWritten(battle.world))
            std::abort();
    });
}

FuzzOutcome FuzzSequence(const std::uint8_t* data, std::size_t size)
{
    FuzzEnvironment::Get();
    // Registration keeps the first creators, so calling it per input changes nothing.
    RegisterSequenceTypes();
    const SharedBytes bytes = ExactCopy(data, size);
    return Refusing<InputArchive::CorruptData>::Run([&] {
        InputArchive input(bytes, static_cast<std::uint32_t>(size));
        SequenceQueue queue;
        ReadSequenceQueue(input, queue);
        // What was read writes, reads back and writes again to the same bytes.
        const std::vector<std::uint8_t> first = QueueWritten(queue);
        SequenceQueue again;
        InputArchive reread(first);
        ReadSequenceQueue(reread, again);
        if (reread.GetRemaining() != 0 || QueueWritten(again) != first)
            std::abort();
    });
}

} // namespace qrn::fuzz
