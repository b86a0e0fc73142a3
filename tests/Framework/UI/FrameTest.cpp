/*
 * Draws frames into a recording batch and checks where the nine pieces land around the rectangle
 * and which part of its texture each one shows. A test first adds pictures through Picture or
 * Pieces, then calls Start, which writes the collected rules and creates the texture handler, and
 * builds its frames from that handler. Draw records the quads and Place turns each record into
 * edges and texture coordinates. Further tests change the rectangle and colour after construction,
 * swap corners, and leave pieces empty.
 */
#include "Framework/Code/Common/UI/Frame.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Framework/Engine/RecordingBatches.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/TextureContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace qrn {
namespace frame_test {

// Encodes a picture whose samples are all 255, four bytes per pixel. Widening the width to size_t
// first keeps the product from being computed in 32 bits. The result is a string because that is
// what the content writer is given.
std::string Png(uint32_t width, uint32_t height)
{
    const std::vector<uint8_t> samples(size_t(width) * height * 4, 255);
    const std::vector<uint8_t> png = EncodePngImage(samples.data(), width, height, {});
    return std::string(png.begin(), png.end());
}

// Where a recorded quad lands and which part of its texture it shows (texture coordinates).
struct PlacedQuad
{
    // Coordinates are fractions of the texture: 1 is its full width or height, and a value above 1
    // means that it repeats.
    std::string texture;
    float left, top, right, bottom;
    float s0, t0, s1, t1;
};

// The matrix maps a rectangle of the source's size, starting at the origin, to its place on the
// target, so transforming two opposite corners gives all four edges. This holds only while the
// quad is not rotated. For a source 40 wide in a texture 64 wide, s1 is 40 / 64 = 0.625.
PlacedQuad Place(const testing::RecordingTextureBatch::Record& record, float textureWidth, float textureHeight)
{
    const fpVector3 a = record.matrix.TransformPoint(fpVector3(0.0f, 0.0f, 0.0f));
    const fpVector3 b = record.matrix.TransformPoint(fpVector3(record.source.width, record.source.height, 0.0f));
    return PlacedQuad{record.textureName,
                      a.x,
                      a.y,
                      b.x,
                      b.y,
                      record.source.x / textureWidth,
                      record.source.y / textureHeight,
                      (record.source.x + record.source.width) / textureWidth,
                      (record.source.y + record.source.height) / textureHeight};
}

// Frame pictures in a temporary content folder: "Frames/..." clamp, "Tiled/..." repeat; only the
// names the rules list exist, so a missing piece comes back empty.
class FrameTest : public ::testing::Test
{
protected:
    // The texture handler goes before the file handler it was created on. Resetting it is harmless
    // if a test never called Start.
    void TearDown() override
    {
        handler_.reset();
        FileHandler::Shutdown();
    }
    // Call this before Start, which writes the rules only once; a picture added later would have
    // no rule.
    void Picture(const std::string& name, uint32_t width, uint32_t height)
    {
        test::WriteContentFile(env_.ContentDir(), name + ".png", Png(width, height));
        // rfind with position 0 can match only at the beginning, so this tests for the prefix
        // "Tiled/".
        rules_ += "<Rule Pattern=\"" + name + "\"" + (name.rfind("Tiled/", 0) == 0 ? " Wrap=\"repeat\"" : "") + "/>";
    }
    void Pieces(const std::string& base, uint32_t width, uint32_t height)
    {
        for (int i = 1; i <= 9; ++i)
            Picture(base + std::to_string(i), width, height);
    }
    // The definitions and pictures must be on disk before the handlers are created. The fixture
    // owns the returned handler, which lives until TearDown.
    TextureHandler& Start()
    {
        test::WriteTextureContent(env_.ContentDir(), "<TextureDefinitions>" + rules_ + "</TextureDefinitions>");
        FileHandler::Initialize(env_.ContentDir());
        handler_ = std::make_unique<TextureHandler>();
        return *handler_;
    }
    // One texture size is applied to every quad, so the texture coordinates are right only for
    // pieces of that size. The edges of the quads do not depend on it. The result keeps the draw
    // order.
    static std::vector<PlacedQuad> Draw(const Frame& frame, float textureWidth, float textureHeight)
    {
        testing::RecordingTextureBatch batch;
        frame.Draw(batch);
        std::vector<PlacedQuad> placed;
        for (const auto& record : batch.quads)
            placed.push_back(Place(record, textureWidth, textureHeight));
        return placed;
    }

