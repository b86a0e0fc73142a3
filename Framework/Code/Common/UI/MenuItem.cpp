/*
 * Keeps a tree of items in step with the tree of sprites it is built from. Construction evaluates
 * the sprite, takes the item's rectangle from its bounds shape and builds an item for each child
 * sprite, which does the same in turn. Movement then flows both ways: a new keyframe shifts the
 * item through FollowSprite, and SyncSprite writes the item's screen place back to the sprite.
 * Update and Draw both sync before using the sprite, and cached rectangles, keyframes and
 * revisions let unchanged items skip the work.
 */
#include "Framework/Code/Common/UI/MenuItem.h"

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Animation.h"
#include "Framework/Code/Common/UI/Bar.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/FrameMenuItem.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Framework/Code/Common/UI/MenuItemRegistry.h"
#include "Framework/Code/Common/UI/Panel.h"
#include "Framework/Code/Common/UI/Primitive.h"
#include "Framework/Code/Common/UI/ScrollArea.h"
#include "Framework/Code/Common/UI/Slider.h"
#include "Framework/Code/Common/UI/SpriteQuadCache.h"

#include <typeinfo>

namespace qrn {

namespace {

// The movement of the current keyframe alone, without what the parents add.
fpVector2 KeyframeTranslation(const Sprite& sprite)
{
    const SpriteKeyframe keyframe = sprite.GetCurrentTransform();
    return fpVector2(keyframe.x, keyframe.y);
}

fpVector2 AbsolutePosition(const Sprite& sprite)
{
    // Elements 12 and 13 of the world matrix hold its x and y translation.
    return fpVector2(sprite.world.m[12], sprite.world.m[13]);
}

// The name given to the instance wins over the name of its definition. The view points into the
// sprite's data and must not outlive it.
std::string_view LayoutName(const Sprite& sprite)
{
    if (sprite.element != nullptr && !sprite.element->instanceName.empty())
        return sprite.element->instanceName;
    return sprite.definition != nullptr ? std::string_view(sprite.definition->name) : std::string_view();
}

} // namespace

MenuItem::MenuItem(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
                   SpriteRef sprite_, int32_t constructionFlags_)
    : Surface(fpRect()), sprite(std::move(sprite_)), name(description.name), constructionFlags(constructionFlags_),
      components(components_)
{
    Init(parent_, description);
}

// The rectangle also becomes baseRect, so keyframe movement has a place to start from when the
// sprite has no bounds shape.
MenuItem::MenuItem(const fpRect& rect, MenuComponents* components_, MenuItem* parent_,
                   const MenuItemDescription& description, SpriteRef sprite_)
    : Surface(rect), sprite(std::move(sprite_)), name(description.name), components(components_), baseRect(rect)
{
    Init(parent_, description);
}

MenuItem::MenuItem(const fpRect& rect) : Surface(rect), baseRect(rect)
{
    Init(nullptr, MenuItemDescription());
}

// The parent test below leaves alone a child that another item has adopted since.
MenuItem::~MenuItem()
{
    // Children that live on elsewhere must not point at this item any more.
    for (const std::shared_ptr<MenuItem>& child : children)
        if (child->parent == this)
            child->parent = nullptr;
}

void MenuItem::Init(MenuItem* newParent, const MenuItemDescription& description)
{
    ApplyDescription(description);
    cachedParentScreenRect = fpRect();
    cachedScreenRect = fpRect();
    colour = Color4(1.0f, 1.0f, 1.0f, 1.0f);
    hidden = disabled = unselectable = culled = false;
    animationStart = 0;
    segmentEnd = 0;
    segmentLoops = segmentPlaying = false;
    if (newParent != parent) {
        parent = newParent;
        // The item must be placed under its parent before SyncFromSprite, which works out its
        // rectangle relative to that placement.
        Layout();
    }
    if (!sprite)
        return;
    // Evaluated even when the sprite is not shown yet.
    sprite.sprite->Update(0.0f, true, false);
    // Needs the evaluated sprite from the line above, as the outline is read in absolute
    // coordinates.
    SyncFromSprite();
    const fpVector2 absolute = AbsolutePosition(*sprite.sprite);
    // The gap between the sprite's origin and the item's corner: a sprite at x 110 in an item at x
    // 100 gives 10. SyncSprite uses it to put the sprite back in the same spot of a moved item.
    spriteOffset = fpVector2(static_cast<float>(double(absolute.x) - screenRect.x),
                             static_cast<float>(double(absolute.y) - screenRect.y));
    // This runs inside the base constructor, so the children exist before the body of a derived
    // constructor starts, and they must not count on what that body sets up.
    if ((constructionFlags & kMenuItemNoChildren) == 0)
        BuildChildren(components, this);
}

void MenuItem::ApplyDescription(const MenuItemDescription& description)
{
    if (description.attributes.empty())
        return;
    if (description.HasAttribute("align"))
        ParseAlign(description.GetAttribute("align"), anchor);
    if (description.HasAttribute("resize")) {
        // Cleared first, so a default that the attribute does not mention cannot survive the
        // parse.
        stretch = kStretchNone;
        ParseResize(description.GetAttribute("resize"), stretch);
    }
}

void MenuItem::Layout()
{
    LayoutSubtree();
}

bool MenuItem::HandleInput(UserInput& input)
{
    if (hidden)
        return false;
    return ForwardInput(input);
}

bool MenuItem::ForwardInput(UserInput& input)
{
    // Most items are leaves: no walk to set up and nothing to keep alive.
    if (children.empty() || !SubtreeTakesInput())
        return false;
    const std::shared_ptr<MenuItem> self = HoldDuringPass(*this);
    const SurfaceChildWalk<MenuItem> walk(*this);
    // A handler that changes the tree makes the plan stale: the rest of the walk offers the input
    // to every child, as the list it walks was.
    const uint64_t planRevision = inputPlanRevision_;
    // Runs from the last child to the first, the reverse of Draw, so the child drawn last is asked
    // first. Testing before the decrement lets the unsigned index stop at zero.
    for (size_t i = walk.Size(); i-- > 0;) {
        if (SubtreeRevision() == planRevision && i < childTakesInput_.size() && childTakesInput_[i] == 0)
            continue;
        MenuItem& child = walk.At(i);
        // A child an earlier handler removed is not offered the input any more.
        if (child.parent != this || child.hidden)
            continue;
        if (child.HandleInput(input))
            return true;
    }
    return false;
}

// Works out which branches can react to input and remembers it until the subtree's revision
// changes. ForwardInput uses the flags to pass over branches without a listener.
bool MenuItem::SubtreeTakesInput()
{
    // The list's size is compared too, in case it was changed without the revision.
    if (inputPlanRevision_ == SubtreeRevision() && childTakesInput_.size() == children.size())
        return subtreeTakesInput_;
    bool any = TakesOwnInput();
    childTakesInput_.assign(children.size(), 0);
    for (size_t i = 0; i < children.size(); ++i) {
        // Each child is asked even when the answer is already yes, because the walk needs a flag
        // for every index.
        childTakesInput_[i] = children[i]->SubtreeTakesInput() ? 1 : 0;
        any = any || childTakesInput_[i] != 0;
    }
    subtreeTakesInput_ = any;
    inputPlanRevision_ = SubtreeRevision();
    return any;
}

// A type not listed below counts as taking input. IndicatorMenuItem relies on this: it claims no
// input but must still get HandleInput to refresh its prompt. A listed type's children are still
// asked separately by SubtreeTakesInput.
bool MenuItem::TakesOwnInput() const
{
    // The exact types only: a type made from one of them may answer input itself.
    const std::type_info& type = typeid(*this);
    return type != typeid(MenuItem) && type != typeid(Panel) && type != typeid(Label) && type != typeid(Bar) &&
           type != typeid(Animation) && type != typeid(Primitive) && type != typeid(FrameMenuItem);
}

void MenuItem::Update(const FrameParams& params)
{
    if (hidden)
        return;
    // A segment's end or a child's update can run callbacks that drop this item, so it is held
    // until the pass is over.
    const std::shared_ptr<MenuItem> self = HoldDuringPass(*this);
    if (sprite) {
        // Sync comes before the step, so the sprite advances from the place the layout gives it
        // now; the colour is read after the step.
        SyncSprite();
        sprite.sprite->Update(params.step, false, false);
        colour = sprite.sprite->finalColor;
        if (segmentPlaying)
            AdvanceSegment();
    }
    if (children.empty())
        return;
    // Set up after AdvanceSegment, whose action callback may have changed the children.
    const SurfaceChildWalk<MenuItem> walk(*this);
    for (size_t i = walk.Size(); i-- > 0;) {
        MenuItem& child = walk.At(i);
        // An earlier child's update may have removed or hidden this one.
        if (child.parent != this || child.hidden)
            continue;
        child.Update(params);
    }
}

void MenuItem::AdvanceSegment()
{
    Sprite& node = *sprite.sprite;
    const int32_t frame = static_cast<int32_t>(node.frame);
    // A segment from 10 to 19 goes on through frames 10 to 18. Reaching 19 ends it, and so does a
    // frame below 10, which means the timeline has wrapped round.
    if (frame < segmentEnd && frame >= animationStart)
        return;
    if (segmentLoops) {
        // The clamp keeps a negative start from turning into a huge unsigned frame.
        node.GotoAndPlay(static_cast<uint32_t>(std::max(animationStart, 0)), false);
        return;
    }
    node.GotoAndStop(static_cast<uint32_t>(std::max(segmentEnd, 0)));
    // Cleared before the action runs, because the handler may start the next segment, as Menu does
    // with "idle"; clearing it afterwards would stop that one.
    segmentPlaying = false;
    OnAction(GetAnimationName());
}

void MenuItem::Draw(RenderContext& context)
{
    // Culling cuts off the whole branch here, but Update ignores it, so culled items keep
    // animating.
    if (hidden || culled)
        return;
    DrawOwnSprite(context);
    // Drawing runs no callbacks, so the list cannot change under the walk.
    for (const std::shared_ptr<MenuItem>& child : children)
        if (!child->hidden)
            child->Draw(context);
}

void MenuItem::DrawOwnSprite(RenderContext& context)
{
    if (!sprite)
        return;
    // Synced again, so a layout change made since Update shows in this frame.
    SyncSprite();
    Sprite& node = *sprite.sprite;
    // Most nodes are untextured containers, drawing nothing: they skip the walk up the tree.
    if (!node.texture.physical || !(node.color.a > 0.0f) || context.quadBatch == nullptr)
        return;
    // The sprite must exist at its parent's current frame, and the chain above it must be visible.
    if (node.parent != nullptr && !(node.InRange(node.parent->frame) && node.parent->IsVisibleInTree()))
        return;
    // Made on the first real draw, so containers that draw nothing carry no cache.
    if (!ownQuad_)
        ownQuad_ = std::make_unique<SpriteQuadCache>();
    ownQuad_->Draw(node, *context.quadBatch);
}

bool MenuItem::CanFocus() const
{
    return !disabled && !unselectable && !hidden && (constructionFlags & kMenuItemNeverFocus) == 0;
}

bool MenuItem::IsFocused() const
{
    return false;
}

void MenuItem::OnFocus() {}

void MenuItem::OnUnfocus() {}

void MenuItem::OnActivate() {}

void MenuItem::OnAction(const std::string& actionName)
{
    if (actionCallback)
        actionCallback(actionName);
}

// Looks at direct children alone, from the back: of two with the same name, the one added last is
// found. The pointer does not keep the child alive.
MenuItem* MenuItem::FindChild(std::string_view childName) const
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->name == childName)
            return it->get();
    return nullptr;
}

