/*
 * Plays and draws a tree of animated 2D nodes built from a SpriteSet. InitFromSet allocates all
 * descendants in one block, and InitChildren links them and copies in each element's placement.
 * Advance moves a node's own clock and picks the keyframe that holds its parent's frame; Recompute
 * then turns placement and keyframe into a world matrix and colour, parent before child. Draw uses
 * those stored results, so setters that change placement or colour just mark transformDirty and
 * take effect at a later update. Shape queries read the definition's shapes at the node's current
 * frame.
 */
#include "Framework/Code/Common/Graphics/Sprite.h"

#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureBatch.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {

// Roots, and nodes whose element has no keyframes, stand still at the element's placement.
const SpriteKeyframe kIdentityKeyframe{};

constexpr float kArcPi = 3.1415927f;
constexpr float kArcTwoPi = 6.2831855f;
constexpr uint32_t kMaxBlend = 65535;
// Quads snap their corners to whole units.
constexpr uint32_t kSnapFlag = 4;

// Builds a column-major matrix that scales first, then turns, then moves. With angle 0, sx 2 and
// tx 10, a point at x = 3 lands at 16. Entries not written here keep what Matrix4's constructor
// gave them.
Matrix4 LocalMatrix(float angle, float sx, float sy, float tx, float ty, float depth)
{
    const float c = angle == 0.0f ? 1.0f : std::cos(angle);
    const float s = angle == 0.0f ? 0.0f : std::sin(angle);
    Matrix4 m;
    m.m[0] = c * sx;
    m.m[1] = s * sx;
    m.m[4] = -s * sy;
    m.m[5] = c * sy;
    m.m[12] = tx;
    m.m[13] = ty;
    m.m[14] = depth;
    return m;
}

// parent x local for a local matrix that only turns, scales and moves in the plane (and
// moves along z): half the work of a general product, once per node and frame.
Matrix4 MultiplyByPlacement(const Matrix4& parent, const Matrix4& local)
{
    const float* p = parent.m;
    const float* l = local.m;
    Matrix4 out;
    // Each pass fills one row of the result. The entries of local that are not read are taken as
    // those of an identity matrix, so a local that tilts out of the plane or scales z would give a
    // wrong product.
    for (int r = 0; r < 4; ++r) {
        out.m[r] = l[0] * p[r] + l[1] * p[4 + r];
        out.m[4 + r] = l[4] * p[r] + l[5] * p[4 + r];
        out.m[8 + r] = p[8 + r];
        out.m[12 + r] = l[12] * p[r] + l[13] * p[4 + r] + l[14] * p[8 + r] + p[12 + r];
    }
    return out;
}

Color4 KeyframeColor(const SpriteKeyframe& keyframe)
{
    return Color4(keyframe.red / 255.0f, keyframe.green / 255.0f, keyframe.blue / 255.0f, keyframe.alpha / 255.0f);
}

// Both ends are inclusive: a keyframe from 5 to 9 holds five frames.
bool InKeyframe(const SpriteKeyframe& keyframe, uint32_t frame)
{
    return frame >= keyframe.firstFrame && frame <= keyframe.lastFrame;
}

// The first keyframe of the shape holding the frame, or null.
const SpriteKeyframe* ShapeKeyframeAt(const SpriteShape& shape, uint32_t frame)
{
    for (const SpriteKeyframe& keyframe : shape.keyframes)
        if (InKeyframe(keyframe, frame))
            return &keyframe;
    return nullptr;
}

} // namespace

Sprite::Sprite() = default;

// Only a node that went through InitFromSet has nodes set. Descendants reach their children
// through pointers into that same block, so it is freed once, by the root.
Sprite::~Sprite()
{
    delete[] nodes;
}

// A placed node answers with its instance name; a root has no element and falls back to its
// definition's name. The view borrows the string, so it must not outlive the set.
std::string_view Sprite::GetName() const
{
    if (element != nullptr)
        return element->instanceName;
    return definition != nullptr ? std::string_view(definition->name) : std::string_view();
}