    TempEnvironment env_;
    std::string rules_;
    std::unique_ptr<TextureHandler> handler_;
};

TEST_F(FrameTest, EightPixelPiecesSurroundTheRectangleInDrawOrder)
{
    Pieces("Frames/box", 8, 8);
    const Frame frame(Start(), PackedColor(10, 20, 30, 40), "Frames/box", fpRect(100, 50, 200, 100));
    const std::vector<PlacedQuad> quads = Draw(frame, 8, 8);

    struct Expected
    {
        const char* texture;
        float left, top, right, bottom;
    };
    // The centre comes first, then the edges 2, 4, 6, 8, then the corners 1, 3, 7, 9. The centre
    // fills the rectangle, and the other pieces lie outside it: corner 1 starts at 100 - 8 = 92
    // and 50 - 8 = 42.
    const Expected expected[] = {
        {"Frames/box5", 100, 50, 300, 150}, {"Frames/box2", 100, 42, 300, 50},   {"Frames/box4", 92, 50, 100, 150},
        {"Frames/box6", 300, 50, 308, 150}, {"Frames/box8", 100, 150, 300, 158}, {"Frames/box1", 92, 42, 100, 50},
        {"Frames/box3", 300, 42, 308, 50},  {"Frames/box7", 92, 150, 100, 158},  {"Frames/box9", 300, 150, 308, 158},
    };
    // This has to stop the test on failure, since the loop below uses the same index for both
    // lists.
    ASSERT_EQ(quads.size(), std::size(expected));
    // Starting values far beyond any coordinate here, so the first quad replaces them all.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (size_t i = 0; i < quads.size(); ++i) {
        const PlacedQuad& q = quads[i];
        EXPECT_EQ(q.texture, expected[i].texture) << i;
        EXPECT_FLOAT_EQ(q.left, expected[i].left) << q.texture;
        EXPECT_FLOAT_EQ(q.top, expected[i].top) << q.texture;
        EXPECT_FLOAT_EQ(q.right, expected[i].right) << q.texture;
        EXPECT_FLOAT_EQ(q.bottom, expected[i].bottom) << q.texture;
        // Clamped pictures are stretched whole.
        EXPECT_FLOAT_EQ(q.s0, 0.0f) << q.texture;
        EXPECT_FLOAT_EQ(q.t0, 0.0f) << q.texture;
        EXPECT_FLOAT_EQ(q.s1, 1.0f) << q.texture;
        EXPECT_FLOAT_EQ(q.t1, 1.0f) << q.texture;
        minX = std::min(minX, q.left);
        minY = std::min(minY, q.top);
        maxX = std::max(maxX, q.right);
        maxY = std::max(maxY, q.bottom);
    }
    // Together the quads cover the rectangle widened by 8 on each side: 200 + 16 = 216 across and
    // 100 + 16 = 116 down.
    EXPECT_FLOAT_EQ(minX, 92);
    EXPECT_FLOAT_EQ(minY, 42);
    EXPECT_FLOAT_EQ(maxX, 308);
    EXPECT_FLOAT_EQ(maxY, 158);

    // PlacedQuad carries neither colour nor depth, so the frame is recorded once more and the raw
    // records are read.
    testing::RecordingTextureBatch batch;
    frame.Draw(batch);
    for (const auto& record : batch.quads) {
        EXPECT_EQ(record.color.value, PackedColor(10, 20, 30, 40).value);
        EXPECT_FLOAT_EQ(record.matrix.TransformPoint(fpVector3(0, 0, 0)).z, 0.0f);
    }
}

