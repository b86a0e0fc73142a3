/*
 * Quads are followed from the add calls into the vertex array, the texture runs and the flush. An
 * accepted quad takes the slot at count, a texture other than the last run's opens a new run, and
 * Flush makes one draw of each run before emptying the batch. Both batch types own one slot past
 * their capacity. QuadBatch puts the overflowing quad there, while LightOverlayBatch flushes first
 * when a picture is added to a full batch. Buffer size classes, shader keys and shader source are
 * checked at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"
#include "Framework/Code/Common/Graphics/OGLShader.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Framework/Code/Common/Graphics/VertexBufferPool.h"
#include "tests/Framework/Engine/LogCapture.h"

// Without a window the batches keep their whole bookkeeping and make no GL call: these
// tests read the vertex array and the runs the draws are made from.
namespace qrn {
namespace {

// The scales turn source pixels into texture coordinates: on a 64 wide texture pixel 16 gives 16 /
// 64 = 0.25. Both sides must be non-zero, as they are divided by. Two calls with equal sizes still
// give two different textures, which the run tests depend on.
std::shared_ptr<PhysicalTexture> MakeTexture(float width, float height)
{
    auto t = std::make_shared<PhysicalTexture>();
    t->width = width;
    t->height = height;
    t->textureWidth = static_cast<int32_t>(width);
    t->textureHeight = static_cast<int32_t>(height);
    t->uScale = 1.0f / width;
    t->vScale = 1.0f / height;
    return t;
}

TEST(QuadBatch, TextureRunsGiveOneDrawPerRun)
{
    QuadBatch batch(2047);
    const Texture a = Texture::FromPhysical(MakeTexture(8, 8));
    const Texture b = Texture::FromPhysical(MakeTexture(8, 8));
    batch.Begin(Matrix4::Identity(), 1);
    // Going back to the first texture opens a third run, because only the latest run can be
    // continued. The runs hold 2, 1 and 1 quads, and the second starts at quad 2.
    for (const Texture* t : {&a, &a, &b, &a})
        batch.AddWhite(*t, fpVector2(0, 0));
    ASSERT_EQ(batch.runs.size(), 3u);
    EXPECT_EQ(batch.runs[1].firstQuad, 2u);
    batch.Flush();
    // Flush records the quad count of each draw. drawCount adds up over flushes, while count and
    // runs start again from nothing.
    EXPECT_EQ(batch.lastFlushDraws, (std::vector<uint32_t>{2, 1, 1}));
    EXPECT_EQ(batch.drawCount, 3u);
    EXPECT_EQ(batch.count, 0u);
    EXPECT_TRUE(batch.runs.empty());
    EXPECT_EQ(batch.effect, nullptr);
    EXPECT_FALSE(batch.active);

    // An empty flush draws nothing but still forgets the effect.
    batch.Begin(Matrix4::Identity(), 1);
    EXPECT_EQ(batch.effect, batch.defaultEffect.get());
    batch.Flush();
    EXPECT_EQ(batch.effect, nullptr);
    EXPECT_EQ(batch.drawCount, 3u);
}

TEST(QuadBatch, TheQuadPastTheCapacityGoesToTheSpareSlot)
{
    // The array holds 2047 quads and the spare one, 2048 in all. The index buffer is sized for
    // that full number: 2048 * 6 * 2 = 24576 bytes.
    QuadBatch batch(2047);
    const Texture t = Texture::FromPhysical(MakeTexture(4, 4));
    batch.Begin(Matrix4::Identity(), 1);
    for (int i = 0; i < 2047; ++i)
        batch.Add(t, fpVector2(1, 0), PackedColor::White());
    // The different x tells this quad apart: it must show up in slot 2047 while slot 2046 keeps
    // its 1.
    batch.Add(t, fpVector2(500, 0), PackedColor::Red());
    EXPECT_EQ(batch.count, 2047u);
    EXPECT_EQ(batch.vertices.size(), 2048u);
    EXPECT_EQ(batch.vertices[2047].v[0].x, 500.0f); // written, never drawn
    EXPECT_EQ(batch.vertices[2046].v[0].x, 1.0f);
    batch.Flush();
    EXPECT_EQ(batch.lastFlushDraws, (std::vector<uint32_t>{2047}));
    // 2048 quads of 6 sixteen-bit indices.
    EXPECT_EQ(batch.indexBufferSize, 24576u);
}

TEST(QuadBatch, CornersTextureCoordinatesAndFlags)
{
    QuadBatch batch(4);
    const Texture t = Texture::FromPhysical(MakeTexture(64, 32));
    batch.Begin(Matrix4::Identity(), 1);
    // Expected coordinates are listed in vertex order: top-left, bottom-left, top-right,
    // bottom-right. So u changes between the first and second pair, and v within each pair.
    struct Case
    {
        uint32_t flags;
        float u[4];
        float v[4];
    };
    // Source (16, 8, 32, 16): u 0.25 .. 0.75, v 0.25 .. 0.75.
    const Case cases[] = {
        {0, {0.25f, 0.25f, 0.75f, 0.75f}, {0.25f, 0.75f, 0.25f, 0.75f}},
        {1, {0.75f, 0.75f, 0.25f, 0.25f}, {0.25f, 0.75f, 0.25f, 0.75f}},
        {2, {0.25f, 0.25f, 0.75f, 0.75f}, {0.75f, 0.25f, 0.75f, 0.25f}},
        {3, {0.75f, 0.75f, 0.25f, 0.25f}, {0.75f, 0.25f, 0.75f, 0.25f}}, // half a turn
    };
    for (const Case& c : cases) {
        // The flags only exchange texture coordinates: bit 1 swaps left and right, bit 2 swaps top
        // and bottom. The corners do not move. The drawn size is the source size times the scale,
        // so 32 x 16 at (100, 200) ends at (132, 216).
        batch.AddRotatedScaled(t, fpVector2(100, 200), fpRect(16, 8, 32, 16), PackedColor::White(),
                               PackedColor::White(), 0.0f, fpVector2(0, 0), fpVector2(1, 1), c.flags, 0.0f);
        const Quad<CommonBatchVertexFormat>& q = batch.vertices[batch.count - 1];
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(q.v[i].u, c.u[i]) << c.flags << " vertex " << i;
            EXPECT_EQ(q.v[i].v, c.v[i]) << c.flags << " vertex " << i;
        }
    }
    const Quad<CommonBatchVertexFormat>& q = batch.vertices[0];
    const float corners[4][2] = {{100, 200}, {100, 216}, {132, 200}, {132, 216}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.v[i].x, corners[i][0]) << i;
        EXPECT_EQ(q.v[i].y, corners[i][1]) << i;
    }
}

TEST(QuadBatch, RotationScaleOriginAndTheBatchTransform)
{
    QuadBatch batch(2);
    const Texture t = Texture::FromPhysical(MakeTexture(10, 20));
    batch.Begin(Matrix4::Translation(1000, 0, 0), 1);
    EXPECT_FALSE(batch.transformIsIdentity);
    // A quarter turn about the origin (5, 10) at scale 2.
    batch.AddRotated(t, fpVector2(100, 100), PackedColor::White(), PackedColor::White(), 1.5707964f, fpVector2(5, 10),
                     fpVector2(2, 2), 0, 7.0f);
    const Quad<CommonBatchVertexFormat>& q = batch.vertices[0];
    // Local (-5, -10) scaled (-10, -20), turned (20, -10), placed (120, 90), moved by the batch.
    EXPECT_NEAR(q.v[0].x, 1120.0f, 1e-3f);
    // Compared with a tolerance because the angle is a rounded half pi, whose cosine is not
    // exactly 0.
    EXPECT_NEAR(q.v[0].y, 90.0f, 1e-3f);
    // Exact, as the turn leaves depth alone and the batch translation has 0 in z.
    EXPECT_EQ(q.v[0].z, 7.0f);
}

TEST(QuadBatch, TexturedRectIsWrittenAsGivenWithoutTheBatchTransform)
{
    QuadBatch batch(2047);
    const auto texture = MakeTexture(64, 32);
    // The large translation makes a wrongly applied transform obvious: the left edge would be at
    // 1010 instead of 10.
    batch.Begin(Matrix4::Translation(1000, 0, 0), 1);
    const Quad<CommonBatchVertexFormat>& q =
        batch.AddTexturedRect(fpRect(10, 20, 30, 40), texture, fpRect(16, 8, 32, 16), PackedColor(1, 2, 3, 4), 0.5f);
    // The returned reference is the slot inside the batch, so the caller can still change the quad
    // there before the flush.
    EXPECT_EQ(&q, &batch.vertices[0]);
    EXPECT_EQ(batch.count, 1u);
    ASSERT_EQ(batch.runs.size(), 1u);
    EXPECT_EQ(batch.runs[0].texture, texture.get());
    // Corner order: top-left, bottom-left, top-right, bottom-right; uv 0.25 .. 0.75.
    const float expected[4][4] = {
        {10, 20, 0.25f, 0.25f}, {10, 60, 0.25f, 0.75f}, {40, 20, 0.75f, 0.25f}, {40, 60, 0.75f, 0.75f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.v[i].x, expected[i][0]) << i;
        EXPECT_EQ(q.v[i].y, expected[i][1]) << i;
        EXPECT_EQ(q.v[i].u, expected[i][2]) << i;
        EXPECT_EQ(q.v[i].v, expected[i][3]) << i;
        EXPECT_EQ(q.v[i].z, 0.5f) << i;
        EXPECT_EQ(q.v[i].color, PackedColor(1, 2, 3, 4).value) << i;
    }
    // The same texture again continues the run; another one opens a second.
    batch.AddTexturedRect(fpRect(0, 0, 1, 1), texture, fpRect(0, 0, 1, 1), PackedColor::White(), 0.0f);
    batch.AddTexturedRect(fpRect(0, 0, 1, 1), MakeTexture(2, 2), fpRect(0, 0, 1, 1), PackedColor::White(), 0.0f);
    EXPECT_EQ(batch.runs.size(), 2u);
    EXPECT_EQ(batch.count, 3u);
}

TEST(QuadBatch, TexturedRectOnAFullBatchGoesToTheSpareQuadAndIsNotDrawn)
{
    QuadBatch batch(2);
    const auto a = MakeTexture(4, 4);
    // A second texture, so that a run opened for the dropped quad would show up in the list.
    const auto b = MakeTexture(4, 4);
    batch.Begin(Matrix4::Identity(), 1);
    batch.AddTexturedRect(fpRect(1, 0, 1, 1), a, fpRect(0, 0, 4, 4), PackedColor::White(), 0.0f);
    batch.AddTexturedRect(fpRect(2, 0, 1, 1), a, fpRect(0, 0, 4, 4), PackedColor::White(), 0.0f);
    const Quad<CommonBatchVertexFormat>& spare =
        batch.AddTexturedRect(fpRect(3, 0, 1, 1), b, fpRect(0, 0, 4, 4), PackedColor::White(), 0.0f);
    // A full batch still returns a quad that may be written to, so the caller needs no special
    // case. Slot 2 lies past the capacity of 2 and does not count.
    EXPECT_EQ(&spare, &batch.vertices[2]);
    EXPECT_EQ(spare.v[0].x, 3.0f);
    EXPECT_EQ(batch.count, 2u);
    ASSERT_EQ(batch.runs.size(), 1u); // no run for the dropped texture
    EXPECT_EQ(batch.runs[0].texture, a.get());
    EXPECT_EQ(batch.vertices[1].v[0].x, 2.0f);
    batch.Flush();
    EXPECT_EQ(batch.lastFlushDraws, (std::vector<uint32_t>{2}));
}

TEST(QuadBatch, ScaledAddPlacesThePivotOnThePositionAtTheBatchDepth)
{
    QuadBatch batch(4);
    Texture t = Texture::FromPhysical(MakeTexture(64, 32));
    t.rect = fpRect(16, 8, 10, 20); // a cell of the sheet
    batch.Begin(Matrix4::Identity(), 1);
    // Set after Begin and before the add, which copies it into z of the four vertices.
    batch.defaultDepth = 3.0f;
    // The pivot (5, 20) is the middle of the lower edge of the 10 x 20 cell and lands on (100,
    // 50). The negative y scale turns the picture over that edge: the top corners go from -20 to
    // +20 and end at y 70.
    batch.AddScaled(t, fpVector2(2, -1), fpVector2(100, 50), PackedColor::Red(), fpVector2(5, 20));
    const Quad<CommonBatchVertexFormat>& q = batch.vertices[0];
    // Local corners (-5, -20), (-5, 0), (5, -20), (5, 0) scaled by (2, -1), moved to (100, 50).
    const float corners[4][2] = {{90, 70}, {90, 50}, {110, 70}, {110, 50}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.v[i].x, corners[i][0]) << i;
        EXPECT_EQ(q.v[i].y, corners[i][1]) << i;
        EXPECT_EQ(q.v[i].z, 3.0f) << i;
        EXPECT_EQ(q.v[i].color, PackedColor::Red().value) << i;
    }
    // The cell's edges in the whole 64 x 32 sheet: left 16 / 64 = 0.25, bottom (8 + 20) / 32.
    EXPECT_EQ(q.v[0].u, 0.25f);
    EXPECT_EQ(q.v[3].v, 28.0f / 32.0f);
}

TEST(Quad, AssignmentCopiesEveryWord)
{
    Quad<CommonBatchVertexFormat> from;
    uint32_t words[24];
    // Gives each word its own pattern, from 0x01010101 to 0x18181818, so that a skipped or
    // misplaced word changes the comparison. The 24 words are four vertices of six.
    for (uint32_t i = 0; i < 24; ++i)
        words[i] = 0x01010101u * (i + 1);
    // Copied and compared as raw memory, so the float members are checked by their bits and not by
    // value.
    std::memcpy(&from, words, sizeof(words));
    Quad<CommonBatchVertexFormat> to{};
    to = from;
    EXPECT_EQ(std::memcmp(&to, words, sizeof(words)), 0);
}

TEST(SnapToWholeUnit, HalvesGoAwayFromZero)
{
    // Halves differ from rounding to even, where 2.5 would become 2. The -0.4 row may give
    // negative zero, which compares equal to 0.
    const float cases[][2] = {{2.5f, 3.0f}, {-2.5f, -3.0f}, {0.4f, 0.0f}, {-0.4f, 0.0f}, {1.49f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(SnapToWholeUnit(c[0]), c[1]) << c[0];
    QuadBatch batch(1);
    const Texture t = Texture::FromPhysical(MakeTexture(1, 1));
    batch.Begin(Matrix4::Identity(), 1);
    batch.AddRotatedScaled(t, fpVector2(2.5f, -2.5f), fpRect(0, 0, 1, 1), PackedColor::White(), PackedColor::White(),
                           0.0f, fpVector2(0, 0), fpVector2(1, 1), kQuadSnap, 0.4f);
    EXPECT_EQ(batch.vertices[0].v[0].x, 3.0f);
    EXPECT_EQ(batch.vertices[0].v[0].y, -3.0f);
    EXPECT_EQ(batch.vertices[0].v[0].z, 0.4f); // depth is not snapped
}

TEST(QuadBatch, AQuadWithoutAnImageIsSkippedAndLoggedOncePerName)
{
    testing::LogCapture log;
    QuadBatch batch(4);
    // Has a name but no image behind it; the name is what the log line quotes and what repeated
    // reports are held back by.
    Texture missing;
    missing.name = mapped_const_string_ref::InternString("UI/nothing");
    Texture other;
    other.name = mapped_const_string_ref::InternString("UI/other");
    batch.Begin(Matrix4::Identity(), 1);
    batch.AddWhite(missing, fpVector2(0, 0));
    batch.AddWhite(missing, fpVector2(0, 0));
    batch.AddWhite(other, fpVector2(0, 0));
    // A skipped quad takes no slot and opens no run, so the quads added after it are not shifted.
    EXPECT_EQ(batch.count, 0u);
    EXPECT_TRUE(batch.runs.empty());
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Graphics: Quad skipped: texture \"UI/nothing\" has no image",
                                                     "Graphics: Quad skipped: texture \"UI/other\" has no image"}));
}

TEST(LightOverlayBatch, EveryQuadGetsTheBatchsSecondColour)
{
    LightOverlayBatch batch;
    EXPECT_EQ(batch.capacity, 8191u);
    // Remembered before any work, to show below that the flush keeps the effect. QuadBatch differs
    // here: its flush clears the effect until the next Begin. No Begin is called on this batch.
    LightOverlayEffectBase* defaultEffect = batch.defaultEffect.get();
    EXPECT_EQ(batch.effect, defaultEffect);
    const Texture t = Texture::FromPhysical(MakeTexture(2, 2));
    // Set before the add because the second colour is written into the vertices as the quad is
    // added, not at the flush.
    batch.color2Red = 9;
    batch.color2Alpha = 200;
    batch.AddWhite(t, fpVector2(0, 0));
    const LightOverlayVertex& v = batch.vertices[0].v[3];
    EXPECT_EQ(v.color2[0], 9);
    EXPECT_EQ(v.color2[1], 0);
    EXPECT_EQ(v.color2[3], 200);
    // The next slot has not been filled, so the colour must not have reached it.
    EXPECT_EQ(batch.vertices[1].v[0].color2[3], 0);
    batch.Flush();
    EXPECT_EQ(batch.effect, defaultEffect); // kept
}

// Prepared quads: a copy takes a free slot or nothing, a range as many as fit, and the next
// slot past the capacity is the spare one; each opens a texture run only on a texture change.
TEST(LightOverlayBatch, PreparedQuadsFillFreeSlotsOnly)
{
    LightOverlayBatch batch;
    auto a = MakeTexture(4, 4);
    auto b = MakeTexture(4, 4);
    // Quad i carries i in its first x, so a slot tells which source quad it was copied from.
    std::vector<Quad<LightOverlayVertex>> quads(10);
    for (size_t i = 0; i < quads.size(); ++i)
        quads[i].v[0].x = static_cast<float>(i);

    // The copy fills slot 0, the range of four slots 1 to 4 and the range for the other texture
    // slots 5 and 6. So slot 4 holds quads[3], slot 6 holds quads[1], and the second run starts at
    // 5.
    EXPECT_TRUE(batch.AddQuadCopy(quads[3], a.get()));
    EXPECT_EQ(batch.AddQuadRange(quads.data(), 4, a.get()), 4u);
    EXPECT_EQ(batch.runs.size(), 1u);
    EXPECT_EQ(batch.AddQuadRange(quads.data(), 2, b.get()), 2u);
    ASSERT_EQ(batch.runs.size(), 2u);
    EXPECT_EQ(batch.runs[1].firstQuad, 5u);
    EXPECT_EQ(batch.count, 7u);
    EXPECT_EQ(batch.vertices[0].v[0].x, 3.0f);
    EXPECT_EQ(batch.vertices[4].v[0].x, 3.0f);
    EXPECT_EQ(batch.vertices[6].v[0].x, 1.0f);
    // An empty range and a null texture both add nothing and report 0, leaving count as it was.
    EXPECT_EQ(batch.AddQuadRange(quads.data(), 0, b.get()), 0u);
    EXPECT_EQ(batch.AddQuadRange(quads.data(), 3, nullptr), 0u);
    EXPECT_EQ(batch.count, 7u);

    // Near the end only the free slots are filled; the rest is left to the caller.
    batch.count = batch.capacity - 3;
    // With count set to 8191 - 3 = 8188, three of the ten quads fit, in slots 8188 to 8190, and
    // the last of them is quads[2]. The return value tells the caller where to go on after a
    // flush.
    EXPECT_EQ(batch.AddQuadRange(quads.data(), 10, a.get()), 3u);
    EXPECT_TRUE(batch.IsFull());
    EXPECT_EQ(batch.vertices[batch.capacity - 1].v[0].x, 2.0f);
    EXPECT_FALSE(batch.AddQuadCopy(quads[9], a.get()));
    EXPECT_EQ(batch.count, batch.capacity);
    // Unlike the two calls above, NextQuad has to return a reference, so on a full batch it hands
    // out the slot past the capacity and leaves count alone.
    Quad<LightOverlayVertex>& spare = batch.NextQuad(b.get());
    EXPECT_EQ(&spare, &batch.vertices[batch.capacity]);
    EXPECT_EQ(batch.count, batch.capacity);
    batch.Flush();
    // After the flush the batch starts again at slot 0 and opens a new run, although the texture
    // is the one passed just before.
    Quad<LightOverlayVertex>& first = batch.NextQuad(b.get());
    EXPECT_EQ(&first, &batch.vertices[0]);
    EXPECT_EQ(batch.count, 1u);
    ASSERT_EQ(batch.runs.size(), 1u);
    EXPECT_EQ(batch.runs[0].texture, b.get());
}

// The light batch never drops a quad: a full batch is drawn and the next quad starts it again,
// with the batch's second colour still applied.
TEST(LightOverlayBatch, AFullBatchDrawsWhatItHoldsAndGoesOn)
{
    LightOverlayBatch batch;
    const Texture t = Texture::FromPhysical(MakeTexture(2, 2));
    batch.color2Alpha = 7;
    // Fills the batch to the last slot. Being full does not flush by itself, so both counters are
    // still 0; the flush comes with the next quad.
    for (uint32_t i = 0; i < batch.capacity; ++i)
        batch.AddWhite(t, fpVector2(0, 0));
    EXPECT_EQ(batch.drawCount, 0u);
    EXPECT_EQ(batch.flushCount, 0u);
    batch.AddWhite(t, fpVector2(5, 6));
    EXPECT_EQ(batch.drawCount, 1u);
    EXPECT_EQ(batch.flushCount, 1u);
    EXPECT_EQ(batch.lastFlushDraws, (std::vector<uint32_t>{batch.capacity}));
    // The quad that caused the flush is the first of the new batch and not lost in the spare slot.
    ASSERT_EQ(batch.count, 1u);
    EXPECT_EQ(batch.vertices[0].v[0].x, 5.0f);
    EXPECT_EQ(batch.vertices[0].v[0].color2[3], 7);
    EXPECT_EQ(batch.effect, batch.defaultEffect.get());
    // Every flush is counted, one that draws nothing too.
    batch.Flush();
    // The flush before this one draws the single waiting quad, which makes two draws. This one
    // finds nothing and adds to flushCount alone, giving three flushes.
    batch.Flush();
    EXPECT_EQ(batch.flushCount, 3u);
    EXPECT_EQ(batch.drawCount, 2u);
}

TEST(VertexBufferPool, SizeClasses)
{
    // Class n holds up to 128 * 2^n bytes: 129 needs class 1 with 256, 513 needs class 3 with
    // 1024. The largest is class 17 with 16777216 bytes, and one byte more gives -1. Zero bytes
    // fall into class 0.
    const std::pair<size_t, int32_t> cases[] = {{0, 0},   {1, 0},   {128, 0}, {129, 1},       {288, 2},
                                                {480, 2}, {512, 2}, {513, 3}, {16777216, 17}, {16777217, -1}};
    for (const auto& [bytes, sizeClass] : cases)
        EXPECT_EQ(VertexBufferPool::SizeClassOf(bytes), sizeClass) << bytes;
}

TEST(ShaderKey, EqualByTheThreeStringsAndHashedInTheirOrder)
{
    const ShaderKey key("a.vert", "a.frag", "#define AO");
    EXPECT_EQ(key.hash, ShaderKey("a.vert", "a.frag", "#define AO").hash);
    // The same two names exchanged must not give the same hash, so the hash depends on position
    // and not just on the set of strings.
    EXPECT_NE(ShaderKey("a.frag", "a.vert", "#define AO").hash, key.hash);
    EXPECT_NE(ShaderKey("a.vert", "a.frag", "").hash, key.hash);
    EXPECT_TRUE(key == ShaderKey("a.vert", "a.frag", "#define AO"));
    EXPECT_FALSE(key == ShaderKey("a.vert", "a.frag", ""));
}

TEST(OGLShader, SourceIsHeaderDefinesAndFileWithNothingBetween)
{
    // GLSL wants the version line ahead of any other directive, so it leads the header, and the
    // caller's defines come after it.
    const std::string header =
        "#version 120 \n#define lowp \n#define mediump \n#define highp \n#define QRN_USE_OPENGL \n";
    EXPECT_EQ(header.size(), 84u);
    // No line break is added between defines and file. Here the file text begins with one; without
    // it "void" would end up on the #define line.
    EXPECT_EQ(OGLShader::BuildSource("#define AO", "\nvoid main() {}"), header + "#define AO\nvoid main() {}");
    EXPECT_EQ(OGLShader::BuildSource("", "x"), header + "x");
    // These defines end with a line break of their own, so a file appended to them starts on a
    // fresh line.
    EXPECT_EQ(ColorTextureBlurEffect::Defines(), "#define NUM_SAMPLES 2\n#define CLAMP_UV\n");
}

} // namespace
} // namespace qrn
