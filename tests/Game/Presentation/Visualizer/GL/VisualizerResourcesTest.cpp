// The renderer's GL side under a real context: what CreateRenderResources makes, and that a
// second call replaces exactly those and nothing else.
#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Presentation/Visualizer/DynamicBackdrop.h"
#include "Game/Presentation/Visualizer/TacticsOverlay.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/World.h"
#include "tests/Framework/Effects/Particles/ParticleXml.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"
#include "tests/Support/TextureContent.h"

namespace qrn::gltest {
namespace visualizer_resources_test {

// Surrounds a Visualizer with what its constructor takes: services backed by asset content written
// to disk, and a World over an empty-handed session. Each test builds the Visualizer as a local,
// so it is destroyed before TearDown drops the world and the assets it was given. The global
// random source and the registered asset types outlive a single test, so TearDown has to undo
// both.
class VisualizerResourcesTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so it has to be checked
        // again here before any global state is touched.
        if (IsSkipped())
            return;
        saved_ = GetGlobalRandom();
        SetGlobalRandom(&random_);
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        // The texture handler reads its rules; the next write rescans the content.
        test::WriteTextureContent(ContentRoot().string());
        // The test requires a non-null speedTrail; this is the effect of that name, put into the
        // particle file that the fixture supplies.
        const std::string effects = test::File(test::Effect(
            "speed_trail", test::Param("EmitterLoop", "1") + test::Param("ParticleLife", "1") +
                               test::Param("EmitterSpawnRate", "5")));
        WriteContent("Effects/ingame.pe", std::vector<std::uint8_t>(effects.begin(), effects.end()));
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        // The services get plain addresses into assets_, which keeps ownership, so assets_ has to
        // outlive every user of services_.
        services_.assets = assets_.get();
        services_.textures = &GetTextureHandler(*assets_);
        world_ = std::make_unique<World>(&session_);
    }
    void TearDown() override
    {
        // assets_ is still null when SetUp returned early on a skip. In that case no global was
        // changed, and saved_ holds nothing to put back.
        if (assets_) {
            world_.reset();
            assets_.reset();
            AssetHandler::ClearAssetTypes();
            // random_ is a member of this fixture, so the global pointer must leave it before the
            // fixture is destroyed.
            SetGlobalRandom(saved_);
        }
        GLTest::TearDown();
    }

    GameSession session_;
    std::unique_ptr<World> world_;
    std::unique_ptr<AssetHandler> assets_;
    VisualizerServices services_;
    Random random_{5u, 9u};
    Random* saved_ = nullptr;
};

// Leaves the texture bound to GL_TEXTURE_2D. If the query fails, value stays 0, which equals none
// of the filter or wrap constants compared here, so the expectation fails too.
GLint TextureParameter(GLuint texture, GLenum name)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

