#pragma once
// What the space map's renderer keeps per node and per ship, and the entries of its sorted draw list.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"

namespace qrn {

class HandledRigidCharacter;
class ParticleEffect;
class SpaceActor;
struct SpaceMapNode;

// One textured quad that follows a point (a node's position).
struct VisualQuad
{
    Texture texture;
    fpVector2 offset;
    const fpVector2* anchor = nullptr;
    float depth = 0.0f;
    float scale = 1.0f;
};

struct VisualNodeEffect
{
    std::shared_ptr<ParticleEffect> effect;
    // Sits at the look's offset instead of the node itself.
    bool attached = false;
};

struct VisualSpaceMapNode
{
    SpaceMapNode* node = nullptr;
    std::shared_ptr<HandledRigidCharacter> character;
    // Of the hover wave, in [0, pi).
    float phase = 0.0f;
    // The look that dresses the node; empty for a plain node.
    std::string characterName;
    std::vector<VisualNodeEffect> effects;
    // Relative to the node's position; what culling tests.
    fpRect bounds;
    // The closed gate's required reputation.
    boost::intrusive_ptr<TextLayout> label;
    VisualQuad sprite;
    // The reputation marks, gate and label wait for a rebuild.
    bool marksDirty = true;
    // Reputation marks, gate and gate icon.
    std::vector<VisualQuad> quads;
};

struct VisualSpaceActor
{
    SpaceActor* actor = nullptr;
    std::shared_ptr<HandledRigidCharacter> character;
    std::string currentAnimation;
    float phase = 0.0f;
    std::string characterName;
    // Relative to the actor's position.
    fpRect bounds;
    bool visible = false;
};

struct VisualDrawItem
{
    enum class Kind : std::int32_t
    {
        Effect = 0,
        Character = 1,
        Quad = 2,
        Text = 3,
    };

    float depth = 0.0f;
    // -1 below its owner, 0 normal, +1 above.
    std::int32_t order = 0;
    Kind kind = Kind::Effect;
    // Not owned: a ParticleEffect, RigidCharacter, VisualQuad or TextLayout by kind.
    void* object = nullptr;
    // 1-based place of appending; the last tie-break.
    std::int32_t sequence = 0;
    PackedColor colour = PackedColor(0u);
};

// Far items first; then order, kind, the picture (so the batch keeps its runs) and the sequence.
// Stable.
void SortDrawItems(std::vector<VisualDrawItem>& items);

} // namespace qrn
