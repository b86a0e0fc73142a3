/*
 * Draws effects whose particles are placed by hand into a batch that records quads, then compares
 * the source cell, origin, colour and matrix of the quads, and the bounds left on the effect, with
 * worked values. The fixture supplies one picture and builds the rigs. A test makes a rig, places
 * particles, may change the effect's state, and then draws. Quads come back in particle order, so
 * index i in the batch is matched with particle i. Bounds are read after Draw because drawing is
 * what updates them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "Framework/Code/Common/Graphics/TextureSet.h"
#include "tests/Framework/Effects/Particles/ParticleXml.h"
#include "tests/Framework/Engine/RecordingBatches.h"

namespace qrn {
namespace {

using test::Effect;
using test::Param;
using Batch = testing::RecordingTextureBatch;

// "spark": a 64 by 32 picture at (8, 4) of its page, so cells are 16 by 16.
class ParticleDraw : public ::testing::Test
{
protected:
    // The picture starts at (8, 4) rather than at the page's corner, so a source rectangle that
    // left out the offset would fail. It is stored under "spark", and the effects find it both as
    // "spark.png" and as "spark".
    ParticleDraw()
    {
        auto physical = std::make_shared<PhysicalTexture>();
        physical->name = "page";
        physical->width = 128.0f;
        physical->height = 64.0f;
        Texture texture = Texture::FromPhysical(physical);
        texture.rect = fpRect(8.0f, 4.0f, 64.0f, 32.0f);
        texture.name = mapped_const_string_ref::Intern("spark");
        textures_["spark"] = texture;
    }

    // An effect that will not emit by itself; the test places its particles.
    std::unique_ptr<test::ParticleRig> Make(const std::string& params, const std::string& children = "")
    {
        // The rig gets a pointer to the fixture's texture set, which outlives it because the rigs
        // are locals of the test bodies.
        return std::make_unique<test::ParticleRig>(Param("Texture", "spark.png") + Param("EmitterSpawnDelay", "100") +
                                                       params,
                                                   children, "Emitter", &textures_);
    }
    // Spawns normally, then overwrites the newest entry's age and life; lifetimes and particles
    // are parallel arrays, so both are taken from the back. The reference points into the particle
    // vector, so use it before the next Place, which may reallocate.
    static Particle& Place(test::ParticleRig& rig, float x, float y, float age, float life = 1.0f)
    {
        rig.effect->SpawnParticle({x, y}, {}, 0.0f, rig.random);
        rig.effect->GetLifetimes().back() = life;
        Particle& p = rig.effect->GetParticles().back();
        p.age = age;
        return p;
    }

    TextureSet textures_;
};

TEST_F(ParticleDraw, CellsFollowTheAge)
{
    // The cell is age / 0.1 rounded down, modulo 4 * 2 = 8: age 0.45 gives 4, which is column 0 of
    // row 1, and 0.85 gives 8, which wraps to 0. The ages lie mid-frame so that float rounding
    // cannot tip one into the next cell.
    auto rig = Make(Param("TextureCellsX", "4") + Param("TextureCellsY", "2") + Param("TextureFrameTime", "0.1"));
    const std::pair<float, fpRect> cases[] = {
        {0.35f, fpRect(8 + 48, 4, 16, 16)}, // cell 3: top row, last column
        {0.45f, fpRect(8, 4 + 16, 16, 16)}, // cell 4: second row, first column
        {0.85f, fpRect(8, 4, 16, 16)},      // wrapped to cell 0
        {0.05f, fpRect(8, 4, 16, 16)},
    };
    for (const auto& [age, cell] : cases)
        Place(*rig, 0, 0, age, 10.0f);
    Batch batch;
    rig->effect->Draw(batch, Matrix4::Identity());
    ASSERT_EQ(batch.quads.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const fpRect& s = batch.quads[i].source;
        const fpRect& cell = cases[i].second;
        EXPECT_EQ(s.x, cell.x) << cases[i].first;
        EXPECT_EQ(s.y, cell.y) << cases[i].first;
        EXPECT_EQ(s.width, cell.width) << cases[i].first;
        EXPECT_EQ(s.height, cell.height) << cases[i].first;
        EXPECT_EQ(batch.quads[i].origin.x, 8.0f); // anchor 0.5 of the cell
        EXPECT_EQ(batch.quads[i].textureName, "spark");
    }
    // No frame time: the whole picture, not the first cell.
    auto still = Make(Param("TextureCellsX", "4") + Param("TextureFrameTime", "0"));
    Place(*still, 0, 0, 0.35f);
    Batch whole;
    still->effect->Draw(whole, Matrix4::Identity());
    ASSERT_EQ(whole.quads.size(), 1u);
    EXPECT_EQ(whole.quads[0].source.width, 64.0f);
    // Half of the full 32 height: without cells the anchor is measured on the whole picture.
    EXPECT_EQ(whole.quads[0].origin.y, 16.0f);
}

TEST_F(ParticleDraw, ColoursAndTint)
{
    auto rig = Make(Param("BlendMode", "0") + Param("ParticleColor", "0:255,0,0,255;1:0,0,255,255"));
    // Age 0.5 of life 1 is halfway between the keys. The 127.5 step is cut to 127, so red is 255 -
    // 127 = 128 and blue is 0 + 127 = 127.
    Place(*rig, 0, 0, 0.5f);
    Place(*rig, 0, 0, 0.0f);
    Batch batch;
    rig->effect->Draw(batch, Matrix4::Identity());
    ASSERT_EQ(batch.quads.size(), 2u);
    EXPECT_EQ(batch.quads[0].color, PackedColor(128, 0, 127, 255));
    EXPECT_EQ(batch.quads[1].color, PackedColor(255, 0, 0, 255));
    // The tint multiplies the key colour per channel: white leaves red, green and blue alone, and
    // alpha becomes 255 * 128 / 255 = 128.
    rig->effect->SetColor(PackedColor(255, 255, 255, 128));
    Batch tinted;
    rig->effect->Draw(tinted, Matrix4::Identity());
    EXPECT_EQ(tinted.quads[1].color, PackedColor(255, 0, 0, 128));
    EXPECT_EQ(tinted.quads[0].color, PackedColor(128, 0, 127, 128));
    // Life 0 reads the first key, not 0/0.
    Place(*rig, 0, 0, 0.0f, 0.0f);
    Batch zero;
    rig->effect->Draw(zero, Matrix4::Identity());
    EXPECT_EQ(zero.quads[2].color, PackedColor(255, 0, 0, 128));
}

TEST_F(ParticleDraw, MatrixAndBounds)
{
    struct Case
    {
        const char* anchor;
        float scale;
        float angle;
        float minX, minY, maxX, maxY;
        float originX;
    };
    // Bounds reach from the particle at (100, 50) to the cell's farther side, equally both ways: a
    // centred 16 cell gives 8, so 92 to 108, while anchor 0 or scale 2 gives 16, so 84 to 116. A
    // quarter turn of a centred square changes nothing.
    const Case cases[] = {
        {"0.5", 1.0f, 0.0f, 92, 42, 108, 58, 8},
        {"0", 1.0f, 0.0f, 84, 34, 116, 66, 0},   // one full cell each side of the anchor
        {"0.5", 2.0f, 0.0f, 84, 34, 116, 66, 8}, // twice the size
        {"0.5", 1.0f, 1.5707964f, 92, 42, 108, 58, 8},
    };
    for (const Case& c : cases) {
        // The non-zero frame time matters even at age 0: it selects the 16 by 16 cell, where
        // otherwise the whole picture would be measured.
        auto rig = Make(Param("TextureCellsX", "4") + Param("TextureCellsY", "2") + Param("TextureFrameTime", "1") +
                        Param("TextureAnchorX", c.anchor) + Param("TextureAnchorY", c.anchor));
        Particle& p = Place(*rig, 100, 50, 0.0f);
        p.scale = c.scale;
        p.angle = c.angle;
        Batch batch;
        rig->effect->Draw(batch, Matrix4::Identity());
        ASSERT_EQ(batch.quads.size(), 1u);
        const fpBox& b = rig->effect->bounds;
        EXPECT_NEAR(b.minX, c.minX, 1e-3f) << c.anchor << " " << c.scale;
        EXPECT_NEAR(b.minY, c.minY, 1e-3f) << c.anchor << " " << c.scale;
        EXPECT_NEAR(b.maxX, c.maxX, 1e-3f) << c.anchor << " " << c.scale;
        EXPECT_NEAR(b.maxY, c.maxY, 1e-3f) << c.anchor << " " << c.scale;
        // The origin is in unscaled picture units, still 8 at scale 2, because the matrix carries
        // the scale.
        EXPECT_EQ(batch.quads[0].origin.x, c.originX);
        const Matrix4& m = batch.quads[0].matrix;
        EXPECT_EQ(m.m[12], 100.0f);
        EXPECT_EQ(m.m[13], 50.0f);
        EXPECT_NEAR(m.m[0], c.scale * std::cos(c.angle), 1e-6f);
        EXPECT_NEAR(m.m[1], c.scale * std::sin(c.angle), 1e-6f);
        EXPECT_NEAR(m.m[4], -c.scale * std::sin(c.angle), 1e-6f);
    }
}

// Each draw follows the angles the particles have now: after they turn, after one is removed
// (its place taken by another), and after one is turned back to 0.
TEST_F(ParticleDraw, RotationFollowsEveryChangeOfAngle)
{
    auto rig = Make("");
    const float angles[] = {0.3f, -1.2f, 2.5f};
    for (const float angle : angles)
        Place(*rig, 0.0f, 0.0f, 0.0f).angle = angle;
    // Expected values are read from the particles at the time of the call, so the check holds
    // after a removal reorders them. A failed ASSERT leaves just this lambda, and the later checks
    // still run.
    const auto check = [&rig](const char* when) {
        Batch batch;
        rig->effect->Draw(batch, Matrix4::Identity());
        const std::vector<Particle>& particles = rig->effect->GetParticles();
        ASSERT_EQ(batch.quads.size(), particles.size()) << when;
        for (std::size_t i = 0; i < particles.size(); ++i) {
            const Matrix4& m = batch.quads[i].matrix;
            EXPECT_FLOAT_EQ(m.m[0], std::cos(particles[i].angle)) << when << " " << i;
            EXPECT_FLOAT_EQ(m.m[1], std::sin(particles[i].angle)) << when << " " << i;
        }
    };
    check("first");
    for (Particle& p : rig->effect->GetParticles())
        p.angle += 0.5f;
    check("turned");
    rig->effect->RemoveParticle(0);
    check("removed");
    // A zero angle must give cosine 1 and sine 0, not values kept from the slot's earlier angle.
    rig->effect->GetParticles()[0].angle = 0.0f;
    check("back to 0");
}

TEST_F(ParticleDraw, PlacementOfRelativeAndFreeParticles)
{
    const Matrix4 shift = Matrix4::Translation(1000.0f, 2000.0f, 0.0f);
    for (bool relative : {false, true}) {
        auto rig = Make(Param("ParticleRelativeToParent", relative ? "1" : "0"));
        rig->common->depth = 7.0f;
        Place(*rig, 10, 20, 0.0f);
        // Moved after the particle is placed, so a free particle must stay where it was spawned.
        rig->effect->SetPosition({100.0f, 200.0f});
        rig->effect->SetOffset({1.0f, 2.0f});
        Batch batch;
        rig->effect->Draw(batch, shift);
        ASSERT_EQ(batch.quads.size(), 1u);
        const Matrix4& m = batch.quads[0].matrix;
        // Relative particles follow the common position; free ones are drawn plus the offset.
        EXPECT_EQ(m.m[12], relative ? 1110.0f : 1011.0f);
        EXPECT_EQ(m.m[13], relative ? 2220.0f : 2022.0f);
        EXPECT_EQ(m.m[14], 7.0f);
    }
    // A turned common rotation turns relative particles about the position.
    auto turned = Make(Param("ParticleRelativeToParent", "1"));
    // A quarter turn carries (10, 0) to (0, 10).
    Place(*turned, 10, 0, 0.0f);
    turned->effect->SetRotation(1.5707964f);
    Batch batch;
    turned->effect->Draw(batch, Matrix4::Identity());
    EXPECT_NEAR(batch.quads[0].matrix.m[12], 0.0f, 1e-5f);
    EXPECT_NEAR(batch.quads[0].matrix.m[13], 10.0f, 1e-5f);
}

TEST_F(ParticleDraw, TreeOrderQualityAndEmptyNodes)
{
    const std::string texture = Param("Texture", "spark") + Param("EmitterSpawnDelay", "100");
    const std::string children = Effect("first", texture) + Effect("high", texture + Param("QualityLevel", "3")) +
                                 Effect("last", texture) + Effect("blank", Param("Texture", "missing"));
    auto rig = Make("", children);
    Place(*rig, 0, 0, 0.0f);
    const auto& kids = rig->effect->GetChildren();
    // Positions follow the order the children are declared in. The two that must not draw sit
    // farthest right, so either would show up in maxX if it were counted.
    const float xs[] = {300.0f, 900.0f, 700.0f, 1100.0f};
    for (std::size_t i = 0; i < kids.size(); ++i) {
        kids[i]->SpawnParticle({xs[i], 0.0f}, {}, 0.0f, rig->random);
    }
    Batch batch;
    rig->effect->Draw(batch, Matrix4::Identity());
    // Own particles first, then the children from the last to the first; the high child and the
    // child without a picture draw nothing.
    ASSERT_EQ(batch.quads.size(), 3u);
    EXPECT_EQ(batch.quads[0].matrix.m[12], 0.0f);
    EXPECT_EQ(batch.quads[1].matrix.m[12], 700.0f);
    EXPECT_EQ(batch.quads[2].matrix.m[12], 300.0f);
    // The children draw the whole 64 by 32 picture.
    EXPECT_EQ(rig->effect->bounds.maxX, 732.0f);
    EXPECT_EQ(rig->effect->bounds.minX, -32.0f);
    EXPECT_TRUE(kids[3]->bounds.IsEmpty());
    // Quality is read at draw time, so the same rig now shows the high child, and the right edge
    // moves to 900 + 32.
    rig->quality = 3;
    Batch all;
    rig->effect->Draw(all, Matrix4::Identity());
    EXPECT_EQ(all.quads.size(), 4u);
    EXPECT_EQ(rig->effect->bounds.maxX, 932.0f);
    // The whole tree above the level: nothing drawn, bounds left as they were.
    rig->quality = -1;
    Batch none;
    rig->effect->Draw(none, Matrix4::Identity());
    EXPECT_TRUE(none.quads.empty());
    EXPECT_FALSE(rig->effect->bounds.IsEmpty());
}

} // namespace
} // namespace qrn
