// The first screen's layout as spritec built it for the bundle, drawn item by item: each
// button state in its colour from the layout's table.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"

namespace qrn::gltest {
namespace ui_draw_test {

namespace fs = std::filesystem;

void CopyBuiltFolder(const std::string& folder)
{
    const fs::path built = fs::path(QRN_BINARY_DIR) / "Bundle" / folder;
    ASSERT_TRUE(fs::is_directory(built)) << built;
    for (const fs::directory_entry& file : fs::directory_iterator(built)) {
        std::ifstream in(file.path(), std::ios::binary);
        WriteContent(folder + "/" + file.path().filename().string(),
                     std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
}

class UiDrawTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        CopyBuiltFolder("Menus/placeholder");
        CopyBuiltFolder("Frames/Test");
        const std::string rules = "<TextureDefinitions><Rule Pattern=\"*\"/></TextureDefinitions>";
        WriteContent("Definitions/textures.xml", std::vector<uint8_t>(rules.begin(), rules.end()));
        WriteContent("Atlases/atlases.map", {});
        MenuItem::RegisterBuiltinTypes();
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        components_ = std::make_unique<MenuComponents>(assets_.get(), nullptr, nullptr, nullptr, "", "");
        manager_ = std::make_shared<SpriteManager>();
        manager_->Load("Menus/placeholder", *assets_);
        SpritePtr sprite = manager_->CreateSprite("menu_placeholder");
        ASSERT_NE(sprite, nullptr);
        root_ = std::make_shared<MenuItem>(fpRect(0.0f, 0.0f, 1920.0f, 1080.0f), components_.get(), nullptr,
                                           MenuItemDescription(), SpriteRef(std::move(sprite)));
        // Past the fade-in.
        root_->GotoAnimation("idle");
        Update();
    }
    void TearDown() override
    {
        root_.reset();
        manager_.reset();
        components_.reset();
        assets_.reset();
        GLTest::TearDown();
    }

    void Update()
    {
        FrameParams params;
        params.step = 0.0f;
        root_->Update(params);
    }
    void Draw()
    {
        BeginFrame(0, 0, 0);
        RenderContext context;
        context.quadBatch = quads.get();
        context.primitiveBatch = primitives.get();
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        root_->Draw(context);
        quads->Flush();
    }
    MenuItem& Child(const char* name)
    {
        MenuItem* item = root_->FindChild(name);
        EXPECT_NE(item, nullptr) << name;
        return *item;
    }
    std::unique_ptr<AssetHandler> assets_;
    std::unique_ptr<MenuComponents> components_;
    std::shared_ptr<SpriteManager> manager_;
    std::shared_ptr<MenuItem> root_;
};

TEST_F(UiDrawTest, EachButtonStateShowsItsColourFromTheLayoutsTable)
{
    const struct
    {
        const char* state;
        Rgb colour;
    } states[] = {
        {"idle", {70, 70, 70}},
        {"idle_hover", {110, 110, 110}},
        {"selected", {40, 160, 60}},
        {"selected_hover", {60, 200, 90}},
        {"toggled", {40, 80, 200}},
        {"toggled_hover", {70, 110, 230}},
        {"toggled_selected", {120, 60, 200}},
        {"toggled_selected_hover", {160, 90, 230}},
        {"active", {240, 220, 40}},
        {"frozen", {150, 40, 40}},
        {"frozen_hover", {180, 70, 70}},
        {"frozen_selected", {200, 100, 30}},
        {"frozen_selected_hover", {230, 140, 60}},
    };
    MenuItem& button = Child("button_b");
    // The face fills the button's rectangle (480, 300, 240, 100) and nothing beside it.
    EXPECT_EQ(button.screenRect, fpRect(480.0f, 300.0f, 240.0f, 100.0f));
    for (const auto& s : states) {
        button.GotoAnimation(s.state);
        Update();
        Draw();
        ExpectNear(PixelAt(600.0f, 350.0f), s.colour, 3, s.state);
        ExpectNear(PixelAt(482.0f, 302.0f), s.colour, 3, std::string(s.state) + " top left");
        ExpectNear(PixelAt(718.0f, 398.0f), s.colour, 3, std::string(s.state) + " bottom right");
        ExpectNear(PixelAt(600.0f, 406.0f), Rgb{0, 0, 0}, 0, std::string(s.state) + " below");
    }
}

} // namespace ui_draw_test
} // namespace qrn::gltest