void Sprite::InitFromSet(const SpriteDefinition& from, const std::shared_ptr<SpriteManager>& owner)
{
    const SpriteSet& set = *owner->GetSet();
    frameDuration = 1.0f / static_cast<float>(set.framesPerSecond);
    element = nullptr;
    definition = &from;
    manager = owner;
    managerRef = owner.get();
    // subtreeSize counts all descendants without the node itself, and the block must hold exactly
    // that many for the offsets in InitChildren to fit.
    if (from.subtreeSize > 0) {
        nodes = new Sprite[static_cast<size_t>(from.subtreeSize)];
    }
    children = nodes;
    childCount = nodes != nullptr ? from.elements.count : 0;
    keyframes = &kIdentityKeyframe;
    keyframeCount = 1;
    InitChildren(from, *owner, set);
}

// Lays out the block: the direct children sit side by side, followed by each child's own
// descendants in turn. If a root has children A with 3 descendants and B with none, A and B take
// slots 0 and 1 and A's descendants slots 2 to 4. The element and keyframe pointers lead into the
// set, which must outlive the tree.
void Sprite::InitChildren(const SpriteDefinition& from, SpriteManager& owner, const SpriteSet& set)
{
    Sprite* next = children + childCount;
    for (uint32_t i = 0; i < childCount; ++i) {
        Sprite& child = children[i];
        const SpriteElement& placed = set.elements[from.elements.first + i];
        const SpriteDefinition* shown = placed.definition;
        child.parent = this;
        child.frameDuration = frameDuration;
        if (shown != nullptr && set.atlases && !set.atlases->empty())
            TextureSet::Find(*set.atlases, shown->textureName, child.texture);
        child.element = &placed;
        child.definition = shown;
        child.managerRef = &owner;
        child.children = next;
        child.childCount = shown != nullptr ? shown->elements.count : 0;
        if (placed.keyframes.count != 0) {
            child.keyframes = &set.keyframes[placed.keyframes.first];
            child.keyframeCount = placed.keyframes.count;
        } else {
            child.keyframes = &kIdentityKeyframe;
            child.keyframeCount = 1;
        }
        // Needs child.definition, from which it takes the origin, and supplies the lastFrame read
        // on the next line.
        child.InitFromElement(placed);
        // The timeline ends at the latest last frame among the children, so a node's length
        // follows from what is placed in it.
        if (child.lastFrame > timelineEnd)
            timelineEnd = child.lastFrame;
        if (shown != nullptr) {
            child.InitChildren(*shown, owner, set);
            // Skips the slots the recursive call has just filled, so the next child's descendants
            // start after them.
            next += shown->subtreeSize;
        }
    }
}

void Sprite::InitFromElement(const SpriteElement& from)
{
    position = fpVector2(from.position[0], from.position[1]);
    rotation = from.rotation;
    scale = fpVector2(from.scale[0], from.scale[1]);
    color = Color4(from.color[0], from.color[1], from.color[2], from.color[3]);
    userValue = from.userValue;
    firstFrame = from.firstFrame;
    lastFrame = from.lastFrame;
    depth = 0.0f;
    // The image offset is negated to become the origin, the point of the picture that lies on the
    // node's position. An offset of -20 gives an origin of 20.
    origin = definition != nullptr ? fpVector2(-definition->imageOffset[0], -definition->imageOffset[1])
                                   : fpVector2(0.0f, 0.0f);
    visible = true;
}

// Tests each step of the path against the parent's current frame; one ancestor out of range hides
// everything below it. A root always counts as shown.
bool Sprite::IsShownByAncestors() const
{
    for (const Sprite* node = this; node->parent != nullptr; node = node->parent)
        if (!node->InRange(node->parent->frame))
            return false;
    return true;
}

// Searches from the current keyframe to the end, then wraps round to the ones before it, so normal
// forward play finds its match in the first step or two. With keyframes 0-4, 5-9 and 10-14 and the
// index at 1, parent frame 12 is found on the second test and frame 3 on the third. Returns -1 for
// a root or when no keyframe holds the frame.
int32_t Sprite::FindKeyframe() const
{
    if (parent == nullptr || keyframeCount == 0)
        return -1;
    const uint32_t target = parent->frame;
    const uint32_t start = static_cast<uint32_t>(std::max(keyframeIndex, 0));
    for (uint32_t i = start; i < keyframeCount; ++i)
        if (InKeyframe(keyframes[i], target))
            return static_cast<int32_t>(i);
    for (uint32_t i = 0; i < start && i < keyframeCount; ++i)
        if (InKeyframe(keyframes[i], target))
            return static_cast<int32_t>(i);
    return -1;
}

