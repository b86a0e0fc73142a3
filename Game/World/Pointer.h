#pragma once
// An on-screen marker that draws the eye to a point of the battle: a crosshair bobbing over the point
// while it is in view, an arrow on the screen's safe border, turned towards it, while it is not. Kept
// alive by one request a frame (PointerSimulator); not saved.
#include <memory>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Matrix.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Game/World/Entity.h"

namespace qrn {

class ITextureBatch;
class PointerDefinition;
class TextureHandler;

class Pointer
{
public:
    // Fresh and still flying in: the scale phase starts at the definition's start scale.
    explicit Pointer(std::shared_ptr<const PointerDefinition> definition);

    // Clears keepAlive and advances the scale and bounce by dt; time is the running time in seconds.
    void Update(float dt, double time);
    // Loads the textures on the first call, then adds the arrow or the crosshair to the batch.
    void Draw(ITextureBatch& batch, TextureHandler& textures);

    fpVector2 position;
    fpRect view;
    fpMatrix4 viewMatrix;
    bool keepAlive = false;
    // The entity the pointer marks when a member keyed it by that entity; the minimap shows those.
    Entity::ID owner;
    bool descending = false;
    float bounceOffset = 0.0f;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float t = 0.0f;
    std::shared_ptr<const PointerDefinition> definition;
    bool texturesPending = true;
    Texture arrow;
    Texture crosshair;
    Texture minimap;
};

// Where the segment from inside the rectangle to a point outside it crosses the border; the point itself
// when it lies inside.
fpVector2 ClipToRect(const fpRect& rect, const fpVector2& inside, const fpVector2& point);

} // namespace qrn
