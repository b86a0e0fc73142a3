/*
 * Base for the item tests, with a helper that turns written archive bytes back into a readable
 * archive. The definition tables, registry, loot index and exclusion list are global state, so a
 * test built on the fixture starts from nothing and has to load its own definitions first.
 */
#pragma once
// Empties the item tables, the registry, the loot-table index and the loot
// exclusions around each test, so no test sees another's items.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Items/LootDeck.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "Game/Definitions/Items/LootTables.h"
#include "Game/Definitions/Items/PickupDefinition.h"
#include "Game/Definitions/Items/TreasureDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"

namespace qrn::test {

class ItemsTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearAll(); }
    void TearDown() override { ClearAll(); }

    static void ClearAll()
    {
        TableOf<LootDefinition>().Clear();
        TableOf<WeaponDefinition>().Clear();
        TableOf<UtilityDefinition>().Clear();
        TableOf<TreasureDefinition>().Clear();
        TableOf<HatDefinition>().Clear();
        TableOf<PickupDefinition>().Clear();
        ItemRegistry::Clear();
        LootTables::Clear();
        LootExclusions().clear();
    }
};

// Copies exactly the GetLength() bytes written so far, so a GetRemaining() of 0 after reading
// shows that the whole output was consumed.
inline InputArchive Reopen(const OutputArchive& out)
{
    return InputArchive(std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.GetLength()));
}

} // namespace qrn::test
