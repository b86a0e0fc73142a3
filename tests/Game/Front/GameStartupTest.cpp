#include <gtest/gtest.h>

#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Engine/SystemHooks.h"
#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Game/Front/GameStartup.h"
#include "Game/Front/PlaceholderState.h"
#include "Game/World/FringeSet.h"

namespace qrn {
namespace {

class GameStartupTest : public ::testing::Test
{
protected:
    void SetUp() override { System::ClearStateFactories(); }
    void TearDown() override
    {
        ReleaseGameDebugDraws();
        System::ClearStateFactories();
    }
};

TEST_F(GameStartupTest, RegistersThePlaceholderAsTheFirstState)
{
    const SystemHooks hooks = MakeGameHooks();
    ASSERT_TRUE(hooks.registerGameTypes);
    hooks.registerGameTypes();
    ASSERT_TRUE(System::HasStateFactory(0));
    auto state = System::CreateState(0, System::MakeStateSwitchCallback(), nullptr);
    EXPECT_NE(dynamic_cast<PlaceholderState*>(state.get()), nullptr);
    // Later states belong to the game and are not there yet.
    EXPECT_EQ(System::CreateState(1, System::MakeStateSwitchCallback(), nullptr), nullptr);
}

TEST_F(GameStartupTest, RegistersTheFringeSetAssetType)
{
    AssetHandler::ClearAssetTypes();
    ASSERT_EQ(AssetHandler::FindAssetType("FringeSet"), nullptr);
    MakeGameHooks().registerGameTypes();
    const AssetTypeRecord* record = AssetHandler::FindAssetType("FringeSet");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(*record->type, typeid(FringeSet));
    EXPECT_NE(std::dynamic_pointer_cast<FringeSet>(record->factory()), nullptr);
    AssetHandler::ClearAssetTypes();
}

TEST_F(GameStartupTest, DebugDrawsLiveFromEngineStartToTheirTeardownHook)
{
    const SystemHooks hooks = MakeGameHooks();
    EXPECT_EQ(GetGameDebugDraw(), nullptr);
    Font font("debug_small", 14);
    SystemComponents components;
    components.debugFont = &font;
    ASSERT_TRUE(hooks.onEngineStarted);
    hooks.onEngineStarted(System::MakeStateSwitchCallback(), &components);
    ASSERT_NE(GetGameDebugDraw(), nullptr);
    ASSERT_NE(GetSpaceMapDebugDraw(), nullptr);
    EXPECT_NE(GetGameDebugDraw(), GetSpaceMapDebugDraw());
    GetGameDebugDraw()->AddText(fpRect(0, 0, 10, 10), "x", 0, 1.0f, PackedColor::White());
    EXPECT_EQ(GetGameDebugDraw()->GetTextCount(), 1u);
    ASSERT_TRUE(hooks.releaseGameDebugDraws);
    hooks.releaseGameDebugDraws();
    EXPECT_EQ(GetGameDebugDraw(), nullptr);
    EXPECT_EQ(GetSpaceMapDebugDraw(), nullptr);
}

} // namespace
} // namespace qrn