std::shared_ptr<MenuItem> MenuItem::FindChildShared(std::string_view childName) const
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->name == childName)
            return *it;
    return nullptr;
}

void MenuItem::RemoveAllChildren()
{
    // Walks in progress may still be stepping over this list, so its items have to outlast them.
    KeepChildrenForWalks();
    // The local list owns the children through the loop, while this item already counts as empty
    // when their Layout runs.
    const std::vector<std::shared_ptr<MenuItem>> removed = std::move(children);
    children.clear();
    for (const std::shared_ptr<MenuItem>& child : removed) {
        if (child->parent != nullptr) {
            // Detached before its layout, so the child is placed as a root and running walks,
            // which compare the parent, pass over it.
            child->parent = nullptr;
            child->Layout();
        }
    }
}

void MenuItem::GotoAnimation(std::string_view label)
{
    if (!sprite)
        return;
    // Ends segment playback without reporting an action; the new label is just shown.
    segmentPlaying = false;
    segmentLoops = false;
    // Remembered so that GetAnimationName can tell which label was chosen.
    animationStart = sprite.sprite->GetLabelStart(label);
    sprite.sprite->GotoLabel(label);
    // Makes SyncSprite compare against empty rectangles, so the sprites are placed again after the
    // jump.
    ResetLayoutCache();
}

