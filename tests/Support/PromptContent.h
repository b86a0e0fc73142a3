#pragma once
// Content for button-prompt tests: key frame pieces of 4 x 4, an xbox glyph set with "Gamepad.A"
// (40 x 30), "Gamepad.X" (90 x 30) and "plus" (20 x 20), a mouse glyph set holding only the joined name
// "Key.Return / Key.Space" (50 x 20) and "plus", no PlayStation set; a "controls" context with
// menu_accept = Key.Return, Gamepad.A; menu_alt = Key.Space; menu_back = Gamepad.B; menu_more = Gamepad.X; an English
// table with "unassigned" and "accept"; the services every widget is built with. A test may write
// more content files before the content is scanned.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Input/InputContext.h"
#include "Framework/Code/Common/Input/InputHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SystemEvents.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/GlyphSets.h"
#include "Framework/Code/Common/UI/MenuComponents.h"

#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/TextureContent.h"

namespace qrn::test {

inline constexpr float kKeyPieceSide = 4.0f;

class PromptContent
{
public:
    explicit PromptContent(const std::function<void(const std::string& contentDir)>& writeMore = {})
    {
        RecordMainThread();
        CreateWorkQueues();
        const std::string dir = env_.ContentDir();
        WriteTextureContent(dir);
        const std::vector<uint8_t> pixels(4 * 4 * 4, 255);
        const std::vector<uint8_t> png = EncodePngImage(pixels.data(), 4, 4, {});
        for (int i = 1; i <= 9; ++i)
            WriteContentFile(dir, "Frames/Key/key" + std::to_string(i) + ".png", std::string(png.begin(), png.end()));
        LayoutSprites xbox;
        xbox.AddBox("Gamepad.A", 40.0f, 30.0f);
        xbox.AddBox("plus", 20.0f, 20.0f);
        xbox.AddBox("Gamepad.X", 90.0f, 30.0f);
        xbox.WriteSet(dir, "UI/Buttons/buttons_xbox");
        LayoutSprites mouse;
        mouse.AddBox("Key.Return / Key.Space", 50.0f, 20.0f);
        mouse.AddBox("plus", 20.0f, 20.0f);
        mouse.WriteSet(dir, "UI/Buttons/buttons_mouse");
        WriteContentFile(dir, "en.csv", "unassigned\tNone\naccept\tAccept\ncancel\tBack\n");
        if (writeMore)
            writeMore(dir);
        FileHandler::Initialize(dir);
        AssetHandler::RegisterAssetType<SpriteManager>("SpriteSet");
        assets = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        localization = std::make_unique<LocalizationHandler>();
        EXPECT_TRUE(localization->LoadLanguage("en", {}, queue_));
        auto controls = std::make_shared<InputContext>("controls", "controls.cfg");
        controls->AddBinding("menu_accept", "Key.Return");
        controls->AddBinding("menu_accept", "Gamepad.A");
        controls->AddBinding("menu_alt", "Key.Space");
        controls->AddBinding("menu_back", "Gamepad.B");
        controls->AddBinding("menu_more", "Gamepad.X");
        input.AddContext(controls);
        input.SetKeyDisplayNames(
            {{"Key.Return", "Return"}, {"Key.Space", "Space"}, {"Gamepad.B", "B"}, {"Gamepad.A", "A"}});
        SetGlyphSetCache(&glyphSets);
        components.assets = assets.get();
    }
    ~PromptContent()
    {
        SetGlyphSetCache(nullptr);
        localization.reset();
        assets.reset();
        AssetHandler::ClearAssetTypes();
        FileHandler::Shutdown();
        DestroyWorkQueues();
    }
    PromptContent(const PromptContent&) = delete;
    PromptContent& operator=(const PromptContent&) = delete;

    void SetDevice(DeviceKind kind) { input.GetUserInput().deviceKind = kind; }

    TempEnvironment env_;
    PumpedWorkQueue queue_;
    SystemEvents events;
    GlyphSetCache glyphSets;
    std::unique_ptr<AssetHandler> assets;
    std::unique_ptr<LocalizationHandler> localization;
    InputHandler input;
    MenuComponents components{nullptr, &input, nullptr, nullptr, "menu_ok", "menu_cancel"};
};

} // namespace qrn::test