// The top edge is 64 x 8; the other pieces 8 x 8. Texture coordinates of the top edge along
// its length, by wrap mode and rectangle width.
TEST_F(FrameTest, TopEdgeIsCutStretchedOrRepeatedAlongItsLength)
{
    struct Case
    {
        const char* base;
        // Serves both as the width of picture 2 and as the divisor for its texture coordinates.
        uint32_t edgeWidth;
        float rectWidth;
        float s1;
    };
    const Case cases[] = {
        {"Frames/cut", 64, 40, 40.0f / 64.0f}, // shorter than the picture: its left 40 pixels, not squeezed
        {"Frames/wide", 16, 40, 1.0f},         // longer, clamped: the whole picture stretched
        {"Tiled/rep", 64, 200, 4.0f},          // repeated ceil(200 / 64) = 4 times, the last one cut by the quad
        {"Tiled/exact", 64, 128, 2.0f},
    };
    // The pictures of all cases are added first, because the single Start below has to know every
    // rule.
    for (const Case& c : cases) {
        for (int i = 1; i <= 9; ++i)
            Picture(std::string(c.base) + std::to_string(i), i == 2 ? c.edgeWidth : 8, 8);
    }
    TextureHandler& textures = Start();
    for (const Case& c : cases) {
        const Frame frame(textures, PackedColor::White(), c.base, fpRect(0, 0, c.rectWidth, 30));
        const std::vector<PlacedQuad> quads = Draw(frame, static_cast<float>(c.edgeWidth), 8);
        // Only the top edge is examined: the other pieces are 8 wide, so their coordinates divided
        // by the edge width would mean nothing.
        const auto top = std::find_if(quads.begin(), quads.end(),
                                      [&](const PlacedQuad& q) { return q.texture == std::string(c.base) + "2"; });
        ASSERT_NE(top, quads.end()) << c.base;
        EXPECT_FLOAT_EQ(top->s0, 0.0f) << c.base;
        EXPECT_FLOAT_EQ(top->s1, c.s1) << c.base;
        EXPECT_FLOAT_EQ(top->t1, 1.0f) << c.base;
        EXPECT_FLOAT_EQ(top->left, 0.0f) << c.base;
        EXPECT_FLOAT_EQ(top->right, c.rectWidth) << c.base;
        // The edge lies above the rectangle, whose top is 0, so it spans -8 to 0.
        EXPECT_FLOAT_EQ(top->top, -8.0f) << c.base;
        EXPECT_FLOAT_EQ(top->bottom, 0.0f) << c.base;
    }
}

TEST_F(FrameTest, RepeatingCentreAndSideEdgesTileAlongTheirAxes)
{
    Pieces("Tiled/box", 8, 8);
    const Frame frame(Start(), PackedColor::White(), "Tiled/box", fpRect(0, 0, 20, 30));
    std::map<std::string, PlacedQuad> byName;
    // All nine pictures are 8 x 8 here, so the coordinates of each piece are valid and can be
    // looked up by name.
    for (const PlacedQuad& q : Draw(frame, 8, 8))
        byName.emplace(q.texture, q);
    // ceil(20 / 8) = 3 across, ceil(30 / 8) = 4 down.
    EXPECT_FLOAT_EQ(byName.at("Tiled/box5").s1, 3.0f);
    EXPECT_FLOAT_EQ(byName.at("Tiled/box5").t1, 4.0f);
    // A side edge is as wide as its picture and repeats only downwards; the bottom edge below
    // repeats only across.
    EXPECT_FLOAT_EQ(byName.at("Tiled/box4").s1, 1.0f);
    EXPECT_FLOAT_EQ(byName.at("Tiled/box4").t1, 4.0f);
    EXPECT_FLOAT_EQ(byName.at("Tiled/box8").s1, 3.0f);
    EXPECT_FLOAT_EQ(byName.at("Tiled/box8").t1, 1.0f);
    // Corners never repeat.
    EXPECT_FLOAT_EQ(byName.at("Tiled/box9").s1, 1.0f);
    EXPECT_FLOAT_EQ(byName.at("Tiled/box9").t1, 1.0f);
}

TEST_F(FrameTest, FollowsRectangleAndColourChangedBeforeDrawing)
{
    Pieces("Frames/box", 8, 8);
    Frame frame(Start(), PackedColor::White(), "Frames/box", fpRect(0, 0, 10, 10));
    // Both fields are changed after construction, so Draw must work from their current values and
    // not from anything computed in the constructor.
    frame.rect = fpRect(5, 6, 50, 60);
    frame.color = PackedColor(1, 2, 3, 4);
    const std::vector<PlacedQuad> quads = Draw(frame, 8, 8);
    ASSERT_FALSE(quads.empty());
    // The centre is drawn first and matches the rectangle itself: 5 + 50 = 55 and 6 + 60 = 66.
    EXPECT_FLOAT_EQ(quads[0].left, 5);
    EXPECT_FLOAT_EQ(quads[0].top, 6);
    EXPECT_FLOAT_EQ(quads[0].right, 55);
    EXPECT_FLOAT_EQ(quads[0].bottom, 66);
    testing::RecordingTextureBatch batch;
    frame.Draw(batch);
    EXPECT_EQ(batch.quads.front().color.value, PackedColor(1, 2, 3, 4).value);
}