void MenuItem::PlaySegment(bool loop, std::string_view label)
{
    if (!sprite)
        return;
    Sprite& node = *sprite.sprite;
    int32_t start = 0;
    // Without a label the whole timeline plays: a timelineEnd of 60 makes 59 the last frame.
    int32_t end = static_cast<int32_t>(node.timelineEnd) - 1;
    if (!label.empty()) {
        start = node.GetLabelStart(label);
        end = node.GetLabelEnd(label);
        // An unknown label changes nothing, so whatever is playing goes on.
        if (start < 0 || end < 0)
            return;
    }
    animationStart = start;
    segmentEnd = end;
    segmentLoops = loop;
    // From here on Update calls AdvanceSegment, which loops the segment or stops it and reports
    // its name.
    segmentPlaying = true;
    node.GotoAndPlay(static_cast<uint32_t>(start), true);
    ResetLayoutCache();
}

bool MenuItem::HasAnimation(std::string_view label) const
{
    return sprite && sprite.sprite->GetLabelStart(label) >= 0;
}

// Looks up the label at the frame where the animation started, not at the current frame. The name
// therefore stays the same during playback and after the end, and is empty when no label starts
// there.
std::string MenuItem::GetAnimationName() const
{
    if (!sprite || sprite.sprite->definition == nullptr)
        return std::string();
    const std::map<int32_t, std::string>& labels = sprite.sprite->definition->labelsByFrame;
    const auto it = labels.find(animationStart);
    return it == labels.end() ? std::string() : it->second;
}

