#pragma once
// One node of an animated tree made from a sprite-set definition. A root is pooled and
// counted; it owns every node below it in one block.

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/ObjectPool.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/SpriteSet.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace qrn {

class ITextureBatch;
class SpriteManager;

class Sprite : public PooledObjectArraysThreadSafe, public PooledObjectThreadSafe
{
public:
    Sprite();
    virtual ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // Makes the node a root of the definition and builds its whole tree.
    void InitFromSet(const SpriteDefinition& definition, const std::shared_ptr<SpriteManager>& manager);

    // A settled node's own update (neither forced nor recursive) returns here, inline: every
    // item of a menu asks its node each frame, and most nodes stand still.
    void Update(float seconds, bool force, bool recurse)
    {
        if (!force && !recurse && IsSettled())
            return;
        Advance(seconds, force, recurse);
    }
    void GotoAndPlay(uint32_t frame, bool playOnce);
    void SetFrame(uint32_t frame);
    void GotoAndStop(uint32_t frame);
    bool GotoLabel(std::string_view name);
    int32_t GetLabelStart(std::string_view name) const;
    int32_t GetLabelEnd(std::string_view name) const;
    void Restart();
    void RestartChildren();
    void ResetTime();

    // The current keyframe, blended toward the next one while interpolating.
    SpriteKeyframe GetCurrentTransform() const;
    // What GetCurrentTransform reads: the current keyframe and the blend that counts, so a
    // caller can tell the transform is unchanged without reading the keyframes.
    const SpriteKeyframe* CurrentKeyframe() const
    {
        const uint32_t index = keyframeIndex > 0 ? static_cast<uint32_t>(keyframeIndex) : 0u;
        return keyframes + (index < keyframeCount ? index : keyframeCount - 1);
    }
    float CurrentBlend() const { return interpolate != 0 ? keyframeBlend : 0.0f; }
    // The keyframe covering the parent's frame, searched from the current one; -1 for none.
    int32_t FindKeyframe() const;
    static SpriteKeyframe BlendKeyframes(const SpriteKeyframe& a, const SpriteKeyframe& b, float t);
    bool IsShownByAncestors() const;
    // Nothing to advance or recompute: not playing, not dirty, not interpolating, and the parent
    // unchanged since the keyframe lookup (an update on its own would change nothing).
    bool IsSettled() const
    {
        if ((playing && frameDuration > 0.0f) || transformDirty || interpolate != 0)
            return false;
        return parent == nullptr ||
               (parent->frame == keyedParentFrame && !parent->transformDirty && parent->revision == parentRevision);
    }

    void SetColor(float r, float g, float b, float a);
    void SetAlpha(float alpha);
    void SetPosition(float x, float y);
    void SetScale(float scale);
    void SetScaleXY(float x, float y);
    // This node and every node below it.
    void SetPixelSnap(bool snap);
    // Every node below this one, not the node itself.
    void SetInterpolation(int32_t interpolate);

    void Draw(ITextureBatch& batch);
    void DrawSelf(ITextureBatch& batch);

    Sprite* GetVisibleChild();
    Sprite* FindChild(std::string_view name);
    Sprite* FindFirstTextured();
    void CollectDescendants(std::vector<Sprite*>& out);
    bool IsVisibleInTree() const;
    bool GetColorByName(std::string_view name, Color4& out, bool recurse, bool tint);
    bool GetColorByKind(int32_t kind, Color4& out, bool recurse, bool tint);
    bool GetShapePoints(std::string_view name, std::vector<fpVector2>& out, bool recurse, bool world);
    bool GetShapePointsByKind(int32_t kind, std::vector<fpVector2>& out, bool recurse, bool world);
    bool GetShapeBounds(std::string_view name, fpRect& out);
    // Covers the node's own picture and, recursively, those of its children present at
    // the current frame, without the children's placements.
    void GetLocalBounds(fpRect& out) const;

    // The element's instance name, or the definition's name for a root.
    std::string_view GetName() const;
    uint32_t ChildCount() const { return childCount; }
    Sprite& Child(uint32_t i) { return children[i]; }
    bool InRange(uint32_t parentFrame) const { return parentFrame >= firstFrame && parentFrame <= lastFrame; }

    void AddRef() { ++refCount; }
    void Release()
    {
        if (--refCount == 0)
            delete this;
    }

    // The fields a frame's walk over the items reads of every node sit together at the start:
    // what a draw reads (the picture, the tree link, the keyframe lookup) first, then what an
    // update reads besides (the update's flags and counts, the colour it hands on), then the
    // rest of the frame state. The nodes of a tree lie side by side, at any offset within a cache
    // line, and a walk that finds nothing to do is bound by the lines it touches.
    Texture texture;
    Sprite* parent = nullptr;
    const SpriteKeyframe* keyframes = nullptr;
    uint32_t keyframeCount = 0;
    int32_t keyframeIndex = 0;
    int32_t interpolate = 0;
    float keyframeBlend = 0.0f;
    // The parent's frame the keyframe was last looked up at: the same frame finds the same one.
    uint32_t keyedParentFrame = UINT32_MAX;
    float frameDuration = 0.0f;
    bool visible = true;
    bool pixelSnap = false;
    bool updateAllChildren = false;
    bool transformDirty = true;
    bool playing = false;
    bool finished = false;
    bool playOnce = false;
    // Counts this node's recomputations of world and finalColor; 0 before the first. A node keeps
    // the parent's count it built on, so a node updated on its own drops its dirty mark and its
    // children still see the change when they are updated after it.
    uint64_t revision = 0;
    uint64_t parentRevision = 0;
    Color4 finalColor{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t frame = 0;
    uint32_t firstFrame = 0;
    uint32_t lastFrame = 0;
    float time = 0.0f;
    Color4 color{1.0f, 1.0f, 1.0f, 1.0f};
    // What a drawn node's quad depends on besides the above.
    fpVector2 cropOrigin{0.0f, 0.0f};
    fpVector2 cropSize{1.0f, 1.0f};
    fpVector2 origin{0.0f, 0.0f};
    PackedColor packedColor;
    float userValue = 0.0f;
    fpVector2 position{0.0f, 0.0f};
    float depth = 0.0f;
    fpVector2 scale{1.0f, 1.0f};
    float rotation = 0.0f;
    uint32_t timelineEnd = 0;
    float speed = 1.0f;
    Matrix4 world;
    Sprite* children = nullptr;
    uint32_t childCount = 0;
    Sprite* nodes = nullptr;
    std::shared_ptr<SpriteManager> manager;
    SpriteManager* managerRef = nullptr;
    const SpriteElement* element = nullptr;
    const SpriteDefinition* definition = nullptr;
    int32_t refCount = 0;

private:
    // Update's work for a node that is not settled, or forced, or recursive.
    void Advance(float seconds, bool force, bool recurse);
    void InitChildren(const SpriteDefinition& definition, SpriteManager& owner, const SpriteSet& set);
    void InitFromElement(const SpriteElement& from);
    void Recompute();
    void CollectPresent(std::vector<Sprite*>& out);
    void ClampAndSeek(uint32_t target);
    template <class Match>
    bool FindShapeColor(const Match& match, Color4& out, bool recurse, bool tint);
    template <class Match>
    bool FindShapePoints(const Match& match, std::vector<fpVector2>& out, bool recurse, bool world);
};

using SpritePtr = boost::intrusive_ptr<Sprite>;

inline void intrusive_ptr_add_ref(Sprite* sprite)
{
    sprite->AddRef();
}
inline void intrusive_ptr_release(Sprite* sprite)
{
    sprite->Release();
}

// (smallest x, smallest y, width, height) of the points; zero for none.
fpRect BoundingBox(const std::vector<fpVector2>& points);
// Clears the list first, then the points of the named shape, searching the children.
bool GetShapePointsByName(std::vector<fpVector2>& points, Sprite& sprite, std::string_view name, bool recurse);
// Clears the list first, then the world points of the node's own kind-3 shape.
bool GetBoundsShapePoints(std::vector<fpVector2>& points, Sprite& sprite);

} // namespace qrn
