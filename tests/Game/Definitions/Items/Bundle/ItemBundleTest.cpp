// The whole sample bundle loads group by group, the item registry builds from
// it, and the sample items hang together with the rest of the data.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/Items/CharacterBuild.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Items/LootDeck.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "Game/Definitions/Items/LootTables.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Definitions/Items/PickupDeck.h"
#include "Game/Definitions/Items/PickupDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"

namespace qrn {
namespace {

// Built from the source directory fixed at compile time, so the tests don't depend on the working
// directory they're started in.
const std::filesystem::path kContent = std::filesystem::path(QRN_SOURCE_DIR) / "Content";

// Gives each test a complete load of the content folder. The tables, the item registry and the
// loot tables are global, so SetUp builds them from nothing and TearDown empties them again, which
// keeps one test's data out of the next.
class ItemBundle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side from sharing, and deleting, the
        // same folder.
        save_ = std::filesystem::temp_directory_path() / ("qrn_items_bundle_" + std::to_string(::getpid()));
        // Points the user data directory at the scratch folder. It comes before the file handler
        // starts, so nothing set up from here on finds the real one.
        setenv("XDG_DATA_HOME", save_.c_str(), 1);
        FileHandler::Initialize(kContent.string());
        // The order matters: the registry is emptied, the catalogue registers its tables, and only
        // then can the groups 0 to 3 be loaded into them.
        DefinitionTableBase::ResetRegistry();
        RegisterDefinitionCatalogue();
        for (int group = 0; group <= 3; ++group)
            DefinitionLoader::LoadRegistered(group);
        // Has to follow the last group, because the items are built from the tables those loads
        // fill.
        BuildItemRegistry();
    }
    void TearDown() override
    {
        // Items point at their weapon, hat or other definition, so the registry and loot tables
        // are emptied before the definition tables go. The scratch folder is removed last, after
        // the file handler has shut down.
        ItemRegistry::Clear();
        LootTables::Clear();
        DefinitionTableBase::ResetRegistry();
        FileHandler::Shutdown();
        std::filesystem::remove_all(save_);
    }
    std::filesystem::path save_;
};

TEST_F(ItemBundle, RegistryHoldsTheSampleItems)
{
    // The registry must hold exactly as many items as these five tables together; leaving one of
    // them out while building it would make the sum too large.
    EXPECT_EQ(ItemRegistry::Size(), TableOf<LootDefinition>().size() + TableOf<WeaponDefinition>().size() +
                                        TableOf<UtilityDefinition>().size() + TableOf<TreasureDefinition>().size() +
                                        TableOf<HatDefinition>().size());
    const WeaponDefinition* pistol = ItemDefinition::GetByName("pistol").Weapon;
    // Stops the test before the pointer is used below if the item exists but isn't a weapon.
    ASSERT_NE(pistol, nullptr);
    EXPECT_EQ(pistol->Ammo, 2);
    EXPECT_EQ(pistol->RapidFireShots, 2);
    EXPECT_EQ(pistol->Damage.Amount, 3);
    EXPECT_EQ(pistol->Rarity, RarityType::Default);
    // An item has one pointer for each kind of definition, and the one for its own kind must be
    // set.
    EXPECT_NE(ItemDefinition::GetByName("armor_vest").Utility, nullptr);
    EXPECT_NE(ItemDefinition::GetByName("Royalists_tricorne").Hat, nullptr);
    EXPECT_NE(ItemDefinition::GetByName("gold_idol").Treasure, nullptr);
    EXPECT_NE(ItemDefinition::GetByName("loot_crate_small").Loot, nullptr);

    // The sample loot table has two tiers.
    const auto standard = LootTables::Get().find("standard");
    // Reading through the end iterator would be undefined, so a missing table ends the test here.
    ASSERT_NE(standard, LootTables::Get().end());
    EXPECT_EQ(standard->second.size(), 2u);

    const PhysicalObjectDefinition& plank = TableOf<PhysicalObjectDefinition>().Get("debris_crate_plank");
    // Compares the whole mask, so a further collision type in the data would fail as well as a
    // missing one.
    EXPECT_EQ(plank.CollideAgainst, CollisionType::Interior | CollisionType::Debris);
    EXPECT_FLOAT_EQ(plank.ImpulseThreshold.y, 15.0f);
    EXPECT_FLOAT_EQ(plank.SpeedThreshold, 30.0f);
    EXPECT_FLOAT_EQ(plank.Cooldown, 0.3f);

    const PhysicalObjectDefinition& lamp = TableOf<PhysicalObjectDefinition>().Get("hanging_lamp");
    EXPECT_EQ(lamp.CollisionType, CollisionType::Hanging);
    EXPECT_EQ(lamp.CollisionSound, "lamp_hit");
    ASSERT_EQ(lamp.Ropes.size(), 1u);
    EXPECT_EQ(lamp.Ropes[0].Texture, "Props/rope");
    EXPECT_FLOAT_EQ(lamp.Ropes[0].Attach.x, 0.5f);
    EXPECT_FLOAT_EQ(lamp.Ropes[0].Attach.y, 0.0f);
}