void MenuItem::ResetLayoutCache()
{
    cachedParentScreenRect = fpRect();
    cachedScreenRect = fpRect();
    for (const std::shared_ptr<MenuItem>& child : children)
        child->ResetLayoutCache();
}

Color4 MenuItem::GetColor() const
{
    if (!sprite)
        return Color4(1.0f, 1.0f, 1.0f, 1.0f);
    Sprite& node = *sprite.sprite;
    // The shape's colour follows the frame, the rest the stamp of the last recomputation.
    if (node.revision != 0 && node.revision == colourRevision && node.frame == colourFrame)
        return cachedColour;
    Color4 shape;
    Color4 colour(1.0f, 1.0f, 1.0f, 1.0f);
    // The shape called "bounds" is tried before one of the bounds kind. With neither, the result
    // stays white and the sprite's own colour is left out.
    if (node.GetColorByName("bounds", shape, false, false) ||
        node.GetColorByKind(kSpriteBoundsShapeKind, shape, false, false))
        colour = shape * node.finalColor;
    // The frame and revision stored here are the key for both cached forms, so GetPackedColor can
    // reuse what this call worked out.
    colourRevision = node.revision;
    colourFrame = node.frame;
    cachedColour = colour;
    cachedPackedColour = colour.ToPremultipliedRGBA8();
    return colour;
}

PackedColor MenuItem::GetPackedColor() const
{
    if (sprite) {
        const Sprite& node = *sprite.sprite;
        // A revision of zero does not count as a match, so such a sprite has its colour computed
        // on each call.
        if (node.revision != 0 && node.revision == colourRevision && node.frame == colourFrame)
            return cachedPackedColour;
    }
    return GetColor().ToPremultipliedRGBA8();
}

