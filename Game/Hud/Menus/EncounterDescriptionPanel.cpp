/*
 * Composes the briefing and fits the bubble's height to it. Rebuild is the centre: it picks the
 * node to describe and its encounter, then fills the marks, title, description and accept prompt
 * in turn. In bubble mode this is framed by UndoHeightChange, which restores the layout's full
 * height, and ApplyHeightChange, which takes away the space the new text leaves free. The two
 * share heightChange and the icon panel's hidden flag, so they have to run as a pair around the
 * composing.
 */
#include "Game/Hud/Menus/EncounterDescriptionPanel.h"

#include <string>
#include <utility>

#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Base/BundleDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/SpaceLocationDefinition.h"
#include "Game/Hud/HudMenuSettings.h"
#include "Game/Hud/Menus/BriefingMap.h"
#include "Game/Hud/Menus/MissionInfoIcon.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Rules/LocalizedText.h"

namespace qrn {
namespace {

// Gaps of the mark row at a scale of 1: between stars, stars to crew, between crew marks, crew
// to chests, between chests.
constexpr float kStarStep = 54.0f;
constexpr float kAfterStars = 73.0f;
constexpr float kCrewStep = 45.0f;
constexpr float kAfterCrew = 83.0f;
constexpr float kChestStep = 66.0f;

// The accept prompt is the bar's second entry, after the back prompt.
constexpr size_t kAcceptEntry = 1;

// Shifts the item's layout rectangle vertically; a negative dy moves it up. Null items are
// ignored, so callers can pass a frame or divider that the container lacks.
void MoveItem(MenuItem* item, float dy)
{
    if (item == nullptr || dy == 0.0f)
        return;
    fpRect rect = item->layoutRect;
    rect.y += dy;
    item->SetRectUnanchored(rect);
}

// Changes the height only. The top edge stays in place, so a shrinking frame gives way at its
// bottom.
void GrowItem(MenuItem* item, float dh)
{
    if (item == nullptr || dh == 0.0f)
        return;
    fpRect rect = item->layoutRect;
    rect.height += dh;
    item->SetRectUnanchored(rect);
}

} // namespace

EncounterDescriptionPanel::EncounterDescriptionPanel(SpriteManager* sprites_, Label* headerLabel_,
                                                     GameSession* session_, Label* descriptionLabel_,
                                                     MenuItem* iconPanel_, IndicatorBar* bar_,
                                                     std::function<void()> accept_)
    : session(session_), sprites(sprites_), headerLabel(headerLabel_), descriptionLabel(descriptionLabel_), bar(bar_),
      iconPanel(iconPanel_), accept(std::move(accept_))
{
    // The labels receive finished, already localized strings, so a language change has to compose
    // them again. Passing the stored encounter keeps one that was given explicitly; null falls
    // back to the node.
    if (LocalizationHandler* texts = LocalizationHandler::GetInstance())
        languageConnection = texts->LanguageChanged.Connect([this] { Rebuild(encounter); });
}

EncounterDescriptionPanel::~EncounterDescriptionPanel() = default;

// Stricter than BubbleMode, which asks only for the container and the map: drawing the bubble also
// uses the bar.
bool EncounterDescriptionPanel::HasBubbleParts() const
{
    return container != nullptr && map != nullptr && iconPanel != nullptr && bar != nullptr;
}

// Container and bar must be assigned before this call, since the children and margins are read
// from them here.
void EncounterDescriptionPanel::AttachBubble()
{
    if (container == nullptr)
        return;
    frameBorder = container->FindChild("frame_border");
    lowerDivider = container->FindChild("panel_lower_divider");
    const float barHeight = bar != nullptr ? bar->layoutRect.height : 0.0f;
    // The margins keep a bubble whose corner is being chosen clear of a strip as high as the bar
    // at the top and bottom of the visible area.
    topMargin = barHeight;
    bottomMargin = barHeight;
    // The bubble is drawn by the panel with its own alpha, not by the batch's per-sprite pass.
    if (container->sprite) {
        std::vector<Sprite*> nodes;
        container->sprite.sprite->CollectDescendants(nodes);
        // The root is added by hand so that pixel snapping is turned off for it as well as for its
        // descendants.
        nodes.push_back(container->sprite.sprite);
        for (Sprite* node : nodes)
            node->pixelSnap = false;
    }
}

// Reverses the last ApplyHeightChange. It must run before the new texts are composed, because
// ComposeDescription overwrites heightChange and ComposeTitle sets the corner that is cleared
// here.
void EncounterDescriptionPanel::UndoHeightChange()
{
    GrowItem(frameBorder, heightChange);
    preferredCorner = 0;
    const bool iconsHidden = iconPanel != nullptr && iconPanel->hidden;
    // With the icon panel hidden, heightChange also contains that panel's height, which the
    // divider never moved by. With 60 spare and a panel of 40, the frame grows back by 100 and the
    // divider moves down by 60.
    MoveItem(lowerDivider, heightChange - (iconsHidden ? iconPanel->layoutRect.height : 0.0f));
    if (iconPanel != nullptr) {
        // A hidden panel was not moved by ApplyHeightChange, so it only needs to be shown again.
        if (!iconPanel->hidden)
            MoveItem(iconPanel, heightChange);
        iconPanel->hidden = false;
    }
    heightChange = 0.0f;
}

void EncounterDescriptionPanel::ApplyHeightChange()
{
    // Moved before the icon panel's height is added below, so the divider rises by the spare text
    // height alone.
    MoveItem(lowerDivider, -heightChange);
    if (iconPanel != nullptr) {
        if (icons.empty()) {
            iconPanel->hidden = true;
            // Without marks the row's space goes too: 60 spare plus a panel of 40 shrinks the
            // frame by 100.
            heightChange += iconPanel->layoutRect.height;
        } else {
            MoveItem(iconPanel, -heightChange);
        }
    }
    GrowItem(frameBorder, -heightChange);
    // The preferred corner is the starting choice. PlaceBubble replaces it only when it tests
    // which corner fits, which it does not do for a locked position.
    usedCorner = preferredCorner;
}

void EncounterDescriptionPanel::Rebuild(const EncounterDefinition* given)
{
    // The same delay as in RebuildDue, so a rebuild caused by a hover describes the hovered node.
    // Otherwise the panel returns to the ship's node, or to -1 without a session or persistent
    // state.
    if (hoverTimer > kHoverDelay && hoveredNode != -1) {
        describedNode = hoveredNode;
        hoverMode = true;
    } else {
        const int32_t node = session != nullptr && session->persistent ? session->persistent->CurrentNode : -1;
        describedNode = node;
        currentNode = node;
        hoverMode = map != nullptr && map->CameraDetached();
    }
    const SpaceMapNode* node = session != nullptr ? session->spaceMap.FindNodeById(describedNode) : nullptr;
    // A given encounter takes precedence over the node's own. Both may be missing, and the
    // composing methods then fall back to the location's texts.
    const EncounterDefinition* shown = given;
    if (shown == nullptr && node != nullptr && !node->encounter.empty())
        shown = TableOf<EncounterDefinition>().Find(node->encounter);
    encounter = shown;

    // Cleared even when no marks follow, because ApplyHeightChange hides the icon panel when this
    // list is empty.
    icons.clear();
    if (BubbleMode())
        UndoHeightChange();
    if (iconPanel != nullptr && shown != nullptr && shown->MissionType != MissionType::Bar)
        BuildIcons(*shown);
    ComposeTitle(shown, node);
    ComposeDescription(shown, node);
    ComposePrompt(shown, node);
    if (BubbleMode())
        ApplyHeightChange();
}

// x is the offset from the start of the row, not a screen position. Without a sprite manager the
// mark gets a null sprite but still keeps its place in the row.
void EncounterDescriptionPanel::AddIcon(const char* name, float x)
{
    SpritePtr sprite = sprites != nullptr ? sprites->CreateSprite(name) : SpritePtr();
    icons.push_back(Icon{std::make_shared<MissionInfoIcon>(std::move(sprite)), x});
}

void EncounterDescriptionPanel::BuildIcons(const EncounterDefinition& shown)
{
    const MenuDefinition& menus = HudMenuSettings();
    const float scale = container != nullptr ? menus.MissionIconSpacingScaleBubble : menus.MissionIconSpacingScale;
    const EncounterProgress* record = nullptr;
    if (session != nullptr && session->persistent) {
        const auto found = session->persistent->Encounters.find(shown.SharedLocationName.str());
        if (found != session->persistent->Encounters.end())
            record = &found->second;
    }
    // An encounter without a record shows no stars at all, and no chests as found.
    const int32_t obtainable = record != nullptr ? record->ReputationAvailable : 0;
    const int32_t earned = record != nullptr ? record->ReputationEarned : 0;
    float x = 0.0f;
    // Counts down so that the earned stars are the rightmost: with 3 obtainable and 1 earned, only
    // the last star gets Show(false). At scale 1 the stars lie at 0, 54 and 108, and the first
    // crew mark at 108 + 73 = 181.
    for (int32_t i = obtainable - 1; i >= 0; --i) {
        AddIcon("mission_stars", x);
        if (i < earned)
            icons.back().icon->Show(false);
        if (i > 0)
            x += kStarStep * scale;
    }
    if (obtainable > 0)
        x += kAfterStars * scale;
    for (int32_t i = 0; i < shown.CharacterLimit; ++i) {
        AddIcon("summary_crew", x);
        if (i + 1 < shown.CharacterLimit)
            x += kCrewStep * scale;
    }
    x += kAfterCrew * scale;
    // The chests found are the master-loot indices the record holds as collected (the loot rules
    // add each one as its chest is granted).
    const int32_t chests = static_cast<int32_t>(shown.MasterLoot.size());
    // Indices outside the master loot are not counted. With 3 chests and indices 0, 2 and 7, two
    // are found, and the two rightmost marks are switched whichever chests they were.
    int32_t found = 0;
    if (record != nullptr)
        for (const int32_t index : record->ShopIndicesBought)
            found += index >= 0 && index < chests ? 1 : 0;
    for (int32_t i = chests - 1; i >= 0; --i) {
        AddIcon("summary_chest", x);
        if (i < found)
            icons.back().icon->Show(false);
        if (i > 0)
            x += kChestStep * scale;
    }
}

void EncounterDescriptionPanel::ComposeTitle(const EncounterDefinition* shown, const SpaceMapNode* node)
{
    std::string title;
    if (shown != nullptr) {
        title = Localize(shown->LocalizedNameId.str());
        const BundleDefinition* bundle =
            shown->Bundle.empty() ? nullptr : TableOf<BundleDefinition>().Find(shown->Bundle.str());
        // The bundle's icon goes in front of the name as inline image markup within the label's
        // text.
        if (bundle != nullptr && !bundle->Icon.empty())
            title = "{image " + bundle->Icon.str() + "}" + title;
        preferredCorner = static_cast<uint8_t>(ToNumber(shown->SpaceMapUIOffset));
    } else {
        const SpaceLocationDefinition* location =
            node != nullptr ? TableOf<SpaceLocationDefinition>().Find(node->name) : nullptr;
        if (location == nullptr)
            return;
        // A gate node uses the location's locked name, matching the locked description in
        // ComposeDescription.
        title = Localize(node->gate ? location->LockedLocalizedNameId.str() : location->LocalizedNameId.str());
        preferredCorner = static_cast<uint8_t>(ToNumber(location->SpaceMapUIOffset));
    }
    if (headerLabel != nullptr)
        headerLabel->SetText(title);
}

void EncounterDescriptionPanel::ComposeDescription(const EncounterDefinition* shown, const SpaceMapNode* node)
{
    if (descriptionLabel == nullptr)
        return;
    std::string text;
    const SpaceLocationDefinition* location =
        node != nullptr ? TableOf<SpaceLocationDefinition>().Find(node->name) : nullptr;
    // The encounter's text wins over the location's. A gate adds the reputation it requires, and a
    // node with neither gets the generic empty text.
    if (shown != nullptr) {
        if (shown->IsChallenge)
            text = Localize("encounter_desc_challenge") + "\n\n";
        text += Localize(shown->LocalizedDescId.str());
    } else if (location != nullptr) {
        if (node->gate)
            text = Localize(location->LockedLocalizedDescId.str()) + "\n\n" +
                   FormatLocalized("encounter_desc_required_reputation", std::to_string(node->requiredReputation));
        else
            text = Localize(location->LocalizedDescId.str());
    } else {
        text = Localize("encounter_desc_empty");
    }
    descriptionLabel->SetText(text);
    if (BubbleMode()) {
        // Measured after SetText, so the bounds belong to the new text. A label 200 high with 140
        // of text leaves 60 to remove; text that fills or exceeds the label gives 0, so the bubble
        // never grows past its layout.
        const float spare = descriptionLabel->layoutRect.height - descriptionLabel->GetTextBounds().height;
        heightChange = spare > 0.0f ? spare : 0.0f;
    }
}

void EncounterDescriptionPanel::ComposePrompt(const EncounterDefinition* shown, const SpaceMapNode* node)
{
    // The prompt belongs to the node the ship is at. While another node is described, the entry is
    // left as it was.
    if (!accept || bar == nullptr || describedNode != currentNode || bar->entries.size() <= kAcceptEntry)
        return;
    const char* key = nullptr;
    // The first match wins: an encounter, then a gate whose required reputation is reached (equal
    // is enough), then an exit. The session is read without a test because a non-null node can
    // only have come from it.
    if (shown != nullptr) {
        key = shown->MissionType == MissionType::Tolva ? "menu_mission_description_accept_mission"
                                                       : "menu_mission_description_accept_shop";
    } else if (node != nullptr && node->gate && session->territoryReputation >= node->requiredReputation) {
        key = "menu_mission_description_accept_unlock";
    } else if (node != nullptr && session->spaceMap.FindExit(node->id) != nullptr) {
        key = "menu_mission_description_accept_exit";
    }
    if (key == nullptr) {
        bar->entries[kAcceptEntry].hidden = true;
    } else {
        // Replaces the whole entry, so a hidden flag set by an earlier rebuild does not carry
        // over. The callback tests accept again because the member is public and may have been
        // emptied by the time of the press.
        bar->entries[kAcceptEntry] = IndicatorBarEntry("menu_accept", key, [this] {
            if (accept)
                accept();
        });
    }
    // Set after either branch, since both change the entry in place; Update marks its own changes
    // to the entries the same way.
    bar->dirty = true;
}

} // namespace qrn