TEST_F(ItemBundle, ReferencesBetweenSampleDefinitionsResolve)
{
    const auto& weapons = TableOf<WeaponDefinition>();
    for (std::size_t i = 0; i < weapons.size(); ++i) {
        SCOPED_TRACE(weapons.At(i).Name.c_str());
        // A weapon's projectile is looked up without a test for an empty name, unlike the actors'
        // weapon and hat below, which are optional.
        EXPECT_TRUE(TableOf<ProjectileDefinition>().Contains(weapons.At(i).Projectile.c_str()));
    }
    const auto& actors = TableOf<ActorDefinition>();
    for (std::size_t i = 0; i < actors.size(); ++i) {
        const ActorDefinition& actor = actors.At(i);
        SCOPED_TRACE(actor.Name.c_str());
        if (!actor.Weapon.empty()) {
            // The item must also be of the right kind: a hat named in the Weapon field would be
            // found but have no weapon pointer.
            EXPECT_NE(ItemDefinition::GetByName(actor.Weapon.c_str()).Weapon, nullptr);
        }
        if (!actor.Hat.empty()) {
            EXPECT_NE(ItemDefinition::GetByName(actor.Hat.c_str()).Hat, nullptr);
        }
    }
    const auto& loot = TableOf<LootDefinition>();
    for (std::size_t i = 0; i < loot.size(); ++i) {
        // Both lists are walked in the same way, so a bad name in the fallback content is caught
        // even if no draw ever gets that far.
        for (const auto* content : {&loot.At(i).LootContent, &loot.At(i).FallbackContent}) {
            for (const LootContentGroup& group : *content) {
                for (const LootContentEntry& entry : group) {
                    // An entry without a name refers to no loot table, so there is nothing to
                    // resolve.
                    if (entry.Name.empty())
                        continue;
                    SCOPED_TRACE(entry.Name);
                    EXPECT_TRUE(LootTables::Get().contains(entry.Name));
                }
            }
        }
    }
    // Every pickup card names another deck of its pickup or an item.
    const auto& pickups = TableOf<PickupDefinition>();
    for (std::size_t i = 0; i < pickups.size(); ++i) {
        const PickupDefinition& pickup = pickups.At(i);
        for (const PickupDeckInfo& deck : pickup.Decks) {
            for (const PickupDeckEntry& entry : deck.Entries) {
                SCOPED_TRACE(entry.Name.c_str());
                // A card may lead on to a deck of the same pickup or name an item directly. The
                // item lookup runs only when no deck matches.
                EXPECT_TRUE(pickup.FindDeck(entry.Name.c_str(), pickup.Decks.size()) >= 0 ||
                            ItemDefinition::GetByName(entry.Name.c_str()).Item != nullptr);
            }
        }
    }
}

TEST_F(ItemBundle, CampaignDecksDealFromTheSampleData)
{
    // Fixed arguments instead of a clock or device, so that a failure can be repeated.
    Random random(2026, 12);
    LootDeckStore loot(random);
    // The store is new, so its decks have to be added before anything can be drawn.
    loot.AddMissingDecks();
    const LootTableEntry* drawn = loot.Draw("standard", 2, nullptr);
    ASSERT_NE(drawn, nullptr);
    // Accepts either kind, so the check doesn't hang on which card this draw happens to deal.
    EXPECT_TRUE(drawn->Utility || drawn->Treasure);

    PickupDeckStore pickups(random);
    pickups.AddMissingDecks();
    // Cards can name other decks, but what DrawPickup returns must be an item each time. Ten draws
    // give a nested deck more chances to come up.
    for (int i = 0; i < 10; ++i) {
        const std::string card = pickups.DrawPickup("pickup_supplies");
        EXPECT_NE(ItemDefinition::GetByName(card).Item, nullptr) << card;
    }
}

TEST_F(ItemBundle, CrewMemberBuildsAtTheDefaultDifficulty)
{
    CharacterBuildRequest request;
    request.CharacterName = "crew_gunner";
    // Taken from the constants and not spelled out, so the test follows the data if the default
    // difficulty changes.
    request.DifficultyName = Constants::GetDefault().DefaultDifficulty;
    request.ForPlayer = true;
    StatSourceList sources;
    const auto gunner = ComposeCharacterDefinition(request, sources);
    ASSERT_NE(gunner, nullptr);
    // At the default difficulty the composed character must keep the hit points of its table
    // entry, with nothing scaled or added on the way.
    EXPECT_EQ(gunner->HitPoints, TableOf<ActorDefinition>().Get("crew_gunner").HitPoints);
}

} // namespace
} // namespace qrn