void MenuItem::RefreshBoundsShape()
{
    if (!sprite) {
        boundsShape.reset();
        return;
    }
    std::vector<fpVector2> points;
    Sprite& node = *sprite.sprite;
    // When neither shape is found at this frame, the outline from an earlier call stays in place.
    if (!node.GetShapePoints("bounds", points, false, true) &&
        !node.GetShapePointsByKind(kSpriteBoundsShapeKind, points, false, true))
        return;
    // The points are already absolute, so the outline needs no placement of its own.
    if (!boundsShape)
        boundsShape = std::make_shared<Polyline>();
    boundsShape->points = std::move(points);
    boundsShape->UpdateMetrics();
}

// Derives the item's rectangle from the sprite's outline. An item without an outline keeps the
// rectangle it has.
void MenuItem::SyncFromSprite()
{
    RefreshBoundsShape();
    if (!boundsShape)
        return;
    const fpRect bounds = BoundingBox(boundsShape->points);
    // The outline is absolute, so the placement is taken off again. With bounds at x 120, an
    // origin of 100 and an accumulated offset of 10, the authored x is 120 - 90 = 30; a width of
    // 80 with a dw of 20 becomes 60.
    const SurfacePlacement placement = ComputePlacement();
    const fpRect authored(
        static_cast<float>(double(bounds.x) - static_cast<float>(double(placement.origin.x) - accumulatedOffset.x)),
        static_cast<float>(double(bounds.y) - static_cast<float>(double(placement.origin.y) - accumulatedOffset.y)),
        static_cast<float>(double(bounds.width) - placement.dw),
        static_cast<float>(double(bounds.height) - placement.dh));
    designRect = authored;
    layoutRect = authored;
    LayoutSubtree();
    cachedKeyframeTranslation = KeyframeTranslation(*sprite.sprite);
    // The keyframe movement the sprite shows now is added back by FollowSprite, so the base
    // rectangle leaves it out.
    baseRect = fpRect(authored.x - cachedKeyframeTranslation.x, authored.y - cachedKeyframeTranslation.y,
                      authored.width, authored.height);
}

void MenuItem::FollowSprite()
{
    // A root is placed by its owner, so keyframes do not move its rectangle.
    if (parent == nullptr)
        return;
    fpVector2 translation(0.0f, 0.0f);
    if (sprite) {
        const Sprite& node = *sprite.sprite;
        // With the same keyframe and blend the movement cannot differ, so reading the transform is
        // spared.
        if (node.CurrentKeyframe() == followedKeyframe && node.CurrentBlend() == followedBlend)
            return;
        followedKeyframe = node.CurrentKeyframe();
        followedBlend = node.CurrentBlend();
        translation = KeyframeTranslation(node);
        // A new keyframe may hold the same movement; no layout is needed then.
        if (translation.x == cachedKeyframeTranslation.x && translation.y == cachedKeyframeTranslation.y)
            return;
        cachedKeyframeTranslation = translation;
    }
    // The base leaves keyframe movement out, so it is added whole each time and errors do not
    // build up. A base x of 25 with a movement of 8 gives 33, whatever the last movement was.
    const fpRect moved(baseRect.x + translation.x, baseRect.y + translation.y, baseRect.width, baseRect.height);
    designRect = moved;
    layoutRect = moved;
    LayoutSubtree();
}

// Moves the item so that it covers the given screen rectangle, and tells whether it had to move.
bool MenuItem::PlaceOnScreen(const fpRect& rect)
{
    // Takes off what the placement will add: a screen x of 250 with an origin of 200 is stored as
    // 50, and with a keyframe movement of 5 the base becomes 45.
    const SurfacePlacement placement = ComputePlacement();
    const fpRect authored(rect.x - placement.origin.x, rect.y - placement.origin.y, rect.width - placement.dw,
                          rect.height - placement.dh);
    // Asking for nearly the same place again causes no layout, so callers may repeat the call each
    // frame.
    if (NearlyEqualRects(authored, layoutRect))
        return false;
    designRect = authored;
    layoutRect = authored;
    // The sprite's own keyframe movement is added back on top of this place.
    baseRect = fpRect(authored.x - cachedKeyframeTranslation.x, authored.y - cachedKeyframeTranslation.y,
                      authored.width, authored.height);
    Layout();
    return true;
}

