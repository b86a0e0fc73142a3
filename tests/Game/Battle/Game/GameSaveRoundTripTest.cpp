// Saves of a running battle read back whole: saved, loaded into a new game and saved again they give
// the same file, the ships' records write the same after a read, and a campaign saved by an older
// program is restamped and gets its inventory size again when it is loaded.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Crc32.h"
#include "Game/Battle/Game.h"
#include "Game/Persistence/CampaignRules.h"
#include "Game/World/Effect.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/World.h"
#include "tests/Game/Battle/Game/GameTestSupport.h"

namespace qrn {
namespace game_save_round_trip_test {

using Bytes = std::vector<std::uint8_t>;

Bytes Written(const TileMap& map)
{
    OutputArchive archive(4096);
    map.Write(archive);
    return Bytes(archive.GetData(), archive.GetData() + archive.GetLength());
}

std::vector<const TileMap*> TileMapsOf(const World& world)
{
    std::vector<const TileMap*> maps;
    for (const auto& [id, entity] : world.registry.View(EntityType::TileMap))
        maps.push_back(static_cast<const TileMap*>(entity));
    return maps;
}

// The decals the World's ships keep of their patch layers.
std::size_t CountDecals(const World& world)
{
    std::size_t decals = 0;
    for (const TileMap* map : TileMapsOf(world)) {
        for (const auto& layer : map->Layers) {
            for (const SourceLayer& source : layer->Sources)
                decals += source.Layer != nullptr ? source.Layer->Decals.size() : 0;
        }
    }
    return decals;
}

// Where the two files part after their checksums, for the failure message.
std::string FirstDifference(const Bytes& a, const Bytes& b)
{
    std::size_t at = 5;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const auto around = [at](const Bytes& bytes) {
        std::string text;
        for (std::size_t i = at >= 24 ? at - 24 : 0; i < bytes.size() && i < at + 24; ++i) {
            const char c = static_cast<char>(bytes[i]);
            text += c >= 32 && c < 127 ? std::string(1, c) : "\\" + std::to_string(bytes[i]);
        }
        return text;
    };
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
           std::to_string(at) + ":\n  " + around(a) + "\n  " + around(b);
}

class GameSaveRoundTripTest : public test::GameFixture
{};

TEST_F(GameSaveRoundTripTest, ARunningBattleLoadsAndSavesToTheSameBytes)
{
    for (const char* encounter : {"cowbot_outpost", "cowbot_derelict"}) {
        SCOPED_TRACE(encounter);
        Build(encounter);
        Run(420);
        ASSERT_EQ(game->GetSession().GetGameState(), GameState::Tactics);
        const std::size_t decals = CountDecals(game->GetWorld());
        const std::size_t maps = TileMapsOf(game->GetWorld()).size();
        ASSERT_GE(maps, 2u);
        // An effect switched on by its event comes back waiting for the event again, as a load
        // wants it; with those off the loaded battle is the saved one.
        for (const auto& [id, entity] : game->GetWorld().registry.View(EntityType::Effect)) {
            auto& effect = static_cast<Effect&>(*entity);
            if (!effect.onEvent.empty())
                effect.on = false;
        }
        const Bytes first = SaveNow();
        ASSERT_GT(first.size(), 5u);

        BuildLoaded();
        EXPECT_EQ(TileMapsOf(game->GetWorld()).size(), maps);
        EXPECT_EQ(CountDecals(game->GetWorld()), decals);
        const Bytes second = SaveNow();
        EXPECT_TRUE(first == second) << FirstDifference(first, second);
    }
}

TEST_F(GameSaveRoundTripTest, ALoadedGameSavesWhatItLoaded)
{
    const struct
    {
        const char* encounter;
        int steps;
    } cases[] = {{"", 0}, {"cowbot_outpost", 420}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encounter);
        Build(c.encounter);
        Run(c.steps);
        SaveNow();
        BuildLoaded();
        const Bytes loaded = SaveNow();
        BuildLoaded();
        const Bytes again = SaveNow();
        EXPECT_TRUE(loaded == again) << FirstDifference(loaded, again);
    }
}

TEST_F(GameSaveRoundTripTest, AShipsRecordWritesTheSameAfterItIsRead)
{
    Build("cowbot_outpost");
    Run(1);
    ASSERT_GT(CountDecals(game->GetWorld()), 0u) << "the sample ships' patches carry decals";
    for (const TileMap* map : TileMapsOf(game->GetWorld())) {
        SCOPED_TRACE(map->id.value);
        const Bytes first = Written(*map);
        TileMap read;
        InputArchive archive(first);
        read.Read(archive);
        EXPECT_EQ(archive.GetRemaining(), 0u);
        const Bytes second = Written(read);
        EXPECT_TRUE(first == second) << FirstDifference(first, second);
    }
}

TEST_F(GameSaveRoundTripTest, AnOlderCampaignIsRestampedAndItsInventorySizedAgainOnLoad)
{
    constexpr std::int32_t kHeldSlots = 77;
    const struct
    {
        const char* version;
        std::int32_t code;
        bool restamped;
    } cases[] = {
        {"2.4.9.9", 20040909, true},
        {"3.1.0.0", 30010000, true}, // the major number is not compared
        {"1.6.0.0", 10060000, false},
        {"2.5.2.1", CampaignRules::kProgramVersionCode, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Build();
        Persistent& campaign = *game->GetSession().persistent;
        campaign.Inventory.ItemTable.Slots = kHeldSlots;
        Bytes file = SaveNow();
        // The writer stamps the version it saves, so the older one goes into the file afterwards:
        // the summary's version word follows its head, two times, the difficulty and seven values.
        const std::size_t at = 5 + 1 + 16 + 1 + campaign.Summary.DifficultyName.size() + 20 + 2;
        ASSERT_LT(at + 4, file.size());
        std::int32_t stored = 0;
        std::memcpy(&stored, file.data() + at, 4);
        ASSERT_EQ(stored, CampaignRules::kProgramVersionCode);
        std::memcpy(file.data() + at, &c.code, 4);
        const std::uint32_t crc = Crc32(file.size() - 5, file.data() + 5);
        std::memcpy(file.data() + 1, &crc, 4);
        std::ofstream(std::filesystem::path(FileHandler::GetPath("", FileHandler::SaveRoot)) / ProfileSaveFileName(0),
                      std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

        BuildLoaded();
        const Persistent& loaded = *game->GetSession().persistent;
        EXPECT_EQ(loaded.Summary.ProgramVersion, c.restamped ? CampaignRules::kProgramVersionCode : c.code);
        if (c.restamped) {
            EXPECT_EQ(loaded.Inventory.ItemTable.Slots, CampaignRules::ComputeInventorySize(loaded));
            EXPECT_NE(loaded.Inventory.ItemTable.Slots, kHeldSlots);
        } else {
            EXPECT_EQ(loaded.Inventory.ItemTable.Slots, kHeldSlots);
        }
    }
}

} // namespace game_save_round_trip_test
} // namespace qrn
