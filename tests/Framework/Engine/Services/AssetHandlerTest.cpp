#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Engine/EngineAssetTypes.h"
#include "Framework/Code/Common/Graphics/AssetSet.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/WorkQueue.h"

#include "ServicesTestSupport.h"
#include "tests/Support/TextureContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace qrn {
namespace {

using namespace std::chrono_literals;

mapped_const_string_ref N(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

class CountingAsset : public Asset
{
public:
    static inline std::atomic<int> loads{0};
    void Load(const std::string&, AssetHandler&) override
    {
        SetState(AssetLoading);
        ++loads;
        SetState(AssetLoaded);
    }
};
class OtherAsset : public CountingAsset
{};
class UnregisteredAsset : public CountingAsset
{};

const char* kAssetSets = R"(<?xml version="1.0"?>
<AssetSets>
  <AssetSet Name="plain"><Counting>a</Counting></AssetSet>
  <AssetSet Name="state" Persistence="state"><Counting>b</Counting></AssetSet>
  <AssetSet Name="high" Persistence="high"><Counting>c</Counting></AssetSet>
  <AssetSet Name="forever" Persistence="forever"><Counting>d</Counting><Counting>d</Counting></AssetSet>
  <AssetSet Name="mixed">
    <Font>Fonts/small</Font>
    <Font Folder="true">Fonts</Font>
    <SpriteSet Folder=" 1">Menus</SpriteSet>
    <Texture>UI/cursor</Texture>
    <Texture>UI/none</Texture>
    <Texture Folder="t">Atlas</Texture>
    <Unknown>x</Unknown>
  </AssetSet>
  <AssetSet Name="derived"><Template>high</Template><Counting>e</Counting></AssetSet>
  <AssetSet Name="derived" Override="true"><Counting>f</Counting></AssetSet>
</AssetSets>
)";

class AssetHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileHandler::Shutdown();
        AssetSetDefinition::Table().Clear();
        AssetHandler::ClearAssetTypes();
        RegisterEngineAssetTypes();
        AssetHandler::RegisterAssetType<CountingAsset>("Counting");
        AssetHandler::RegisterAssetType<OtherAsset>("Other");
        CountingAsset::loads = 0;
        const std::pair<const char*, const char*> files[] = {
            {"Definitions/assetsets.xml", kAssetSets},
            {"Fonts/small.fnt", "font"},
            {"Fonts/big.fnt", "font"},
            {"Menus/game_menus/spriteset.dat", "s"},
            {"Menus/game_menus/atlas.lst", "a"},
            {"Menus/Deep/hud/spriteset.dat", "s"},
            {"Menus/Deep/hud/atlas.lst", "a"},
            {"UI/cursor.png", "png"},
            {"Atlas/one.png", "png"},
            {"Atlas/sub/two.png", "png"},
        };
        for (const auto& [path, text] : files)
            TempEnvironment::WriteFile(env.ContentDir() + "/" + path, text);
        test::WriteTextureContent(env.ContentDir());
        FileHandler::Initialize(env.ContentDir());
        DefinitionLoader::LoadFile(&AssetSetDefinition::Table(), "Definitions/assetsets.xml");
    }
    void TearDown() override
    {
        DestroyWorkQueues();
        AssetSetDefinition::Table().Clear();
        AssetHandler::ClearAssetTypes();
        FileHandler::Shutdown();
    }

    TempEnvironment env;
};