SpriteKeyframe Sprite::BlendKeyframes(const SpriteKeyframe& a, const SpriteKeyframe& b, float t)
{
    // Starting from a copy of a keeps its frame range and any other field not mixed below.
    SpriteKeyframe out = a;
    out.x = a.x + (b.x - a.x) * t;
    out.y = a.y + (b.y - a.y) * t;
    out.scaleX = a.scaleX + (b.scaleX - a.scaleX) * t;
    out.scaleY = a.scaleY + (b.scaleY - a.scaleY) * t;
    // Zero counts as not positive here, so a scale going from 1 to 0 also takes b's angle at once.
    if ((a.scaleX > 0.0f) != (b.scaleX > 0.0f) || (a.scaleY > 0.0f) != (b.scaleY > 0.0f)) {
        // A mirrored pair has no shorter arc between its angles.
        out.rotation = b.rotation;
    } else {
        const float d = b.rotation - a.rotation;
        // Takes the shorter way round when the angles are more than half a turn apart. From 3.0 to
        // -3.0 the difference is -6.0, so the angle instead grows by about 0.28 in all, passing
        // 3.14 halfway.
        if (d < -kArcPi)
            out.rotation = a.rotation + (kArcTwoPi - a.rotation + b.rotation) * t;
        else if (d > kArcPi)
            out.rotation = a.rotation - (kArcTwoPi - b.rotation + a.rotation) * t;
        else
            out.rotation = a.rotation + d * t;
    }
    // Colours use a whole-number weight from 0 to 65535. The clamp keeps kMaxBlend - w from
    // wrapping below zero when t lies outside 0 to 1.
    const float scaled = std::clamp(t * static_cast<float>(kMaxBlend), 0.0f, static_cast<float>(kMaxBlend));
    const uint32_t w = static_cast<uint32_t>(scaled);
    auto mix = [w](uint16_t x, uint16_t y) {
        // The two weights add up to 65535, so the sum is at most 65535 * 65535 and just fits in 32
        // bits. Halfway from 0 to 255, w is 32767 and the result rounds down to 127.
        return static_cast<uint16_t>((uint32_t(y) * w + uint32_t(x) * (kMaxBlend - w)) / kMaxBlend);
    };
    out.red = mix(a.red, b.red);
    out.green = mix(a.green, b.green);
    out.blue = mix(a.blue, b.blue);
    out.alpha = mix(a.alpha, b.alpha);
    return out;
}

SpriteKeyframe Sprite::GetCurrentTransform() const
{
    const SpriteKeyframe* current = CurrentKeyframe();
    const float blend = CurrentBlend();
    // The last keyframe has no successor to blend towards, so it is held as it is.
    if (blend != 0.0f && current + 1 < keyframes + keyframeCount)
        return BlendKeyframes(*current, current[1], blend);
    return *current;
}

// Adds the keyframe's angle and offset to the node's own and multiplies the scales. The parent's
// world and finalColor must be up to date already, which is why Advance recomputes a node before
// it visits the children.
void Sprite::Recompute()
{
    const SpriteKeyframe kf = GetCurrentTransform();
    const Matrix4 local = LocalMatrix(rotation + kf.rotation, scale.x * kf.scaleX, scale.y * kf.scaleY,
                                      position.x + kf.x, position.y + kf.y, depth);
    finalColor = color * KeyframeColor(kf);
    if (parent != nullptr) {
        world = MultiplyByPlacement(parent->world, local);
        // Colour multiplies down the tree, so fading a parent fades its descendants as well.
        finalColor = finalColor * parent->finalColor;
        // Records which parent state was used; Advance compares it with parent->revision to notice
        // a parent that has been recomputed since.
        parentRevision = parent->revision;
    } else {
        world = local;
    }
    packedColor = finalColor.ToPremultipliedRGBA8();
    ++revision;
}

