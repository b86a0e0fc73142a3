// Characters through the asset cache: one definition per file name, and the end state of every load.
#include <gtest/gtest.h>

#include "Framework/Code/Common/Engine/EngineAssetTypes.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "tests/Framework/Effects/Characters/CharacterFixtures.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/TextureContent.h"

namespace qrn {

namespace {

// Loads characters through AssetHandler from a content folder made anew for each test, and checks
// the state, identity and texture scale of what comes back. SetUp writes the character files and
// the texture rules, then points FileHandler at the folder; Get then asks the fixture's handler
// for a definition by its interned name. The registered asset types and the FileHandler are static
// state, so SetUp resets them before use and TearDown clears them again. The handler is declared
// after the environment and is therefore destroyed before it.
class CharacterAssetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileHandler::Shutdown();
        AssetHandler::ClearAssetTypes();
        RegisterEngineAssetTypes();
        IrcWriter::SaveFile(test::SmallCharacter(), env.ContentDir() + "/Characters/Test/small.irc");
        // A whole character followed by a second BON chunk. The error comes only after the tables
        // were read, so this file shows whether a failed load is emptied again.
        IrcWriter corrupt;
        corrupt.AddDescription(test::SmallCharacter());
        corrupt.AddChunk("BON", 0, {});
        const std::vector<std::uint8_t> bytes = corrupt.Bytes();
        TempEnvironment::WriteFile(env.ContentDir() + "/Characters/Test/corrupt.irc",
                                   std::string(bytes.begin(), bytes.end()));
        TempEnvironment::WriteFile(env.ContentDir() + "/Characters/Test/empty.irc", "");
        IrcWriter::SaveFile(test::SmallCharacter(), env.ContentDir() + "/Characters/Half/small.irc");
        // The second rule halves the atlas scale for the Half folder alone; the same character
        // under Test keeps the plain rule.
        test::WriteTextureContent(env.ContentDir(), "<TextureDefinitions><Rule Pattern=\"*\"/>"
                                                    "<Rule Pattern=\"Characters/Half/*\" AtlasScale=\"1/2\"/>"
                                                    "</TextureDefinitions>");
        FileHandler::Initialize(env.ContentDir());
    }
    void TearDown() override
    {
        AssetHandler::ClearAssetTypes();
        FileHandler::Shutdown();
    }

    std::shared_ptr<RigidCharacterDefinition> Get(const char* name)
    {
        return handler.Get<RigidCharacterDefinition>(mapped_const_string_ref::Intern(name));
    }

    TempEnvironment env;
    // Without a texture handler: characters load without pictures.
    AssetHandler handler;
};

TEST_F(CharacterAssetTest, OneDefinitionPerFileName)
{
    const auto first = Get("Characters/Test/small.irc");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetState(), AssetLoaded);
    EXPECT_EQ(first->GetPath(), "Characters/Test/small.irc");
    EXPECT_EQ(first->bones.size(), 2u);
    EXPECT_EQ(first->textures.size(), 2u);
    // Compares the shared pointers, so an equal copy from a second load would not pass.
    EXPECT_EQ(Get("Characters/Test/small.irc"), first);
}

TEST_F(CharacterAssetTest, EveryLoadEndsLoadedOrFailed)
{
    struct Case
    {
        const char* name;
        bool throws;
        AssetState state;
    };
    for (const Case& c : {Case{"Characters/Test/small.irc", false, AssetLoaded},
                          Case{"Characters/Test/missing.irc", false, AssetMissing},
                          Case{"Characters/Test/empty.irc", false, AssetMissing},
                          Case{"Characters/Test/corrupt.irc", true, AssetMissing}}) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<RigidCharacterDefinition> definition;
        // Only the first fetch of corrupt.irc throws. The fetch after it must return the cached,
        // failed definition without throwing again.
        if (c.throws)
            EXPECT_THROW(Get(c.name), RigidCharacterDefinitionException);
        else
            definition = Get(c.name);
        // A second fetch finds the cached definition, never one left loading.
        definition = Get(c.name);
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->GetState(), c.state);
        // For corrupt.irc this means the bones read before the duplicate chunk are gone.
        EXPECT_EQ(definition->bones.empty(), c.state != AssetLoaded);
    }
}

TEST_F(CharacterAssetTest, TheTextureRulesOfTheFileScaleItsQuads)
{
    // The fixture's handler has no texture handler, so this test needs one of its own for the
    // rules to take effect.
    AssetHandler withTextures(std::make_unique<TextureHandler>());
    const auto plain =
        withTextures.Get<RigidCharacterDefinition>(mapped_const_string_ref::Intern("Characters/Test/small.irc"));
    const auto half =
        withTextures.Get<RigidCharacterDefinition>(mapped_const_string_ref::Intern("Characters/Half/small.irc"));
    ASSERT_EQ(plain->GetState(), AssetLoaded);
    ASSERT_EQ(half->GetState(), AssetLoaded);
    // Each texture is the handler's for the name beside the file.
    ASSERT_EQ(half->textures.size(), 2u);
    EXPECT_EQ(half->textures[1].physical,
              GetTextureHandler(withTextures).GetTexture("Characters/Half/arm.png").physical);
    // The two folders hold files of the same name, and the textures must still be distinct.
    EXPECT_NE(half->textures[1].physical, plain->textures[1].physical);
    for (std::size_t q = 0; q < plain->quads.size(); ++q)
        for (int c = 0; c < 3; ++c) {
            // An atlas scale of 1/2 multiplies the first two rows of the quad's matrix by 1 / 0.5
            // = 2, while its position stays as written.
            EXPECT_FLOAT_EQ(half->quads[q].transform.m[0][c], 2.0f * plain->quads[q].transform.m[0][c]);
            EXPECT_FLOAT_EQ(half->quads[q].transform.m[1][c], 2.0f * plain->quads[q].transform.m[1][c]);
            EXPECT_EQ(half->quads[q].transform.t[c], plain->quads[q].transform.t[c]);
        }
}

} // namespace

} // namespace qrn
