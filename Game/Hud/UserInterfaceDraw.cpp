// The HUD's drawing: the backdrop decision, the secondary views' background, the HUD pieces, the
// topmost menu, the minimap's fade and lock, the floating texts and the popups, for one screen view.
#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/UI/BlurScreen.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Hud/AlarmUI.h"
#include "Game/Hud/BannerQueue.h"
#include "Game/Hud/ButtonsUI.h"
#include "Game/Hud/Menus/DifficultyMenu.h"
#include "Game/Hud/Menus/InfoCardMenu.h"
#include "Game/Hud/Menus/MissionObjectivesMenu.h"
#include "Game/Hud/Menus/PopupMenu.h"
#include "Game/Hud/Menus/SpaceMenu.h"
#include "Game/Hud/MiniMapMenu.h"
#include "Game/Hud/StatusUI.h"
#include "Game/Hud/TacticsUI.h"
#include "Game/Hud/TalkUI.h"
#include "Game/Hud/UserInterface.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Drawn top first: the first open one is the only menu drawn.
constexpr BattleMenuKind kDrawOrder[] = {
    BattleMenuKind::Difficulty, BattleMenuKind::Options,        BattleMenuKind::Inventory,  BattleMenuKind::Items,
    BattleMenuKind::Pause,      BattleMenuKind::Loot,           BattleMenuKind::Loadout,    BattleMenuKind::Objectives,
    BattleMenuKind::Buy,        BattleMenuKind::MissionSummary, BattleMenuKind::Experience,
};

// The in-place text comes up to full over the first 35 % of its life and fades over the rest.
constexpr float kStillRiseShare = 0.35f;
// The level of the prompt freeze at which the strip is not drawn at all.
constexpr int32_t kFreezeHidesPrompts = 2;

float FadeOf(int32_t kind, float age)
{
    const float t = age / FloatingText::kLifeSeconds;
    if (kind != 2)
        return 1.0f - t * t;
    if (t < kStillRiseShare) {
        const float x = t / kStillRiseShare - 1.0f;
        return 1.0f - x * x;
    }
    const float x = t >= 1.0f ? 1.0f : (t - kStillRiseShare) / (1.0f - kStillRiseShare);
    return 1.0f - x * x;
}

uint8_t ToByte(float value)
{
    return static_cast<uint8_t>(std::clamp(value * 255.0f, 0.0f, 255.0f));
}

void RenderBlur(RenderContext& context)
{
    if (BlurScreen* blur = BlurScreen::GetInstance())
        blur->Render(context, true);
}

} // namespace

void UserInterface::AddFloatingText(const std::string& text, int32_t kind, int32_t view)
{
    FloatingText& entry = floatingTexts.emplace_back();
    entry.text = text;
    entry.kind = kind;
    entry.view = view;
    const Font* font = services.fonts != nullptr ? services.fonts->FindFont(kFloatingTextFont) : nullptr;
    if (font != nullptr)
        entry.layout.reset(TextLayout::Create(text, services.textures, font, fpRect(0.0f, 0.0f, 0.0f, 0.0f),
                                              static_cast<int32_t>(Alignment::Centre)));
}

PackedColor FloatingTextColor(int32_t kind, float age)
{
    // Green, red, white; any other kind is fully transparent.
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    if (kind == 0)
        g = a = 1.0f;
    else if (kind == 1)
        r = a = 1.0f;
    else if (kind == 2)
        r = g = b = a = 1.0f;
    const float alpha = a * FadeOf(kind, age);
    return PackedColor(ToByte(r * alpha), ToByte(g * alpha), ToByte(b * alpha), ToByte(alpha));
}

int32_t FloatingTextOffset(int32_t kind, float age)
{
    if (kind == 2)
        return 0;
    return static_cast<int32_t>(std::floor(-FloatingText::kRiseUnitsPerSecond * age));
}

void UserInterface::PrepareBackdrop(RenderContext& context)
{
    bool wanted = false;
    if (!IsOpaqueMenuOpen()) {
        wanted = IsModalOpen();
        for (BattleMenuKind kind : {BattleMenuKind::Buy, BattleMenuKind::Loadout, BattleMenuKind::Difficulty,
                                    BattleMenuKind::Objectives, BattleMenuKind::Loot, BattleMenuKind::Inventory,
                                    BattleMenuKind::Experience, BattleMenuKind::MissionSummary})
            wanted = wanted || GetMenu(kind) != nullptr;
    }
    backdropWanted = wanted;
    if (wanted || (backdropLinger > 0.0f && context.viewIndex == 0)) {
        if (BlurScreen* blur = BlurScreen::GetInstance())
            blur->PrepareTargets(context);
        backdropWanted = true;
    }
}

void UserInterface::DrawSecondaryBackground(RenderContext& context)
{
    if (context.viewIndex == 0 || !secondaryBackground.physical || context.quadBatch == nullptr)
        return;
    const ScreenView* view = FindScreenView(context.viewIndex);
    if (view == nullptr)
        return;
    // At its own size, centred on the view's visible area.
    const fpRect& area = view->visibleArea;
    const fpRect& size = secondaryBackground.rect;
    const fpVector2 corner(area.x + (area.width - size.width) * 0.5f, area.y + (area.height - size.height) * 0.5f);
    context.quadBatch->Add(secondaryBackground, corner, PackedColor::White());
}