TEST_F(VisualizerResourcesTest, RenderResourcesAreMadeOnceAndASecondCallReplacesOnlyThem)
{
    Visualizer visualizer(services_, *world_);
    visualizer.CreateRenderResources();
    // glGetError also clears the flag it returns, so the check after the second call reports only
    // errors raised from here on.
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_NE(visualizer.lightBatch, nullptr);
    ASSERT_NE(visualizer.overlayEffect, nullptr);
    ASSERT_NE(visualizer.writeDepthEffect, nullptr);
    ASSERT_NE(visualizer.aoEffect, nullptr);
    ASSERT_NE(visualizer.tacticsOverlay->overlayEffect, nullptr);
    EXPECT_TRUE(visualizer.overlayEffect->HasValidProgram());
    EXPECT_TRUE(visualizer.aoEffect->HasValidProgram());

    // The depth target: 1024 by 512 whatever the window, linear, clamped, complete.
    ASSERT_NE(visualizer.depthTarget, nullptr);
    EXPECT_EQ(visualizer.depthTarget->GetSize(), iVector2(1024, 512));
    EXPECT_EQ(visualizer.depthTarget->status, static_cast<std::uint32_t>(GL_FRAMEBUFFER_COMPLETE));
    const GLuint depthTexture = visualizer.depthTarget->texture->glName;
    EXPECT_EQ(TextureParameter(depthTexture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(TextureParameter(depthTexture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(TextureParameter(depthTexture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);

    // The rotations arrive as computed: nearest, repeating, texel for texel.
    ASSERT_NE(visualizer.aoRotationTexture, nullptr);
    const GLuint rotation = visualizer.aoRotationTexture->glName;
    ASSERT_NE(rotation, 0u);
    EXPECT_EQ(TextureParameter(rotation, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(TextureParameter(rotation, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(TextureParameter(rotation, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(TextureParameter(rotation, GL_TEXTURE_WRAP_T), GL_REPEAT);
    // Four bytes per texel, one each for R, G, B and A, matching the format and type asked of
    // glGetTexImage.
    std::vector<std::uint8_t> read(static_cast<std::size_t>(kAORotationSide * kAORotationSide * 4));
    glBindTexture(GL_TEXTURE_2D, rotation);
    // Rows are packed without padding, as in the computed texels. The setting stays in force for
    // the second read-back below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    EXPECT_EQ(read, MakeAORotationTexels());

    // Everything else, to check that the second call leaves it.
    const auto* particles = visualizer.particles.get();
    const auto* backdrop = visualizer.backdrop.get();
    const auto* tacticsOverlay = visualizer.tacticsOverlay.get();
    const auto speedTrail = visualizer.speedTrail;
    const auto connections = visualizer.connections;
    // Without this, two null handles would compare equal at the end and prove nothing about the
    // trail being kept.
    ASSERT_NE(speedTrail, nullptr);

    // These addresses serve only for comparison and are not followed after the second call. A
    // freed address can be handed out again, so the inequalities count on each new object being
    // made while the old one still exists.
    const auto* lightBatch = visualizer.lightBatch.get();
    const auto* overlayEffect = visualizer.overlayEffect.get();
    const auto* writeDepthEffect = visualizer.writeDepthEffect.get();
    const auto* aoEffect = visualizer.aoEffect.get();
    // The tactics overlay itself must survive the second call, while the effect it holds must be a
    // new one.
    const auto* overlayOfOverlay = visualizer.tacticsOverlay->overlayEffect.get();
    const GLuint depthFramebuffer = visualizer.depthTarget->framebuffer;
    // Weak pointers watch the old textures without holding them; a shared copy here would keep
    // them alive and expired() could not become true.
    const std::weak_ptr<PhysicalTexture> oldRotation = visualizer.aoRotationTexture;
    const std::weak_ptr<DynamicTexture> oldDepth = visualizer.depthTarget->texture;

    visualizer.CreateRenderResources();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_NE(visualizer.lightBatch.get(), lightBatch);
    EXPECT_NE(visualizer.overlayEffect.get(), overlayEffect);
    EXPECT_NE(visualizer.writeDepthEffect.get(), writeDepthEffect);
    EXPECT_NE(visualizer.aoEffect.get(), aoEffect);
    EXPECT_NE(visualizer.tacticsOverlay->overlayEffect.get(), overlayOfOverlay);
    ASSERT_NE(visualizer.depthTarget, nullptr);
    // GL may reuse a deleted name, so this check and the glIsFramebuffer one below both need the
    // new framebuffer to be generated before the old one is deleted.
    EXPECT_NE(visualizer.depthTarget->framebuffer, depthFramebuffer);
    EXPECT_EQ(visualizer.depthTarget->GetSize(), iVector2(1024, 512));
    // What was replaced is gone, not leaked beside the new one.
    EXPECT_TRUE(oldRotation.expired());
    EXPECT_TRUE(oldDepth.expired());
    EXPECT_EQ(glIsFramebuffer(depthFramebuffer), static_cast<GLboolean>(GL_FALSE));
    ASSERT_NE(visualizer.aoRotationTexture, nullptr);
    // The earlier read-back bound the old rotation texture, so the new one has to be bound by its
    // own name before reading.
    glBindTexture(GL_TEXTURE_2D, visualizer.aoRotationTexture->glName);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    EXPECT_EQ(read, MakeAORotationTexels());

    EXPECT_EQ(visualizer.particles.get(), particles);
    EXPECT_EQ(visualizer.backdrop.get(), backdrop);
    EXPECT_EQ(visualizer.tacticsOverlay.get(), tacticsOverlay);
    EXPECT_EQ(visualizer.speedTrail, speedTrail);
    EXPECT_EQ(visualizer.connections, connections);
    glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace visualizer_resources_test
} // namespace qrn::gltest
