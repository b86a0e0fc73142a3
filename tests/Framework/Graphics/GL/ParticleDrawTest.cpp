// Particle effects drawn through the shared quad batch into the real window: placement and size,
// texture cells by age, and additive particles adding up.
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/TextureSet.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"

namespace qrn::gltest {
namespace {

// A view of 640 by 360 units over the whole 1280 by 720 window: one unit is two pixels.
constexpr float kViewWidth = 640.0f;
constexpr float kViewHeight = 360.0f;
constexpr int kPixelsPerUnit = 2;

// A test adds its picture, builds the effect with Make, sets particles with Place and then calls
// Draw. The effect is never updated in between, so each particle is drawn with exactly the age and
// scale it was given.
class ParticleDrawTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // A fixed seed makes anything drawn from the global source repeat from run to run.
        SetGlobalRandom(&random_);
    }
    void TearDown() override
    {
        effect_.reset();
        // The global pointer refers to a member of this fixture and would dangle once the test
        // object is gone.
        SetGlobalRandom(nullptr);
        GLTest::TearDown();
    }

    // A picture of w x h RGBA pixels, given row by row.
    void AddPicture(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba)
    {
        // Nearest sampling keeps enlarged texels flat, so neighbouring cells do not blend into
        // each other.
        TextureSampling nearest;
        nearest.filter = 0;
        textures_[name] = Texture::FromPhysical(DynamicTexture::Create(0, iVector2(w, h), nearest, rgba.data()));
    }

    // An effect that does not emit by itself, with the given parameters.
    ParticleEffect& Make(const std::string& params)
    {
        // The parameters are pasted in as raw XML; Param does no escaping, so names and values
        // must not contain markup characters.
        const std::string xml = "<ParticleEffect><Declaration>Emitter</Declaration><Parameters>"
                                "<Parameter><Name>EmitterSpawnDelay</Name><Value>100</Value></Parameter>" +
                                params + "</Parameters></ParticleEffect>";
        pugi::xml_document document;
        document.load_string(xml.c_str());
        ParticleReadContext context;
        // Starts from a fresh definition, so nothing from an earlier Make in the same test carries
        // over.
        definition_ = ParticleEffectDefinition();
        definition_.Read(document.document_element(), context);
        effect_ =
            std::make_shared<ParticleEffect>(definition_, nullptr, &textures_, std::make_shared<ParticleCommon>());
        return *effect_;
    }
    static std::string Param(const std::string& name, const std::string& value)
    {
        return "<Parameter><Name>" + name + "</Name><Value>" + value + "</Value></Parameter>";
    }
    Particle& Place(float x, float y, float age, float scale)
    {
        effect_->SpawnParticle({x, y}, {}, 0.0f, random_);
        // The new particle is taken from the back of the list, and its age and scale then replace
        // whatever the spawn chose.
        Particle& p = effect_->GetParticles().back();
        p.age = age;
        p.scale = scale;
        return p;
    }
    // Black frame, the effect drawn under blend mode 6 in the 640 x 360 view.
    void Draw()
    {
        BeginFrame(0, 0, 0);
        // Replaces the design-screen projection of the fixture's batch for the rest of the test;
        // the next test gets a new batch.
        ViewProjection::SetOrthographic(fpRect(0, 0, kViewWidth, kViewHeight), quads->viewProjection,
                                        Matrix4::Identity(), -kScreenDepthUnits, kScreenDepthUnits, true);
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Premultiplied));
        effect_->Draw(*quads, Matrix4::Identity());
        quads->Flush();
    }
    Rgb UnitPixel(float x, float y) const
    {
        // The fraction is dropped before the doubling, so this reads the top left pixel of the
        // unit's 2 x 2 block: (320, 180) gives (640, 360).
        return Pixel(static_cast<int>(x) * kPixelsPerUnit, static_cast<int>(y) * kPixelsPerUnit);
    }

    Random random_{5u, 6u};
    TextureSet textures_;
    ParticleEffectDefinition definition_;
    // Declared after the texture set it points to, so it would also be destroyed first.
    std::shared_ptr<ParticleEffect> effect_;
};

TEST_F(ParticleDrawTest, OneRedParticleIsAThirtyTwoUnitSquare)
{
    AddPicture("white", 8, 8, std::vector<uint8_t>(8 * 8 * 4, 255));
    Make(Param("Texture", "white") + Param("BlendMode", "0") + Param("ParticleColor", "0:255,0,0,255"));
    // Eight texels at scale 4 make 32 units centred on the point: x from 304 to 336 and y from 164
    // to 196. The inner probes lie one or two units inside those edges, the outer ones 14 beyond.
    Place(320, 180, 0.0f, 4.0f);
    Draw();
    ExpectNear(UnitPixel(320, 180), {255, 0, 0}, 2, "the particle's centre");
    ExpectNear(UnitPixel(305, 166), {255, 0, 0}, 2, "inside, near the top left corner");
    ExpectNear(UnitPixel(335, 195), {255, 0, 0}, 2, "inside, near the bottom right corner");
    ExpectNear(UnitPixel(350, 180), {0, 0, 0}, 0, "right of it");
    ExpectNear(UnitPixel(320, 150), {0, 0, 0}, 0, "above it");
}

TEST_F(ParticleDrawTest, TwoCellsFollowTheAge)
{
    AddPicture("cells", 2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
    Make(Param("Texture", "cells") + Param("BlendMode", "0") + Param("TextureCellsX", "2") +
         Param("TextureFrameTime", "0.5") + Param("ParticleColor", "0:255,255,255,255"));
    // The ages sit in the middle of each half-second frame, away from the switch: 0.25 / 0.5 = 0.5
    // falls in cell 0 and 0.75 / 0.5 = 1.5 in cell 1.
    Place(160, 180, 0.25f, 16.0f);
    Place(480, 180, 0.75f, 16.0f);
    Draw();
    ExpectNear(UnitPixel(160, 180), {255, 0, 0}, 2, "age 0.25: the first cell");
    ExpectNear(UnitPixel(480, 180), {0, 255, 0}, 2, "age 0.75: the second cell");
}

TEST_F(ParticleDrawTest, AdditiveParticlesAddUp)
{
    AddPicture("white", 8, 8, std::vector<uint8_t>(8 * 8 * 4, 255));
    Make(Param("Texture", "white") + Param("BlendMode", "3") + Param("ParticleColor", "0:100,0,0,255"));
    // The squares span x 304 to 336 and 309 to 341, so 322 lies in both and 307 only in the first.
    // Two reds of 100 add up to 200, below the limit of 255, so clamping cannot hide a wrong sum.
    Place(320, 180, 0.0f, 4.0f);
    Place(325, 180, 0.0f, 4.0f);
    Draw();
    ExpectNear(UnitPixel(322, 180), {200, 0, 0}, 2, "where both overlap");
    ExpectNear(UnitPixel(307, 180), {100, 0, 0}, 2, "the first alone");
}

} // namespace
} // namespace qrn::gltest