TEST_F(FrameTest, CustomCornersSwapInCornerByCornerAndBack)
{
    Pieces("Frames/box", 8, 8);
    for (const char* corner : {"1c", "3c", "7c", "9c"})
        Picture(std::string("Frames/box") + corner, 8, 8);
    FrameCustomCorners frame(Start(), PackedColor::White(), "Frames/box", fpRect(0, 0, 10, 10));
    // Calls go through the base type to show that SetCorners reaches the derived behaviour from a
    // plain Frame reference.
    Frame& base = frame;
    // Reads the pieces afresh on every call, so each check sees the state after the latest
    // SetCorners.
    auto names = [&] {
        std::vector<std::string> out;
        for (const Texture& piece : frame.pieces)
            out.push_back(piece.name.str());
        return out;
    };
    const std::vector<std::string> plain = names();
    EXPECT_EQ(plain[0], "Frames/box1");

    base.SetCorners(true, false, false, false);
    EXPECT_EQ(names()[0], "Frames/box1c");
    // The textures are exchanged, not overwritten: the plain corner waits in customCorners and can
    // be put back later.
    EXPECT_EQ(frame.customCorners[0].name.str(), "Frames/box1");
    // Asking again for the same states changes nothing (a second swap would undo the first).
    base.SetCorners(true, false, false, false);
    EXPECT_EQ(names()[0], "Frames/box1c");
    // Only the first piece may differ; the other eight must still be the plain ones.
    std::vector<std::string> swapped = plain;
    swapped[0] = "Frames/box1c";
    EXPECT_EQ(names(), swapped);

    // The first corner is already swapped and must stay so, while the other three change now. The
    // four flags concern pieces 0, 2, 6 and 8.
    base.SetCorners(true, true, true, true);
    EXPECT_EQ(names()[2], "Frames/box3c");
    EXPECT_EQ(names()[6], "Frames/box7c");
    EXPECT_EQ(names()[8], "Frames/box9c");
    EXPECT_EQ(names()[0], "Frames/box1c");

    // Clearing the flags exchanges all four corners once more, which restores the original list.
    base.SetCorners(false, false, false, false);
    EXPECT_EQ(names(), plain);
    EXPECT_EQ(frame.cornerStates, (std::array<bool, 4>{}));

    // A plain frame has no alternatives.
    Frame simple(*handler_, PackedColor::White(), "Frames/box", fpRect(0, 0, 10, 10));
    // The base class accepts the call but leaves its pieces as they are.
    simple.SetCorners(true, true, true, true);
    EXPECT_EQ(simple.pieces[0].name.str(), "Frames/box1");
}

TEST_F(FrameTest, EmptyPieceIsSkippedAndLoggedOncePerName)
{
    // The capture starts before the frame is built, so lines written while loading would be
    // counted too.
    testing::LogCapture log;
    // No rule for box5 and box7: the handler gives empty textures for them.
    for (int i : {1, 2, 3, 4, 6, 8, 9})
        Picture("Frames/box" + std::to_string(i), 8, 8);
    const Frame frame(Start(), PackedColor::White(), "Frames/box", fpRect(0, 0, 20, 20));
    const std::vector<PlacedQuad> first = Draw(frame, 8, 8);
    // The second draw skips the same pieces again but must not add log lines.
    const std::vector<PlacedQuad> second = Draw(frame, 8, 8);
    // Nine pieces less the two empty ones.
    ASSERT_EQ(first.size(), 7u);
    EXPECT_EQ(second.size(), 7u);
    for (const PlacedQuad& q : first) {
        EXPECT_NE(q.texture, "Frames/box5");
        EXPECT_NE(q.texture, "Frames/box7");
    }
    const std::vector<std::string> lines = log.Lines();
    // Counts the lines that contain the name in quotes. The closing quote makes the match exact,
    // so a longer name with the same beginning is not counted.
    const auto count = [&](const std::string& name) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("\"" + name + "\"") != std::string::npos;
        });
    };
    EXPECT_EQ(count("Frames/box5"), 1);
    EXPECT_EQ(count("Frames/box7"), 1);
    EXPECT_EQ(count("Frames/box1"), 0);
    // Compares the whole line, so the wording and the name are both fixed. The message names the
    // piece even though its texture is empty.
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "Graphics: Frame piece \"Frames/box5\" skipped: the texture is empty"),
        lines.end());
}

} // namespace frame_test
} // namespace qrn