void UserInterface::ApplyMinimapRules()
{
    MiniMapMenu* map = GetMiniMap();
    if (map == nullptr)
        return;
    const SequenceQueue& queue = world->sequenceQueue;
    const bool dialogue = DialogueShowing();
    const bool frozen = world->inputFreeze != 0;
    // No level marks itself exempt from the entity test yet, so it applies everywhere. Once
    // something moved, the latch holds the map faded while the scene it belongs to plays on.
    if (world->HasUnsettledEntity())
        minimapFadeLatch = true;
    else if (minimapFadeLatch)
        minimapFadeLatch = HasUnfinishedStep(queue) || dialogue || frozen;
    const bool evac = FindEvacStep(queue) != nullptr;
    map->fadeRequested = (!map->onSecondaryScreen && (dialogue || minimapFadeLatch || frozen || evac)) || MapMode() ||
                         GetMenu(BattleMenuKind::Loot) != nullptr || GetMenu(BattleMenuKind::Experience) != nullptr ||
                         GetMenu(BattleMenuKind::MissionSummary) != nullptr ||
                         (evac && GetMenu(BattleMenuKind::Inventory) != nullptr);
    const bool locked = MapMode() || dialogue || GetMenu(BattleMenuKind::Buy) != nullptr ||
                        FindUnfinishedStep(queue, "conversation") != nullptr ||
                        FindUnfinishedStep(queue, "enemyIntro") != nullptr ||
                        FindUnfinishedStep(queue, "spawn") != nullptr || frozen;
    const bool lockedNow = locked && !map->expansionLocked;
    map->expansionLocked = locked;
    if (lockedNow)
        map->Collapse();
}

void UserInterface::Draw(RenderContext& context)
{
    // The world leaves its camera transform on the batch; the HUD is laid out in view units.
    if (context.quadBatch != nullptr) {
        context.quadBatch->Flush();
        context.quadBatch->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
    }
    blurredUnder = false;
    blurredOver = false;
    DrawSecondaryBackground(context);
    const bool popupShown = popupMenu->IsShowing();
    const BattleMenuStub* buy = GetMenu(BattleMenuKind::Buy);
    // The game has no demo sessions: the panels that a demo hides always show.
    if (!IsOpaqueMenuOpen()) {
        if (MapMode()) {
            spaceMenu->Draw(context);
            // The map flushes the batch it drew with; what follows is laid out in view units.
            if (context.quadBatch != nullptr) {
                context.quadBatch->Flush();
                context.quadBatch->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
            }
        }
        if (world->inputFreeze != kFreezeHidesPrompts && !IsDemoHelpHidden() && buy == nullptr && !talkUI->revealing &&
            !buttonsUI->hidden)
            buttonsUI->Draw(context);
        if (!MapMode() && buy == nullptr && !tacticsUI->hidden)
            tacticsUI->Draw(context);
        if (!NoEncounter() && !IsModalOpen() && !alarmUI->hidden)
            alarmUI->Draw(context);
        statusUI->Draw(context);
        banners->Draw(context);
    }
    if (backdropWanted && !backdropDrawn && !popupShown) {
        blurredUnder = true;
        RenderBlur(context);
    }
    if (IsCardOpen()) {
        infoCardMenu->Draw(context);
    } else if (context.viewIndex == 0 || !popupShown) {
        if (difficultyMenu != nullptr) {
            difficultyMenu->Draw(context);
        } else if (objectivesMenu != nullptr) {
            objectivesMenu->Draw(context);
        } else {
            for (BattleMenuKind kind : kDrawOrder) {
                if (BattleMenuStub* menu = GetMenu(kind)) {
                    menu->Draw(context);
                    break;
                }
            }
            if (std::none_of(slots.begin(), slots.end(), [](const auto& slot) { return slot != nullptr; }))
                talkUI->Draw(context);
        }
    }
    ApplyMinimapRules();
    if (context.quadBatch != nullptr) {
        for (const FloatingText& text : floatingTexts) {
            if (text.view != context.viewIndex || text.layout == nullptr)
                continue;
            const Matrix4 offset =
                Matrix4::Translation(0.0f, static_cast<float>(FloatingTextOffset(text.kind, text.age)), 0.0f);
            TextLayout::Draw(*text.layout, *context.quadBatch, FloatingTextColor(text.kind, text.age), offset);
        }
    }
    if (backdropWanted && (backdropDrawn || popupShown)) {
        backdropDrawn = true;
        blurredOver = true;
        RenderBlur(context);
        if (popupShown)
            backdropLinger = kBackdropLingerSeconds;
    }
    popupMenu->Draw(context);
    if (context.quadBatch != nullptr)
        context.quadBatch->Flush();
}

} // namespace qrn