// Runs in a fixed order: the node's own clock, then its keyframe, then its matrix and colour, then
// the children, which read this node's new frame and world. With recurse off, only this node is
// brought up to date.
void Sprite::Advance(float seconds, bool force, bool recurse)
{
    // Update returned already for a settled node, which would find the same keyframe and
    // recompute nothing, shown or not.
    if (!force && !recurse && !IsShownByAncestors())
        return;
    if (playing && frameDuration > 0.0f) {
        // A timeline with the single frame 0 has nothing to step through, so a play-once node
        // finishes at its first update.
        if (timelineEnd == 0) {
            if (playOnce) {
                playing = false;
                finished = true;
                frame = 0;
            }
        } else {
            time += speed * seconds;
            const double f = std::floor(static_cast<double>(time) / frameDuration);
            // Frame numbers start at 0 and include timelineEnd, hence the extra one. With
            // timelineEnd 9 and a frameDuration of 0.5 the loop lasts 5 seconds; a time of 5.5
            // gives f = 11, so the frame returns to 0 and time keeps 0.5.
            const float loop = frameDuration * static_cast<float>(static_cast<double>(timelineEnd) + 1.0);
            if (f < 0.0) {
                frame = timelineEnd;
                time = std::fmod(time, loop);
            } else if (f > static_cast<double>(timelineEnd)) {
                if (playOnce) {
                    // Stops on the last frame rather than returning to the first, so the final
                    // picture stays up.
                    playing = false;
                    finished = true;
                    frame = timelineEnd;
                } else {
                    frame = 0;
                    time = std::fmod(time, loop);
                }
            } else {
                frame = static_cast<uint32_t>(f);
            }
        }
    }
    if (parent != nullptr) {
        const int32_t k = FindKeyframe();
        // Noted even when no keyframe was found, so it always tells which parent frame was last
        // looked up.
        keyedParentFrame = parent->frame;
        // When no keyframe holds the parent's frame, the node keeps its previous one.
        if (k >= 0) {
            // A parent's change matters even if the keyframe is the same, because world and
            // finalColor include the parent's.
            transformDirty =
                transformDirty || k != keyframeIndex || parent->transformDirty || parent->revision != parentRevision;
            keyframeIndex = k;
            if (interpolate != 0) {
                // The blend moves between whole frames, so an interpolating node is recomputed at
                // each update that gets here.
                transformDirty = true;
                // Blending happens only during the keyframe's last frame; before that the pose is
                // held. For a keyframe ending at 4, a parent time of 2.25 and a frameDuration of
                // 0.5 give 4.5, which is frame 4 with a blend of 0.5.
                keyframeBlend = keyframes[k].lastFrame == parent->frame
                                    ? std::fmod(parent->time / parent->frameDuration, 1.0f)
                                    : 0.0f;
            }
        }
    }
    if (transformDirty) {
        Recompute();
        // Children updated later see the new revision.
        if (!recurse)
            transformDirty = false;
    }
    if (recurse) {
        for (uint32_t i = childCount; i-- > 0;) {
            Sprite& child = children[i];
            // A child out of range is not updated and misses changes of its parent, so it is
            // marked dirty to be recomputed once it comes back.
            if (force || updateAllChildren || child.InRange(frame))
                child.Update(seconds, force, recurse);
            else
                child.transformDirty = true;
        }
        // Cleared only after the loop, because the children test parent->transformDirty while they
        // update.
        transformDirty = false;
    }
}

// Frames past the end become timelineEnd. Time is set to the start of the chosen frame, so the
// clock and the frame agree when play goes on.
void Sprite::ClampAndSeek(uint32_t target)
{
    frame = std::min(target, timelineEnd);
    keyframeBlend = 0.0f;
    time = frameDuration * static_cast<float>(frame);
}

void Sprite::GotoAndPlay(uint32_t target, bool once)
{
    ClampAndSeek(target);
    playing = true;
    playOnce = once;
}

// Leaves playing and playOnce alone: a playing node carries on from the new frame, a stopped one
// stays there.
void Sprite::SetFrame(uint32_t target)
{
    ClampAndSeek(target);
}

void Sprite::GotoAndStop(uint32_t target)
{
    ClampAndSeek(target);
    playing = false;
    playOnce = false;
}

// Stops on the label's first frame. An unknown label changes nothing and returns false.
bool Sprite::GotoLabel(std::string_view name)
{
    const int32_t start = GetLabelStart(name);
    if (start < 0)
        return false;
    GotoAndStop(static_cast<uint32_t>(start));
    return true;
}

