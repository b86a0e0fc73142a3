/*
 * Keeps one child item per objective and works out its text, place and opacity. AddOrUpdate
 * creates or refreshes lines and RequestRemoval marks them; Update runs their slide and removal
 * timers, drops those whose time is over and fades the whole list. Draw lays the lines out again
 * if the list's rectangle has moved, then draws the children and last the icons. A line's place
 * depends on how many lines there are, so adding or dropping one lays out all of them.
 */
#include "Game/Hud/ObjectivesList.h"

#include <algorithm>

#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Game/Hud/HudSpriteSet.h"
#include "Game/Hud/ObjectiveEntryItem.h"
#include "Game/Hud/ObjectiveText.h"

namespace qrn {

namespace {

// A counter at its goal, a single step done, or a countdown with nothing left.
bool IsComplete(std::int32_t progress, std::int32_t count)
{
    // The last case relies on countdowns arriving as {left, 0}: 5 of 5 done comes in as {0, 0}.
    return (count > 1 && progress == count) || (count == 1 && progress == 1) || (count == 0 && progress == 0);
}

void SetItemAlpha(MenuItem& item, float alpha)
{
    if (item.sprite && item.sprite.sprite->color.a != alpha)
        item.sprite.sprite->SetAlpha(alpha);
}

} // namespace

ObjectivesList::ObjectivesList(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
                               const SpriteRef& sprite_)
    : MenuItem(components_, parent_, description, sprite_, kMenuItemNeverFocus)
{
    // The opacity starts at 0, so a new list fades in over its first updates.
    SetItemAlpha(*this, alpha);
    // A layout fetches each line's text again, which is what brings in the new language.
    if (LocalizationHandler* localization = LocalizationHandler::GetInstance())
        languageConnection = localization->LanguageChanged.Connect([this] { LayoutAll(); });
}

ObjectivesList::~ObjectivesList() = default;

float ObjectivesList::SlideShare(float slideTimer)
{
    return EvaluateEasing(EasingType::InvSmoothStep, std::max(slideTimer, 0.0f));
}

float ObjectivesList::RemovalAlpha(float removalTimer)
{
    // With the constants this is the timer over 0.25 s: 1.0 s left gives 1, 0.125 s gives 0.5, and
    // a timer below zero gives 0.
    return std::clamp(removalTimer / kRemovalSeconds / kRemovalFadeShare, 0.0f, 1.0f);
}

void ObjectivesList::AddOrUpdate(std::int32_t key, const std::string& objectiveName, const std::string& descriptionKey,
                                 const std::string& iconName, std::int32_t progress, std::int32_t count)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        // Either match is enough, and the first line found takes the values. A line that is
        // already leaving matches too, so it is updated rather than doubled.
        if (entry.key != key && entry.name != objectiveName)
            continue;
        // The status panel feeds its rows on every update, so unchanged values must cost no new
        // text or layout.
        if (entry.progress == progress && entry.count == count)
            return;
        entry.progress = progress;
        entry.count = count;
        LayoutEntry(entry, static_cast<std::int32_t>(i));
        return;
    }
    // Checked only when no line exists: a line that reaches its goal stays to show the final
    // numbers until its removal is requested, and a finished objective fed again afterwards does
    // not come back.
    if (IsComplete(progress, count))
        return;
    bool missingLogged = false;
    SpritePtr line =
        CreateFromOwnSet(sprite, ObjectiveEntryItem::kSpriteName, "objectives", "the objective lines", missingLogged);
    if (!line)
        return;
    // The reference holds to the end of the method because nothing below grows the vector.
    Entry& entry = entries.emplace_back();
    entry.item = std::make_shared<ObjectiveEntryItem>(components, SpriteRef(std::move(line)));
    AddChild(entry.item);
    entry.key = key;
    entry.index = static_cast<std::int32_t>(entries.size()) - 1;
    entry.progress = progress;
    entry.count = count;
    if (!iconName.empty() && components != nullptr && components->assets != nullptr)
        entry.icon = GetTextureHandler(*components->assets).GetTexture(iconName);
    entry.descriptionKey = descriptionKey;
    entry.name = objectiveName;
    // One more line moves the target of each older one up by a line height, so they all need a new
    // layout.
    if (entries.size() > 1)
        LayoutAll();
    else
        LayoutEntry(entry, entry.index);
}

void ObjectivesList::RequestRemoval(std::string_view objectiveName, float seconds)
{
    for (Entry& entry : entries) {
        // A line already leaving keeps its timer, so repeating the request cannot hold it on
        // screen.
        if (entry.name != objectiveName || entry.removing)
            continue;
        entry.removalTimer = seconds;
        entry.removing = true;
    }
}

// The pointer goes into the vector: adding a line or an Update that drops one can leave it
// dangling, so use it at once.
ObjectivesList::Entry* ObjectivesList::FindEntry(std::string_view objectiveName)
{
    const auto it =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.name == objectiveName; });
    return it != entries.end() ? &*it : nullptr;
}

bool ObjectivesList::GetEntryCentre(std::string_view objectiveName, fpVector2& centre) const
{
    for (const Entry& entry : entries) {
        if (entry.name != objectiveName || entry.item == nullptr)
            continue;
        // Falls back to the whole line when it has no text label.
        const MenuItem* text = entry.item->description != nullptr
                                   ? static_cast<const MenuItem*>(entry.item->description)
                                   : entry.item.get();
        const fpRect& rect = text->screenRect;
        centre = fpVector2(rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f);
        return true;
    }
    return false;
}

