#pragma once
// The floating texts of the battle world, laid out once their delay ran out and drawn by the
// renderer between the previous and the current step's place.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"

namespace qrn {

class FontSet;
class TextureHandler;
class WorldText;

struct WorldTextVisual
{
    WorldText* text = nullptr;
    boost::intrusive_ptr<TextLayout> layout;
    std::string laidOutText;
    Texture icon;
    fpVector2 previousPosition;
    fpVector2 position;
    float previousAngle = 0.0f;
    float angle = 0.0f;
    float previousScale = 1.0f;
    float scale = 1.0f;
    // What the frame draws: interpolated between previous and current.
    fpVector2 drawnPosition;
    float drawnScale = 1.0f;
    bool firstUpdate = false;
};

class WorldTextVisuals
{
public:
    WorldTextVisuals(TextureHandler* textures, FontSet* fonts);

    void Add(WorldText& text);
    // Every visual of that entity id.
    void Remove(std::uint32_t entityId);
    void Update();
    // f: the frame's interpolation factor; texts still waiting for their delay are left alone.
    void Interpolate(float f);

    std::vector<std::unique_ptr<WorldTextVisual>>& Visuals() { return visuals_; }
    const std::vector<std::unique_ptr<WorldTextVisual>>& Visuals() const { return visuals_; }

private:
    TextureHandler* textures_;
    FontSet* fonts_;
    std::vector<std::unique_ptr<WorldTextVisual>> visuals_;
};

} // namespace qrn