// Returns -1 when there is no definition or no such label, so callers must test the sign before
// using it as a frame.
int32_t Sprite::GetLabelStart(std::string_view name) const
{
    if (definition == nullptr || definition->labelRanges.empty())
        return -1;
    const auto it = definition->labelRanges.find(std::string(name));
    return it == definition->labelRanges.end() ? -1 : it->second.start;
}

int32_t Sprite::GetLabelEnd(std::string_view name) const
{
    if (definition == nullptr || definition->labelRanges.empty())
        return -1;
    const auto it = definition->labelRanges.find(std::string(name));
    return it == definition->labelRanges.end() ? -1 : it->second.end;
}

// Rewinds this node and all its descendants and sets them looping, whatever they were doing
// before.
void Sprite::Restart()
{
    time = 0.0f;
    frame = 0;
    keyframeBlend = 0.0f;
    playing = true;
    playOnce = false;
    RestartChildren();
}

void Sprite::RestartChildren()
{
    for (uint32_t i = 0; i < childCount; ++i) {
        Sprite& child = children[i];
        child.SetFrame(0);
        child.playing = true;
        child.playOnce = false;
        child.RestartChildren();
    }
}

// Unlike Restart, clears finished and leaves playing and playOnce as they are, through the whole
// subtree.
void Sprite::ResetTime()
{
    time = 0.0f;
    keyframeBlend = 0.0f;
    frame = 0;
    finished = false;
    for (uint32_t i = 0; i < childCount; ++i)
        children[i].ResetTime();
}

void Sprite::SetColor(float r, float g, float b, float a)
{
    const Color4 next(r, g, b, a);
    // Setting the same colour again costs no recompute, so callers may do it each frame. The other
    // setters compare for the same reason.
    if (!(next == color)) {
        color = next;
        transformDirty = true;
    }
}

void Sprite::SetAlpha(float alpha)
{
    SetColor(color.r, color.g, color.b, alpha);
}

void Sprite::SetPosition(float x, float y)
{
    if (position.x != x || position.y != y) {
        position = fpVector2(x, y);
        transformDirty = true;
    }
}

void Sprite::SetScale(float both)
{
    if (scale.x != both || scale.y != both) {
        scale = fpVector2(both, both);
        transformDirty = true;
    }
}

void Sprite::SetScaleXY(float x, float y)
{
    if (scale.x != x || scale.y != y) {
        scale = fpVector2(x, y);
        transformDirty = true;
    }
}

// Covers the node and its whole subtree. The flag is read at draw time, so nothing needs
// recomputing.
void Sprite::SetPixelSnap(bool snap)
{
    pixelSnap = snap;
    for (uint32_t i = 0; i < childCount; ++i)
        children[i].SetPixelSnap(snap);
}

// Reaches all descendants but not this node, whose own setting stays as it was.
void Sprite::SetInterpolation(int32_t value)
{
    for (uint32_t i = 0; i < childCount; ++i) {
        children[i].interpolate = value;
        children[i].SetInterpolation(value);
    }
}

// Draws the node before its children, in array order, so later children are submitted after
// earlier ones. An own alpha of 0 skips the whole subtree. The visible flag and frame range are
// tested by the parent's loop, so a direct call on a node ignores its own.
void Sprite::Draw(ITextureBatch& batch)
{
    if (color.a <= 0.0f)
        return;
    DrawSelf(batch);
    for (uint32_t i = 0; i < childCount; ++i) {
        Sprite& child = children[i];
        if (child.visible && child.color.a > 0.0f && child.InRange(frame))
            child.Draw(batch);
    }
}

void Sprite::DrawSelf(ITextureBatch& batch)
{
    if (!texture.physical)
        return;
    const fpRect& r = texture.rect;
    // The crop is given as fractions of the texture's rectangle: on a width of 100, cropOrigin.x
    // 0.25 and cropSize.x 0.5 select 50 units starting 25 from its left edge.
    const fpRect source(r.x + cropOrigin.x * r.width, r.y + cropOrigin.y * r.height, r.width * cropSize.x,
                        r.height * cropSize.y);
    fpVector2 quadOrigin = origin;
    // Moves the origin along with the crop so that the remaining part stays where it was in the
    // full picture. With a width of 100, origin.x 50 and a crop from 0.25, the quad's origin is 25
    // and its left edge lies at -25 instead of -50.
    if (cropOrigin.x != 0.0f || cropOrigin.y != 0.0f)
        quadOrigin = fpVector2(origin.x - cropOrigin.x * r.width, origin.y - cropOrigin.y * r.height);
    batch.AddTransformed(texture, world, source, packedColor, PackedColor(), quadOrigin, pixelSnap ? kSnapFlag : 0);
}