// Moves the sprite to where the item is on screen. The item must have a sprite: Update and
// DrawOwnSprite test for one before they call this.
void MenuItem::SyncSprite()
{
    Sprite& node = *sprite.sprite;
    // FollowSprite's own first test, here where the walk need not call it: most nodes still show
    // the keyframe and blend the item followed last.
    if (parent != nullptr && (node.CurrentKeyframe() != followedKeyframe || node.CurrentBlend() != followedBlend))
        FollowSprite();
    // A root sprite has no parent to be placed against and stays where it is.
    if (node.parent == nullptr)
        return;
    const fpRect parentScreen = parent != nullptr ? parent->screenRect : fpRect();
    // Checked after FollowSprite, which may just have moved the rectangle. The parent's rectangle
    // counts too, because the position set below is relative to the parent sprite.
    if (cachedParentScreenRect == parentScreen && cachedScreenRect == screenRect)
        return;
    cachedParentScreenRect = parentScreen;
    cachedScreenRect = screenRect;
    const fpVector2 parentAbsolute = AbsolutePosition(*node.parent);
    // The keyframe movement is taken out because the sprite adds it itself. With an offset of 10,
    // a screen x of 100, a movement of 5 and a parent at 40, the position set is 110 - 5 - 40 =
    // 65.
    const float x = static_cast<float>(double(static_cast<float>(double(spriteOffset.x) + screenRect.x)) -
                                       cachedKeyframeTranslation.x);
    const float y = static_cast<float>(double(static_cast<float>(double(spriteOffset.y) + screenRect.y)) -
                                       cachedKeyframeTranslation.y);
    node.SetPosition(static_cast<float>(double(x) - parentAbsolute.x),
                     static_cast<float>(double(y) - parentAbsolute.y));
    // A step of zero refreshes the world matrix without advancing time; the children's own sync
    // reads it as their parent's position.
    node.Update(0.0f, false, false);
}

void MenuItem::BuildChildren(MenuComponents* components, MenuItem* parent)
{
    if (parent == nullptr || !parent->sprite)
        return;
    Sprite& node = *parent->sprite.sprite;
    MenuItemDescription description;
    for (uint32_t i = 0; i < node.ChildCount(); ++i) {
        Sprite& child = node.Child(i);
        const std::string_view childName = LayoutName(child);
        // One description serves all the children, so the last one's attributes must go before the
        // next name is parsed.
        description.Clear();
        description.Parse(childName);
        std::shared_ptr<MenuItem> item;
        // The creator's constructor builds the child's own subtree before it returns, so the tree
        // is completed depth first.
        if (const MenuItemCreator creator = MenuItemRegistry::Find(childName))
            creator(item, components, parent, description, SpriteRef(&child));
        // A name without a creator, or a creator that made nothing, still gets a panel, so the
        // sprite is drawn and its children are built.
        if (!item)
            item = std::make_shared<Panel>(components, parent, description, SpriteRef(&child), kMenuItemNeverFocus);
        // Added in sprite order, which is also the drawing order; until here the child knows its
        // parent but is not in its list.
        parent->AddChild(item);
    }
}

// Has to run before the first layout is built, since BuildChildren turns names it cannot find into
// plain panels. Panels and labels are registered as unable to take focus.
void MenuItem::RegisterBuiltinTypes()
{
    MenuItemRegistry::Register("panel") = &CreateMenuItem<Panel, kMenuItemNeverFocus>;
    MenuItemRegistry::Register("item") = &CreateMenuItem<MenuItem>;
    MenuItemRegistry::Register("label") = &CreateMenuItem<Label, kMenuItemNeverFocus>;
    MenuItemRegistry::Register("button") = &CreateMenuItem<Button>;
    MenuItemRegistry::Register("bar") = &CreateMenuItem<Bar>;
    MenuItemRegistry::Register("animation") = &CreateMenuItem<Animation>;
    MenuItemRegistry::Register("primitive") = &CreateMenuItem<Primitive>;
    MenuItemRegistry::Register("frame") = &CreateMenuItem<FrameMenuItem>;
    MenuItemRegistry::Register("scrollarea") = &CreateMenuItem<ScrollArea>;
    MenuItemRegistry::Register("slider") = &CreateMenuItem<Slider>;
}

} // namespace qrn
