#pragma once
// Layout sprite sets for UI tests: boxes whose "bounds" outline gives an item its rectangle,
// placed as named children of other boxes, written to a temporary content folder and loaded
// through a SpriteManager the way menus load theirs; the item trees built from them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Framework/Code/Common/UI/MenuItemRegistry.h"

#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/SpriteSetRecords.h"
#include "tests/Support/TextureContent.h"

namespace qrn::test {

// A child placed by a layout box: its instance name says which item it makes.
struct LayoutChild
{
    std::string instance;
    std::string symbol;
    fpVector2 position{0.0f, 0.0f};
    // Keyframe translation by parent frame; none leaves the child at its placement.
    std::vector<SpriteKeyframe> keyframes = {};
    uint32_t firstFrame = 0;
    uint32_t lastFrame = 0xFFFF;
};

class LayoutSprites
{
public:
    explicit LayoutSprites(uint32_t framesPerSecond = 10) { set_.framesPerSecond = framesPerSecond; }
    ~LayoutSprites()
    {
        handler_.reset();
        if (loaded_)
            FileHandler::Shutdown();
    }

    // A symbol whose bounds outline covers (0, 0, width, height) in its own space on every frame.
    SpriteDefinition& AddBox(const std::string& name, float width, float height,
                             const std::vector<LayoutChild>& children = {}, uint32_t frameCount = 1)
    {
        std::vector<SpriteChild> placed;
        for (const LayoutChild& child : children)
            placed.emplace_back(child.instance, child.symbol, child.firstFrame,
                                std::min(child.lastFrame, std::max(frameCount, 1u) - 1), child.keyframes,
                                child.position.x);
        SpriteDefinition& definition = AddSpriteDefinition(set_, name, placed, frameCount);
        for (size_t i = 0; i < children.size(); ++i)
            set_.elements[definition.elements.first + i].position[1] = children[i].position.y;
        SpriteShape& bounds = definition.shapes.emplace_back();
        bounds.name = "bounds";
        bounds.kind = kSpriteBoundsShapeKind;
        bounds.points = {0.0f, 0.0f, width, 0.0f, width, height, 0.0f, height};
        SpriteKeyframe always;
        always.lastFrame = static_cast<uint16_t>(std::max(frameCount, 1u) - 1);
        bounds.keyframes.push_back(always);
        return definition;
    }

    // The set's files (definitions and a white 8 x 8 atlas) as the sprite set folder of another
    // content folder.
    void WriteSet(const std::string& contentDir, const std::string& folder) const
    {
        const std::vector<uint8_t> bytes = WriteSpriteSetData(set_, folder);
        WriteContentFile(contentDir, folder + "/spriteset.dat", std::string(bytes.begin(), bytes.end()));
        WriteContentFile(contentDir, folder + "/atlas.lst", "atlases:\natlas.png\n");
        const std::vector<uint8_t> pixels(8 * 8 * 4, 255);
        const std::vector<uint8_t> png = EncodePngImage(pixels.data(), 8, 8, {});
        WriteContentFile(contentDir, folder + "/atlas.png", std::string(png.begin(), png.end()));
        WriteContentFile(contentDir, folder + "/atlas.txt", "white = 0 0 8 8\n");
    }

    std::shared_ptr<SpriteManager> Load()
    {
        const std::string dir = env_.ContentDir();
        WriteTextureContent(dir);
        WriteSet(dir, "Sets/layout");
        FileHandler::Initialize(dir);
        loaded_ = true;
        handler_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        auto manager = std::make_shared<SpriteManager>();
        manager->Load("Sets/layout", *handler_);
        return manager;
    }

    SpriteSet& Set() { return set_; }

private:
    SpriteSet set_;
    TempEnvironment env_;
    std::unique_ptr<AssetHandler> handler_;
    bool loaded_ = false;
};

inline SpriteKeyframe LayoutKeyframe(uint16_t first, uint16_t last, float x, float y)
{
    SpriteKeyframe keyframe;
    keyframe.firstFrame = first;
    keyframe.lastFrame = last;
    keyframe.x = x;
    keyframe.y = y;
    return keyframe;
}

// A root item over a new tree of the named symbol, without components; it builds its children.
inline std::shared_ptr<MenuItem> MakeLayoutRoot(SpriteManager& manager, const char* name,
                                                fpVector2 at = fpVector2(0, 0))
{
    MenuItemDescription description;
    description.Parse(name);
    return std::make_shared<MenuItem>(nullptr, nullptr, description, SpriteRef(manager.CreateSpriteAt(name, at)));
}

// How many quads drawing the item queues into a fresh batch.
inline uint32_t QuadsDrawn(MenuItem& item)
{
    QuadBatch quads(64);
    RenderContext context;
    context.quadBatch = &quads;
    quads.Begin(Matrix4::Identity(), 1);
    item.Draw(context);
    const uint32_t count = quads.count;
    quads.Flush();
    return count;
}

// The item the type registry makes for a layout child of that name, without a sprite; null when no
// type claims the name.
inline std::shared_ptr<MenuItem> MakeRegisteredItem(const char* name)
{
    const MenuItemCreator creator = MenuItemRegistry::Find(name);
    if (creator == nullptr)
        return nullptr;
    MenuItemDescription description;
    description.Parse(name);
    std::shared_ptr<MenuItem> item;
    creator(item, nullptr, nullptr, description, SpriteRef());
    return item;
}

} // namespace qrn::test