// Goes by frame range alone; the visible flag and alpha are not looked at.
Sprite* Sprite::GetVisibleChild()
{
    for (uint32_t i = 0; i < childCount; ++i)
        if (children[i].InRange(frame))
            return &children[i];
    return nullptr;
}

// Tries all direct children before going deeper, so a near match wins over a nested one that comes
// earlier in the tree. Nodes out of range are skipped together with everything below them.
Sprite* Sprite::FindChild(std::string_view name)
{
    for (uint32_t i = 0; i < childCount; ++i)
        if (children[i].InRange(frame) && children[i].GetName() == name)
            return &children[i];
    for (uint32_t i = 0; i < childCount; ++i)
        if (children[i].InRange(frame))
            if (Sprite* found = children[i].FindChild(name))
                return found;
    return nullptr;
}

// Goes depth first: a child's own texture is tested before its descendants, and these before the
// next sibling.
Sprite* Sprite::FindFirstTextured()
{
    for (uint32_t i = 0; i < childCount; ++i) {
        Sprite& child = children[i];
        if (child.InRange(frame) && child.texture.physical)
            return &child;
        if (Sprite* found = child.FindFirstTextured())
            return found;
    }
    return nullptr;
}

// Adds each direct child whether in range or not, but below them only nodes in range, through
// CollectPresent. Both append to out without clearing it.
void Sprite::CollectDescendants(std::vector<Sprite*>& out)
{
    for (uint32_t i = 0; i < childCount; ++i) {
        out.push_back(&children[i]);
        children[i].CollectPresent(out);
    }
}

void Sprite::CollectPresent(std::vector<Sprite*>& out)
{
    for (uint32_t i = 0; i < childCount; ++i)
        if (children[i].InRange(frame)) {
            out.push_back(&children[i]);
            children[i].CollectPresent(out);
        }
}

// Tests alpha and frame range at each node that has a parent, so it is true for a root. The
// visible flag is not consulted.
bool Sprite::IsVisibleInTree() const
{
    for (const Sprite* node = this; node->parent != nullptr; node = node->parent)
        if (node->color.a <= 0.0f || !node->InRange(node->parent->frame))
            return false;
    return true;
}

// Looks through the node's own shapes first, then depth first through children in range. A
// matching shape without a keyframe at this frame does not end the search. out is written only
// when the result is true.
template <class Match>
bool Sprite::FindShapeColor(const Match& match, Color4& out, bool recurse, bool tint)
{
    if (definition != nullptr) {
        for (const SpriteShape& shape : definition->shapes) {
            if (!match(shape))
                continue;
            if (const SpriteKeyframe* keyframe = ShapeKeyframeAt(shape, frame)) {
                out = KeyframeColor(*keyframe);
                // finalColor dates from the last Recompute, so a colour set since then does not
                // show in the tint yet.
                if (tint)
                    out = out * finalColor;
                return true;
            }
        }
    }
    if (recurse)
        for (uint32_t i = 0; i < childCount; ++i)
            if (children[i].InRange(frame) && children[i].FindShapeColor(match, out, recurse, tint))
                return true;
    return false;
}

bool Sprite::GetColorByName(std::string_view name, Color4& out, bool recurse, bool tint)
{
    if (name.empty())
        return false;
    return FindShapeColor([name](const SpriteShape& shape) { return shape.name == name; }, out, recurse, tint);
}

bool Sprite::GetColorByKind(int32_t kind, Color4& out, bool recurse, bool tint)
{
    return FindShapeColor([kind](const SpriteShape& shape) { return shape.kind == kind; }, out, recurse, tint);
}

