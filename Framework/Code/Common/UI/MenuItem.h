#pragma once
// A node of the retained UI tree. Items are normally made from the child sprites of a layout:
// the item takes its rectangle from its sprite's bounds, the layout moves and stretches it with
// its parent, and it pushes its laid-out position back into the sprite before the sprite draws.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/UI/SpriteRef.h"
#include "Framework/Code/Common/UI/Surface.h"

namespace qrn {

class MenuComponents;
class SpriteQuadCache;
struct FrameParams;
struct MenuItemDescription;
struct RenderContext;
struct SpriteKeyframe;
struct UserInput;

// Bits of MenuItem::constructionFlags.
constexpr int32_t kMenuItemNeverFocus = 1;
constexpr int32_t kMenuItemNoChildren = 2;

class MenuItem : public Surface<MenuItem>
{
public:
    // The normal constructor of every widget: the rectangle comes from the sprite.
    MenuItem(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description, SpriteRef sprite,
             int32_t constructionFlags = 0);
    // With an explicit starting rectangle: menu roots and items not made from layouts.
    MenuItem(const fpRect& rect, MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
             SpriteRef sprite);
    // No components, no sprite, no name, no parent.
    explicit MenuItem(const fpRect& rect);
    ~MenuItem() override;

    void Layout() override;
    // False when hidden, else whatever ForwardInput gives.
    virtual bool HandleInput(UserInput& input);
    virtual void Update(const FrameParams& params);
    virtual void Draw(RenderContext& context);
    virtual bool CanFocus() const;
    virtual bool IsFocused() const;
    virtual void OnFocus();
    virtual void OnUnfocus();
    virtual void OnActivate();
    // Action names and the names of finished animation segments.
    virtual void OnAction(const std::string& name);

    // The last direct child of that exact name, or null; no grandchildren.
    MenuItem* FindChild(std::string_view name) const;
    std::shared_ptr<MenuItem> FindChildShared(std::string_view name) const;
    // Offers the input to the visible children from the last to the first. A child whose subtree
    // holds only items that take no input of their own is passed by: it could answer nothing.
    bool ForwardInput(UserInput& input);
    // Whether the item or an item below it takes input of its own; kept for the subtree's shape.
    bool SubtreeTakesInput();
    void RemoveAllChildren();

    // Jumps to the start of the sprite's frame label and stops there.
    void GotoAnimation(std::string_view label);
    // Plays the label's frame range once or looping; an empty label plays the whole timeline
    // but its last frame.
    void PlaySegment(bool loop, std::string_view label);
    bool HasAnimation(std::string_view label) const;
    // The label the last GotoAnimation or PlaySegment started at; empty when none.
    std::string GetAnimationName() const;
    // Makes the next update or draw push the sprite position again, here and below.
    void ResetLayoutCache();
    // The sprite's bounds shape colour tinted by the sprite; white without either.
    Color4 GetColor() const;
    // GetColor premultiplied and packed, as the quads take it; kept with GetColor's answer.
    PackedColor GetPackedColor() const;

    // The rectangle comes from the sprite's bounds shape.
    void SyncFromSprite();
    // The layout follows the keyframe translation of the sprite.
    void FollowSprite();
    // The sprite follows the layout.
    void SyncSprite();
    // A new authored place (design and layout rectangle) that puts the item exactly on that
    // screen rectangle under its anchor and stretch rules; false, changing nothing, when it is
    // there already.
    bool PlaceOnScreen(const fpRect& rect);
    void RefreshBoundsShape();

    // Registers the item types the engine itself provides.
    static void RegisterBuiltinTypes();
    // One child item per child sprite of the parent's sprite, each building its own subtree.
    static void BuildChildren(MenuComponents* components, MenuItem* parent);

    // The fields every pass over the tree reads come first, right after the base's screen
    // rectangle, so that a walk touches few cache lines per item.
    SpriteRef sprite;
    bool hidden = false;   // not updated, drawn or offered input, with the subtree
    bool culled = false;   // not drawn, with the subtree, but updated
    bool disabled = false; // takes no focus
    bool unselectable = false;
    bool segmentLoops = false;
    bool segmentPlaying = false;
    // The sprite's keyframe and blend the translation was read at.
    const SpriteKeyframe* followedKeyframe = nullptr;
    float followedBlend = 0.0f;
    fpVector2 cachedKeyframeTranslation{0.0f, 0.0f};
    fpRect cachedParentScreenRect;
    fpRect cachedScreenRect;
    fpVector2 spriteOffset{0.0f, 0.0f}; // sprite's absolute position minus the screen position
    Color4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t animationStart = 0;
    int32_t segmentEnd = 0;

    std::function<void(const std::string&)> actionCallback;
    std::string name; // the sprite name before its first "__"
    int32_t constructionFlags = 0;
    MenuComponents* components = nullptr;
    fpRect baseRect; // before the sprite's keyframe movement
    // GetColor's answer for the sprite's recomputation count and frame it was found at; the item
    // keeps one sprite node for its whole life, so the count alone names the node's state.
    mutable uint64_t colourRevision = 0;
    mutable uint32_t colourFrame = 0;
    mutable Color4 cachedColour{1.0f, 1.0f, 1.0f, 1.0f};
    mutable PackedColor cachedPackedColour{0xFFFFFFFFu};
    std::shared_ptr<Polyline> boundsShape;

protected:
    // A pass that runs callbacks holds the item itself unless the walk of its parent already
    // keeps it alive: a callback may drop the last owner of a root, and the pass must not go on
    // in freed memory. Null when the walk keeps it.
    // Inline: every item of every pass asks, and under a walk the answer is null at once.
    static std::shared_ptr<MenuItem> HoldDuringPass(MenuItem& item)
    {
        if (item.parent != nullptr && item.parent->IsWalkingChildren())
            return nullptr;
        return item.weak_from_this().lock();
    }
    // The common tail of the constructors.
    void Init(MenuItem* newParent, const MenuItemDescription& description);
    // The item's own sprite, without its children: the first step of Draw.
    void DrawOwnSprite(RenderContext& context);

private:
    void ApplyDescription(const MenuItemDescription& description);
    // False for the engine's container and display types, whose input is only their children's.
    bool TakesOwnInput() const;
    void AdvanceSegment();

    // The quad of the sprite's own picture as last drawn; made at the first draw of a picture.
    std::unique_ptr<SpriteQuadCache> ownQuad_;
    // Per child, whether its subtree takes input, for the subtree revision it was found at (0:
    // never found). Kept here so that the input walk need not read the children it passes by.
    uint64_t inputPlanRevision_ = 0;
    bool subtreeTakesInput_ = true;
    std::vector<uint8_t> childTakesInput_;
};

} // namespace qrn
