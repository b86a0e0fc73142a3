// The bundle's loot menu: its layout with the row, status strip and prompts and the items it makes,
// every glow and opening effect of the rarities, the opening sounds as cues, its texts, and the
// supply crate whose money comes second among its contents.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Audio/SoundBank.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Game/Battle/LootList.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "Game/Definitions/Items/LootTables.h"
#include "Game/Hud/Menus/LootMenu.h"
#include "Game/Hud/Menus/LootMenuItem.h"
#include "Game/Hud/Menus/LootRarity.h"
#include "Game/Hud/Menus/LootScrollArea.h"
#include "Game/Hud/StatusBar.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/LocalizedText.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn::test {
namespace {

class LootContentTest : public HudContentFixture
{
protected:
    BundleTexts texts_{components_, assets_};
};

// Every rarity's glow, opening effect and sound.
struct RarityParts
{
    int32_t rarity;
    const char* glow;
    const char* effect;
    const char* sound;
};
const RarityParts kRarities[] = {
    {0, "item_glow_common", "open_loot_common", "open_loot"},
    {1, "item_glow_resource", "open_loot_resource", "open_bag"},
    {2, "item_glow_rare", "open_loot_rare", "open_rare_loot"},
    {3, "item_glow_resource", "open_loot_resource", "open_bag"},
    {kLootPlainRarity, "item_glow_resource", nullptr, "open_bag"},
};

TEST_F(LootContentTest, TheMenuHasItsRowStatusAndPromptsAndItsItemsTheirSpriteAndGlow)
{
    auto list = std::make_shared<LootList>();
    LootListEntry& bag = list->entries.emplace_back();
    bag.name = "loot_crate_small";
    bag.children.emplace_back().rarity = 2;
    list->entries.emplace_back().name = "coin_purse";
    auto menu = std::make_shared<LootMenu>(&components_, list);
    ASSERT_NE(menu->row, nullptr);
    EXPECT_FLOAT_EQ(menu->row->scrollFactorX, LootScrollArea::kAcrossFactor);
    ASSERT_NE(menu->statusBar, nullptr);
    EXPECT_NE(menu->statusBar->labelInfo, nullptr);
    ASSERT_NE(menu->bar, nullptr);
    EXPECT_EQ(menu->bar->entries.size(), 2u);
    ASSERT_EQ(menu->ItemCount(), 2u);
    for (size_t i = 0; i < menu->ItemCount(); ++i) {
        const LootMenuItem& item = *menu->ItemAt(i);
        EXPECT_TRUE(item.sprite) << i;
        EXPECT_GT(item.layoutRect.width, 0.0f) << i;
        // Every item fits the row's height.
        EXPECT_LE(item.layoutRect.height, menu->row->layoutRect.height) << i;
        EXPECT_NE(item.glow, nullptr) << i;
    }
    EXPECT_EQ(menu->ItemAt(0)->rarity, 2);
    // The second item starts one spacing right of the first, inside the row's sight once scrolled.
    EXPECT_FLOAT_EQ(menu->ItemAt(1)->layoutRect.x - menu->ItemAt(0)->layoutRect.x, LootMenu::kItemSpacing);
    EXPECT_LT(LootMenu::kItemSpacing, menu->row->layoutRect.width);
    for (const char* key : {"loot_open", "loot_blocked_closed", "loot_blocked_examine", "continue"})
        EXPECT_NE(Localize(key), key) << key;
}

TEST_F(LootContentTest, EveryGlowKeepsGlowingEveryOpeningEffectEndsAndEverySoundIsACue)
{
    SoundBanks banks;
    ASSERT_TRUE(LoadSoundBank("Audio/sounds.xml", banks));
    ASSERT_TRUE(LoadSoundBank("Audio/sounds_ui.xml", banks));
    const CueTable cues = BuildCueTable(banks);
    ParticleManager particles(&assets_, LootMenu::kParticleFile);
    for (const RarityParts& parts : kRarities) {
        SCOPED_TRACE(parts.rarity);
        const LootRarityLook* look = FindLootRarityLook(parts.rarity);
        ASSERT_NE(look, nullptr);
        EXPECT_STREQ(look->glowEffect, parts.glow);
        EXPECT_STREQ(look->openSound, parts.sound);
        EXPECT_TRUE(cues.contains(parts.sound)) << parts.sound;
        const std::shared_ptr<ParticleEffect> glow = particles.CreateEffect(parts.glow);
        ASSERT_NE(glow, nullptr) << parts.glow;
        for (int step = 0; step < 180; ++step)
            glow->Update(1.0f / 60.0f);
        EXPECT_FALSE(glow->IsFinished()) << parts.glow;
        EXPECT_FALSE(glow->GetParticles().empty()) << parts.glow;
        if (parts.effect == nullptr) {
            EXPECT_EQ(look->openEffect, nullptr);
            continue;
        }
        EXPECT_STREQ(look->openEffect, parts.effect);
        const std::shared_ptr<ParticleEffect> opening = particles.CreateEffect(parts.effect);
        ASSERT_NE(opening, nullptr) << parts.effect;
        opening->Update(0.1f);
        EXPECT_FALSE(opening->GetParticles().empty()) << parts.effect;
        for (int step = 0; step < 600 && !opening->IsFinished(); ++step)
            opening->Update(1.0f / 60.0f);
        EXPECT_TRUE(opening->IsFinished()) << parts.effect;
    }
    EXPECT_TRUE(cues.contains(LootMenu::kSkipSound));
    EXPECT_NE(particles.CreateEffect(LootMenu::kSkipEffect), nullptr);
}

// The grant puts a container's money before its other contents; the supply crate has no money of
// its own, an inventory slot shown first and a draw that can only be money, so its money comes
// second at every tier the loot may be drawn at.
TEST_F(LootContentTest, TheSupplyCrateHoldsAnotherEntryBeforeItsMoney)
{
    const LootDefinition* crate = LootDefinition::Find("loot_supply_crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(crate->Container);
    EXPECT_EQ(crate->Money, 0);
    EXPECT_NE(crate->InventorySlots, 0);
    ASSERT_EQ(crate->LootContent.size(), 1u);
    ASSERT_FALSE(crate->LootContent.front().empty());
    BuildItemRegistry();
    for (const LootContentEntry& table : crate->LootContent.front()) {
        SCOPED_TRACE(table.Name);
        for (int32_t tier = 0; tier <= 3; ++tier) {
            const LootEntryList& drawn = LootTables::Find(table.Name, tier + table.TierBias);
            ASSERT_FALSE(drawn.empty()) << tier;
            for (const std::shared_ptr<const LootTableEntry>& entry : drawn) {
                ASSERT_NE(entry->Loot, nullptr) << tier;
                EXPECT_NE(entry->Loot->Money, 0) << tier;
                EXPECT_FALSE(entry->Loot->Container) << tier;
            }
        }
    }
    EXPECT_NE(Localize(crate->LocalizedNameId.str()), crate->LocalizedNameId.str());
}

// The loot screen names each find by its key; a find with money of its own shows the amount in it.
TEST_F(LootContentTest, EveryLootHasItsNameAndAMoneyLootsNameShowsTheAmount)
{
    const DefinitionTable<LootDefinition>& loots = TableOf<LootDefinition>();
    ASSERT_GT(loots.size(), 0u);
    for (size_t i = 0; i < loots.size(); ++i) {
        const LootDefinition& loot = loots.At(i);
        SCOPED_TRACE(loot.Name.str());
        const std::string key = loot.LocalizedNameId.str();
        ASSERT_FALSE(key.empty());
        EXPECT_NE(Localize(key), key);
        if (loot.Money != 0) {
            const std::string named = FormatLocalized(key, "4321");
            EXPECT_NE(named.find("4321"), std::string::npos) << named;
        }
    }
}

} // namespace
} // namespace qrn::test