void ObjectivesList::LayoutAll()
{
    // Draw compares this with the current rectangle to notice that the list has moved.
    laidOutRect = screenRect;
    for (size_t i = 0; i < entries.size(); ++i)
        LayoutEntry(entries[i], static_cast<std::int32_t>(i));
}

void ObjectivesList::LayoutEntry(Entry& entry, std::int32_t index)
{
    entry.index = index;
    if (entry.item == nullptr)
        return;
    if (entry.item->description != nullptr)
        entry.item->description->SetText(ObjectiveText(entry.descriptionKey, entry.progress, entry.count));
    // Lines without an icon are stacked the same way: they would otherwise all sit on one spot.
    if (entry.item->iconPanel == nullptr)
        return;
    const float lineHeight = entry.item->iconPanel->screenRect.height;
    // Counted from the bottom, so the newest line has 1. With the top at 600, a line height of 40
    // and three lines, the targets are 560, 600 and 640.
    const float lines = static_cast<float>(entries.size() - static_cast<size_t>(index));
    const fpVector2 target(screenRect.x, screenRect.y - lines * lineHeight + kDropOffset);
    if (target != entry.slideTarget) {
        // A start still at zero marks a line that was never placed: it enters from the drop
        // offset, one line height below the lowest slot. A line placed before starts from its
        // previous target.
        const bool fresh = entry.slideStart == fpVector2(0.0f, 0.0f);
        entry.slideStart = fresh ? fpVector2(screenRect.x, screenRect.y + kDropOffset) : entry.slideTarget;
        entry.slideTarget = target;
        entry.slideTimer = 1.0f;
    }
    PlaceAlongSlide(entry);
}

// Needs a line with an item, which both callers check. Only the position changes; the item keeps
// its size.
void ObjectivesList::PlaceAlongSlide(Entry& entry)
{
    const float f = SlideShare(entry.slideTimer);
    const fpVector2 shown(entry.slideStart.x + (entry.slideTarget.x - entry.slideStart.x) * f,
                          entry.slideStart.y + (entry.slideTarget.y - entry.slideStart.y) * f);
    ObjectiveEntryItem& item = *entry.item;
    item.PlaceOnScreen(fpRect(shown.x, shown.y, item.screenRect.width, item.screenRect.height));
}

void ObjectivesList::Update(const FrameParams& params)
{
    // A hidden list stands still: slides, removals and the fade resume where they stopped.
    if (hidden)
        return;
    const float dt = params.step;
    bool removed = false;
    for (Entry& entry : entries) {
        if (entry.removing) {
            entry.removalTimer -= dt;
            if (entry.removalTimer < 0.0f) {
                if (entry.item != nullptr)
                    entry.item->RemoveFromParent();
                // The empty item marks the entry for the erase after the loop; erasing here would
                // invalidate the loop's iterators.
                entry.item.reset();
                removed = true;
                continue;
            }
        }
        if (entry.slideTimer > 0.0f && entry.item != nullptr && entry.item->iconPanel != nullptr) {
            // The timer is a share of the slide, not seconds: a step of 0.03 s takes off 0.1, so a
            // slide lasts ten such steps.
            entry.slideTimer = std::max(entry.slideTimer - dt / kSlideSeconds, 0.0f);
            PlaceAlongSlide(entry);
        }
    }
    if (removed) {
        std::erase_if(entries, [](const Entry& entry) { return entry.item == nullptr; });
        // Closes the gap: the remaining lines get new targets and slide to them.
        LayoutAll();
    }
    // A full fade takes 0.25 s. The request is used up below, so without a new one the next update
    // fades the list back in.
    alpha = hideRequest ? std::max(alpha - kFadeRate * dt, 0.0f) : std::min(alpha + kFadeRate * dt, 1.0f);
    hideRequest = false;
    SetItemAlpha(*this, alpha);
    MenuItem::Update(params);
}

void ObjectivesList::Draw(RenderContext& context)
{
    if (hidden || culled)
        return;
    if (!NearlyEqualRects(laidOutRect, screenRect))
        LayoutAll();
    for (Entry& entry : entries) {
        // The list's fade and the line's own multiply: a list at 0.5 with 0.125 s of removal left
        // draws the line at 0.25.
        const float lineAlpha = entry.removing ? alpha * RemovalAlpha(entry.removalTimer) : alpha;
        if (entry.item != nullptr && entry.item->description != nullptr)
            SetItemAlpha(*entry.item->description, lineAlpha);
    }
    MenuItem::Draw(context);
    if (context.quadBatch == nullptr)
        return;
    // Icons are no child items, so they are drawn here, after the panels they lie on, and need the
    // same opacity worked out again.
    for (const Entry& entry : entries) {
        if (!entry.icon.physical || entry.item == nullptr || entry.item->iconPanel == nullptr)
            continue;
        const float lineAlpha = entry.removing ? alpha * RemovalAlpha(entry.removalTimer) : alpha;
        const bool faded = entry.removing || alpha < 1.0f;
        const PackedColor color = Color4{1.0f, 1.0f, 1.0f, faded ? lineAlpha : 1.0f}.ToPremultipliedRGBA8();
        const fpRect& panel = entry.item->iconPanel->screenRect;
        context.quadBatch->AddScaled(entry.icon, {1.0f, 1.0f}, {panel.x, panel.y}, color, {0.0f, 0.0f});
    }
}

} // namespace qrn
