// The fog of war drawn for real into a render target's alpha with the max-alpha blend, through
// hard-edged darkness pictures, and read back: where each shape starts and ends in pixels.
#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/World.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"

namespace qrn::gltest {
namespace fog_of_war_draw_test {

// 8 x 8 cells of 120 x 60 units, one unit a pixel of the target.
constexpr int kColumns = 8;
constexpr int kRows = 8;
constexpr int kWidth = kColumns * 120;
constexpr int kHeight = kRows * 60;

class FogOfWarDrawTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        TextureSampling nearest;
        nearest.filter = 0;
        target_ = RenderTarget::Create(0, nearest, kWidth, kHeight);
        world_ = std::make_unique<World>(nullptr);
        visualizer_ = std::make_unique<Visualizer>(VisualizerServices{}, *world_);
        visualizer_->camera.visibleRect = fpRect(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
        // Hard edges: every shape is opaque all over its rectangle.
        const Texture dark = Texture::FromPhysical(FlatTexture(4, 4, 0, 0, 0, 255));
        visualizer_->darknessTextures.assign(6, dark);
        map_.Layers.push_back(std::make_shared<TileMapLayer>());
        map_.Layers[0]->SetCells(nullptr, kColumns, kRows);
        layer_.tileMap = &map_;
        context_.quadBatch = quads.get();
    }
    void TearDown() override
    {
        visualizer_.reset();
        world_.reset();
        target_.reset();
        GLTest::TearDown();
    }

    void Set(int column, int row, std::uint32_t word) { map_.Layers[0]->CellAt(column, row) = word; }

    // Draws the fog over a transparent target and reads its alpha back, rows from the top.
    void Draw()
    {
        target_->Bind(true);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ViewProjection::SetOrthographic(visualizer_->camera.visibleRect, quads->viewProjection, Matrix4::Identity(),
                                        -1000.0f, 1000.0f, true);
        quads->Begin(Matrix4::Identity(), static_cast<std::int32_t>(BlendMode::MaxAlpha));
        visualizer_->DrawFogOfWar(layer_, context_);
        quads->Flush();
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        alpha_.assign(static_cast<std::size_t>(kWidth) * kHeight, 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                alpha_[static_cast<std::size_t>(y) * kWidth + x] =
                    rgba[(static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4 + 3];
    }

    // The alpha at a point of the layer in cells (fractions allowed).
    int AlphaAt(float column, float row) const
    {
        const int x = static_cast<int>(column * 120.0f);
        const int y = static_cast<int>(row * 60.0f);
        return alpha_[static_cast<std::size_t>(y) * kWidth + x];
    }

    // Every pixel of the cell's middle rows between the two column fractions has the alpha.
    void ExpectSpan(int row, float fromColumn, float toColumn, int alpha, const std::string& what) const
    {
        const int y0 = row * 60 + 15;
        const int y1 = row * 60 + 45;
        const int x0 = static_cast<int>(fromColumn * 120.0f);
        const int x1 = static_cast<int>(toColumn * 120.0f);
        int wrong = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                wrong += alpha_[static_cast<std::size_t>(y) * kWidth + x] != alpha ? 1 : 0;
        EXPECT_EQ(wrong, 0) << what << ": pixels not at " << alpha << " between columns " << fromColumn << " and "
                            << toColumn << " of row " << row;
    }

    std::unique_ptr<RenderTarget> target_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Visualizer> visualizer_;
    TileMap map_;
    TileLayerVisual layer_;
    RenderContext context_;
    std::vector<std::uint8_t> alpha_;
};

// Fogged all round: opaque; revealed and outside cells stay clear where no neighbour reaches.
TEST_F(FogOfWarDrawTest, FoggedCellsAreOpaqueAndRevealedOrOutsideCellsClear)
{
    // A revealed block of columns 0..2 in all rows, an outside column 7.
    for (int i = 0; i < kRows; ++i) {
        for (int j = 0; j <= 2; ++j)
            Set(j, i, cell::kRevealed);
        Set(7, i, cell::kOutside);
    }
    Draw();
    ExpectSpan(3, 0.0f, 3.25f, 0, "the revealed block and a quarter into the first fogged column");
    ExpectSpan(3, 3.25f, 6.75f, 255, "fogged cells");
    ExpectSpan(3, 7.25f, 8.0f, 0, "outside, beyond the last fogged shape's reach");
    EXPECT_EQ(AlphaAt(5.5f, 5.5f), 255);
}

// Column j - 1 revealed and j..j+2 fogged: clear up to a quarter into column j, then dark.
TEST_F(FogOfWarDrawTest, TheFirstFoggedColumnIsDarkFromAQuarterIn)
{
    for (int i = 0; i < kRows; ++i) {
        Set(0, i, cell::kRevealed);
        Set(1, i, cell::kRevealed);
    }
    Draw();
    for (int row = 2; row < 6; ++row) {
        ExpectSpan(row, 2.0f, 2.25f, 0, "left of the quarter");
        ExpectSpan(row, 2.25f, 5.0f, 255, "right of the quarter");
    }
}

// One fogged column between revealed ones gets no shape; its fogged neighbours do not reach it.
TEST_F(FogOfWarDrawTest, AOneColumnFoggedCorridorStaysClear)
{
    for (int i = 0; i < kRows; ++i) {
        for (int j = 0; j < kColumns; ++j)
            Set(j, i, cell::kRevealed);
        Set(3, i, 0);
    }
    Draw();
    for (int row = 1; row < 7; ++row)
        ExpectSpan(row, 2.0f, 5.0f, 0, "the corridor and its sides");
}

// Under a revealed cell the fogged one has no shape of its own: its upper half stays clear and
// the shape of the cell below reaches half a cell up into it.
TEST_F(FogOfWarDrawTest, AFoggedCellUnderARevealedOneIsCoveredOnlyFromBelow)
{
    for (int j = 0; j < kColumns; ++j)
        Set(j, 2, cell::kRevealed);
    Draw();
    const int y0 = 3 * 60;
    const int yHalf = y0 + 30;
    int clearAbove = 0;
    int darkBelow = 0;
    for (int x = 240; x < 720; ++x) {
        for (int y = y0; y < yHalf; ++y)
            clearAbove += alpha_[static_cast<std::size_t>(y) * kWidth + x] == 0 ? 1 : 0;
        for (int y = yHalf; y < y0 + 60; ++y)
            darkBelow += alpha_[static_cast<std::size_t>(y) * kWidth + x] == 255 ? 1 : 0;
    }
    EXPECT_EQ(clearAbove, 480 * 30);
    EXPECT_EQ(darkBelow, 480 * 30);
    // The same above the revealed row: the shape of the cell above reaches half a cell down.
    EXPECT_EQ(AlphaAt(4.5f, 1.25f), 255);
    EXPECT_EQ(AlphaAt(4.5f, 1.75f), 0);
}

} // namespace fog_of_war_draw_test
} // namespace qrn::gltest