// Takes the first matching shape that has a keyframe at the current frame and appends its points
// to out. Without inWorld they are in the space of the node that owns the shape, which may be a
// descendant when recurse is set.
template <class Match>
bool Sprite::FindShapePoints(const Match& match, std::vector<fpVector2>& out, bool recurse, bool inWorld)
{
    if (definition != nullptr) {
        for (const SpriteShape& shape : definition->shapes) {
            if (!match(shape))
                continue;
            const SpriteKeyframe* keyframe = ShapeKeyframeAt(shape, frame);
            if (keyframe == nullptr)
                continue;
            Matrix4 m =
                LocalMatrix(keyframe->rotation, keyframe->scaleX, keyframe->scaleY, keyframe->x, keyframe->y, 0.0f);
            // The shape's own placement is applied first and the node's world matrix second; the
            // order of the product matters.
            if (inWorld)
                m = world * m;
            // Points are stored flat as x, y pairs, and the bound leaves out a last value without
            // a partner.
            for (size_t i = 0; i + 1 < shape.points.size(); i += 2) {
                const fpVector3 p = m.TransformPoint(fpVector3(shape.points[i], shape.points[i + 1], 0.0f));
                out.emplace_back(p.x, p.y);
            }
            return true;
        }
    }
    if (recurse)
        for (uint32_t i = 0; i < childCount; ++i)
            if (children[i].InRange(frame) && children[i].FindShapePoints(match, out, recurse, inWorld))
                return true;
    return false;
}

bool Sprite::GetShapePoints(std::string_view name, std::vector<fpVector2>& out, bool recurse, bool inWorld)
{
    if (name.empty())
        return false;
    return FindShapePoints([name](const SpriteShape& shape) { return shape.name == name; }, out, recurse, inWorld);
}

bool Sprite::GetShapePointsByKind(int32_t kind, std::vector<fpVector2>& out, bool recurse, bool inWorld)
{
    return FindShapePoints([kind](const SpriteShape& shape) { return shape.kind == kind; }, out, recurse, inWorld);
}

// Searches the whole subtree in range and measures in world space. On failure out is set to an
// empty rectangle, so it never keeps an old value.
bool Sprite::GetShapeBounds(std::string_view name, fpRect& out)
{
    std::vector<fpVector2> points;
    if (!GetShapePoints(name, points, true, true)) {
        out = fpRect(0.0f, 0.0f, 0.0f, 0.0f);
        return false;
    }
    out = BoundingBox(points);
    return true;
}

void Sprite::GetLocalBounds(fpRect& out) const
{
    // The picture covers -origin .. -origin + size in the node's space.
    float left = std::min(0.0f, -origin.x);
    float top = std::min(0.0f, -origin.y);
    // Each side is combined with 0, so the box always includes the node's own zero point. A
    // picture 40 wide with origin.x -5 covers 5 to 45, yet the box starts at 0. Without a texture
    // the right and bottom edges start from 0.
    float right = std::max(0.0f, texture.physical ? texture.rect.width - origin.x : 0.0f);
    float bottom = std::max(0.0f, texture.physical ? texture.rect.height - origin.y : 0.0f);
    for (uint32_t i = 0; i < childCount; ++i) {
        const Sprite& child = children[i];
        if (!child.InRange(frame))
            continue;
        fpRect inner;
        child.GetLocalBounds(inner);
        left = std::min(left, inner.x);
        top = std::min(top, inner.y);
        right = std::max(right, inner.x + inner.width);
        bottom = std::max(bottom, inner.y + inner.height);
    }
    out = fpRect(left, top, right - left, bottom - top);
}

fpRect BoundingBox(const std::vector<fpVector2>& points)
{
    if (points.empty())
        return fpRect(0.0f, 0.0f, 0.0f, 0.0f);
    // Starts from the first point rather than from zero, so a shape far from the zero point gets a
    // tight box.
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const fpVector2& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return fpRect(minX, minY, std::fabs(maxX - minX), std::fabs(maxY - minY));
}

bool GetShapePointsByName(std::vector<fpVector2>& points, Sprite& sprite, std::string_view name, bool recurse)
{
    // Cleared first because the search appends; after a failed search the list is empty.
    points.clear();
    return sprite.GetShapePoints(name, points, recurse, true);
}

bool GetBoundsShapePoints(std::vector<fpVector2>& points, Sprite& sprite)
{
    points.clear();
    // Looks only at the sprite's own definition, not at its children, and gives the points in
    // world space.
    return sprite.GetShapePointsByKind(kSpriteBoundsShapeKind, points, false, true);
}

} // namespace qrn