TEST_F(AssetHandlerTest, SameKeySharesOneObjectLoadedOnce)
{
    AssetHandler handler(std::make_unique<TextureHandler>());
    auto a = handler.Get<CountingAsset>(N("x"));
    auto b = handler.Get<CountingAsset>(N("x"));
    auto other = handler.Get<OtherAsset>(N("x"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(static_cast<Asset*>(a.get()), static_cast<Asset*>(other.get()));
    EXPECT_EQ(CountingAsset::loads, 2);
    EXPECT_EQ(a->GetName(), N("x"));
    EXPECT_EQ(a->GetType(), &typeid(CountingAsset));
    EXPECT_EQ(a->GetState(), AssetLoaded);

    EXPECT_EQ(handler.Get<UnregisteredAsset>(N("x")), nullptr);
    EXPECT_FALSE(handler.IsCached(AssetKey(typeid(UnregisteredAsset), N("x"))));
    EXPECT_EQ(handler.GetCachedCount(), 2u);
}

TEST_F(AssetHandlerTest, HandlerWithoutTextureCacheServesAndFlushesAssets)
{
    AssetHandler handler;
    EXPECT_EQ(handler.GetTextureCache(), nullptr);
    EXPECT_NE(handler.Get<CountingAsset>(N("x")), nullptr);
    handler.FlushUnused(static_cast<int>(AssetPersistence::Forever));
    EXPECT_EQ(handler.GetCachedCount(), 0u);
}

#ifndef NDEBUG
using AssetHandlerDeathTest = AssetHandlerTest;

TEST_F(AssetHandlerDeathTest, TexturesOfAHandlerWithoutTextureCacheStopDebugBuilds)
{
    AssetHandler handler;
    EXPECT_DEATH(GetTextureHandler(handler), "made without a TextureHandler");
}
#endif

TEST_F(AssetHandlerTest, ParsePersistenceKeywords)
{
    const std::pair<const char*, AssetPersistence> cases[] = {
        {"normal", AssetPersistence::Normal},  {"state", AssetPersistence::State},
        {"high", AssetPersistence::State},     {"forever", AssetPersistence::Forever},
        {"Forever", AssetPersistence::Normal}, {"", AssetPersistence::Normal}};
    for (const auto& [text, level] : cases)
        EXPECT_EQ(ParseAssetPersistence(text), level) << text;
}

TEST_F(AssetHandlerTest, FlushDropsUnheldAssetsUpToLevel)
{
    struct Case
    {
        const char* set;
        int level;
        bool setKept;
    };
    const Case cases[] = {
        {"plain", 0, false},  {"state", 0, true},   {"state", 1, false},   {"high", 1, false},
        {"forever", 0, true}, {"forever", 1, true}, {"forever", 2, false},
    };
    for (const Case& c : cases) {
        AssetHandler handler(std::make_unique<TextureHandler>());
        std::shared_ptr<AssetSet> set = handler.Get<AssetSet>(N(c.set));
        ASSERT_EQ(set->GetState(), AssetLoaded) << c.set;
        const AssetKey setKey(typeid(AssetSet), N(c.set));
        std::shared_ptr<Asset> member = set->GetAssets().front();
        const AssetKey memberKey(*member->GetType(), member->GetName());
        // Held by a menu: kept whatever the level.
        auto held = handler.Get<CountingAsset>(N("held"));
        set.reset();
        std::weak_ptr<Asset> weakMember = member;
        member.reset();
        handler.FlushUnused(c.level);
        EXPECT_EQ(handler.IsCached(setKey), c.setKept) << c.set << " " << c.level;
        // A member of a kept set stays; of a dropped set it goes in the same flush.
        EXPECT_EQ(handler.IsCached(memberKey), c.setKept) << c.set << " " << c.level;
        EXPECT_EQ(weakMember.expired(), !c.setKept);
        EXPECT_TRUE(handler.IsCached(AssetKey(typeid(CountingAsset), N("held"))));
    }
}

TEST_F(AssetHandlerTest, ReleaseIfUnusedIgnoresPersistence)
{
    AssetHandler handler(std::make_unique<TextureHandler>());
    handler.Get<AssetSet>(N("forever"));
    auto held = handler.Get<CountingAsset>(N("held"));
    handler.ReleaseIfUnused(AssetKey(typeid(AssetSet), N("forever")));
    handler.ReleaseIfUnused(AssetKey(typeid(CountingAsset), N("held")));
    EXPECT_FALSE(handler.IsCached(AssetKey(typeid(AssetSet), N("forever"))));
    EXPECT_TRUE(handler.IsCached(AssetKey(typeid(CountingAsset), N("held"))));
}

TEST_F(AssetHandlerTest, AssetSetLoadsItsEntries)
{
    AssetHandler handler(std::make_unique<TextureHandler>());
    std::shared_ptr<AssetSet> set = handler.Get<AssetSet>(N("mixed"));
    ASSERT_EQ(set->GetState(), AssetLoaded);
    std::vector<std::string> names;
    for (const auto& asset : set->GetAssets())
        names.push_back(asset->GetName().str());
    // One font (the folder entry of kind Font loads nothing), one sprite set
    // per folder holding a "spriteset.dat".
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Fonts/small", "Menus/Deep/hud", "Menus/game_menus"}));
    EXPECT_EQ(set->GetAssets()[0]->GetType(), &typeid(FontInternal));
    std::vector<std::string> textures;
    for (const auto& texture : set->GetTextures())
        textures.push_back(texture->name);
    std::sort(textures.begin(), textures.end());
    // A missing file ("UI/none") stands in as the transparent placeholder.
    EXPECT_EQ(textures, (std::vector<std::string>{"Atlas/one", "Atlas/sub/two", "UI/cursor", "UI/none"}));
    EXPECT_FALSE(handler.IsCached(AssetKey(typeid(FontInternal), N("Fonts/big"))));

    // Textures go with the set, after the asset flush: its four and the picture each
    // sprite set's list names.
    set.reset();
    EXPECT_EQ(GetTextureHandler(handler).GetCachedCount(), 6u);
    handler.FlushUnused(0);
    EXPECT_EQ(handler.GetCachedCount(), 0u);
    EXPECT_EQ(GetTextureHandler(handler).GetCachedCount(), 0u);
}

TEST_F(AssetHandlerTest, TemplatesAndOverridesAddToTheEntries)
{
    AssetHandler handler(std::make_unique<TextureHandler>());
    std::shared_ptr<AssetSet> set = handler.Get<AssetSet>(N("derived"));
    ASSERT_EQ(set->GetState(), AssetLoaded);
    std::vector<std::string> names;
    for (const auto& asset : set->GetAssets())
        names.push_back(asset->GetName().str());
    // The template's entry first, then the set's own, then the override's.
    EXPECT_EQ(names, (std::vector<std::string>{"c", "e", "f"}));
    EXPECT_EQ(set->GetPersistence(), AssetPersistence::State);
    // The template itself keeps only its own entry.
    std::shared_ptr<AssetSet> base = handler.Get<AssetSet>(N("high"));
    ASSERT_EQ(base->GetAssets().size(), 1u);
    EXPECT_EQ(base->GetAssets()[0]->GetName(), N("c"));
}

TEST_F(AssetHandlerTest, SetWithoutDefinitionIsMissingAndLoadAsyncHandsNull)
{
    CreateWorkQueues();
    AssetHandler handler(std::make_unique<TextureHandler>());
    PumpedWorkQueue& main = *GetMainThreadQueue();
    std::vector<std::shared_ptr<const AssetSet>> results;
    int calls = 0;
    auto callback = [&](std::shared_ptr<const AssetSet> set) {
        ++calls;
        results.push_back(std::move(set));
    };
    handler.LoadAsync<AssetSet>(N("nowhere"), callback, main);
    handler.LoadAsync<AssetSet>(N("plain"), callback, main);
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (calls < 2 && std::chrono::steady_clock::now() < end) {
        MainThreadQueue::Pump();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(calls, 2);
    EXPECT_EQ(results[0], nullptr);
    ASSERT_NE(results[1], nullptr);
    EXPECT_EQ(results[1]->GetState(), AssetLoaded);
    auto missing = handler.Get<AssetSet>(N("nowhere"));
    EXPECT_EQ(missing->GetState(), AssetMissing);
    results.clear();
}

TEST_F(AssetHandlerTest, LoadErrorReachesCallerAndEntryStaysLoading)
{
    AssetHandler handler(std::make_unique<TextureHandler>());
    EXPECT_THROW(handler.Get<FontInternal>(N("Fonts/absent.fnt")), std::runtime_error);
    auto again = handler.Get<FontInternal>(N("Fonts/absent.fnt"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetState(), AssetLoading);
}

TEST_F(AssetHandlerTest, RegistrationKeepsFirstRecord)
{
    AssetHandler::RegisterAssetType<OtherAsset>("Counting");
    EXPECT_EQ(AssetHandler::FindAssetType("Counting")->type, &typeid(CountingAsset));
    ASSERT_NE(AssetHandler::FindAssetType("SpriteSet"), nullptr);
    EXPECT_EQ(AssetHandler::FindAssetType("SpriteSet")->type, &typeid(SpriteManager));
}

TEST_F(AssetHandlerTest, ConcurrentRequestsShareOneObjectLoadedOnce)
{
    AssetHandler handler(std::make_unique<TextureHandler>());
    constexpr int kThreads = 4;
    std::vector<std::shared_ptr<CountingAsset>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 50; ++round)
                seen[i] = handler.Get<CountingAsset>(N(round % 2 ? "shared_a" : "shared_b"));
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 1; i < kThreads; ++i)
        EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(CountingAsset::loads, 2);
}

} // namespace
} // namespace qrn
