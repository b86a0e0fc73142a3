/*
 * Shows a list of loot as a row of items that the player focuses and opens one by one, or all at
 * once with the skip action. Accepting a closed item starts a countdown; when it runs out, Update
 * opens the focused item, puts a container's contents in its place and starts the shake, flash and
 * fade that Draw shows. Money is credited to the campaign as its entry appears. The menu closes
 * only when each item is both opened and examined; until then an attempt to close puts the reason
 * in the status bar. The items hold pointers into the loot list, so its vectors must not be
 * resized while the menu lives.
 */
#include "Game/Hud/Menus/LootMenu.h"

#include <algorithm>
#include <utility>

#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Core/Matrix.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Game/Battle/LootList.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudSpriteSet.h"
#include "Game/Hud/Menus/InfoScreen.h"
#include "Game/Hud/Menus/LootMenuItem.h"
#include "Game/Hud/Menus/LootRarity.h"
#include "Game/Hud/Menus/LootScrollArea.h"
#include "Game/Hud/StatusBar.h"
#include "Game/Persistence/CampaignRules.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr PackedColor kTransparent{0, 0, 0, 0};

void FillScreenView(RenderContext& context, PackedColor color)
{
    // Without a primitive batch or a view for this index nothing is drawn, and the quad batch is
    // left running.
    const ScreenView* view = FindScreenView(context.viewIndex);
    if (context.primitiveBatch == nullptr || view == nullptr)
        return;
    // Quads still waiting must reach the screen before the fill, or they would be drawn on top of
    // it. The batch is started again below with the blend mode it had.
    if (context.quadBatch != nullptr)
        context.quadBatch->Flush();
    context.primitiveBatch->Begin(ToNumber(BlendMode::Premultiplied), Matrix4::Identity());
    context.primitiveBatch->AddFilledRect(view->visibleArea, color);
    context.primitiveBatch->Flush();
    if (context.quadBatch != nullptr)
        context.quadBatch->Begin(Matrix4::Identity(), context.quadBatch->blendMode);
}

// The colour at that opacity, premultiplied.
PackedColor WithAlpha(PackedColor color, float alpha)
{
    // The colour's own alpha is ignored and replaced by the given one, limited to 0 to 1.
    const Color4 c(static_cast<float>(color.r()) / 255.0f, static_cast<float>(color.g()) / 255.0f,
                   static_cast<float>(color.b()) / 255.0f, std::clamp(alpha, 0.0f, 1.0f));
    return c.ToPremultipliedRGBA8();
}

// A new time from the rarity's table, unless the table leaves it.
void TakeTime(float value, float& time, float* length)
{
    // An unchanged entry leaves a timer that is still running from an earlier item as it is.
    if (value == kLootTimeUnchanged)
        return;
    time = value;
    if (length != nullptr)
        *length = value;
}

} // namespace

LootMenu::LootMenu(MenuComponents* components_, std::shared_ptr<LootList> loot_)
    : Menu(components_, kLayout, kRoot), menuComponents(components_), loot(std::move(loot_))
{
    GameSession* session = nullptr;
    // Set before the loot is added, because CreditMoney and PlaySound go through world. With other
    // components world stays as it was, and without a world neither does anything.
    if (const auto* game = dynamic_cast<const GameUIComponents*>(components_)) {
        world = game->world;
        session = world != nullptr ? world->gameSession : nullptr;
    }
    // Made before the items, which receive both as plain pointers.
    if (components_ != nullptr && components_->assets != nullptr) {
        effects = std::make_unique<IngameEffects>(*components_->assets);
        particles = std::make_unique<ParticleManager>(components_->assets, kParticleFile);
    }
    row = dynamic_cast<LootScrollArea*>(FindChild(kRow));
    if (row != nullptr) {
        // The row itself takes no selection; the focus is meant for the items in it.
        row->unselectable = true;
        if (loot != nullptr) {
            for (size_t i = 0; i < loot->entries.size(); ++i) {
                // Money shown from the start is credited as it is shown.
                CreditMoney(loot->entries[i]);
                AddItem(&loot->entries[i], i);
            }
        }
        // The row starts shifted sideways by a share of its width.
        row->shownOffset.x = kSlideInShare * row->layoutRect.width;
        row->drawFocusedLast = true;
    }
    infoScreen = std::make_shared<InfoScreen>(components_, session);
    statusBar = dynamic_cast<StatusBar*>(FindChild(kStatus));
    bar = dynamic_cast<IndicatorBar*>(FindChild(kBar));
    if (bar != nullptr) {
        // The layout's own entries are replaced. RefreshDone and SetAcceptHidden reach the accept
        // entry by its index, so the order here matters.
        bar->entries.clear();
        bar->entries.push_back(IndicatorBarEntry::MakeCancel([this] { RequestClose(); }));
        bar->entries.emplace_back("menu_accept", "loot_open", [this] { OnAccept(); });
        bar->dirty = true;
    }
    // With no loot at all nothing is left to open, so the menu is done at once and accept becomes
    // "continue".
    RefreshDone();
}

LootMenu::~LootMenu()
{
    // The items' effects came from the menu's particles: they go first.
    if (row != nullptr)
        row->RemoveAllChildren();
    lastFocused = nullptr;
}

size_t LootMenu::ItemCount() const
{
    return row != nullptr ? row->children.size() : 0;
}

LootMenuItem* LootMenu::ItemAt(size_t index) const
{
    if (row == nullptr || index >= row->children.size())
        return nullptr;
    return dynamic_cast<LootMenuItem*>(row->children[index].get());
}

LootMenuItem* LootMenu::FocusedItem() const
{
    if (row == nullptr)
        return nullptr;
    return dynamic_cast<LootMenuItem*>(row->navigator->GetFocused().get());
}

// Centres item k at half the row's width plus k spacings, so item 0 sits in the middle and the
// rest follow to the right. Items before the given index have not moved and are skipped.
void LootMenu::PlaceItems(size_t from)
{
    for (size_t k = from; k < ItemCount(); ++k) {
        MenuItem& item = *row->children[k];
        const float x = row->layoutRect.width * 0.5f + static_cast<float>(k) * kItemSpacing;
        const float y = row->layoutRect.height * 0.5f;
        item.SetRectUnanchored(fpRect(x - item.layoutRect.width * 0.5f, y - item.layoutRect.height * 0.5f,
                                      item.layoutRect.width, item.layoutRect.height));
    }
}

std::shared_ptr<LootMenuItem> LootMenu::AddItem(LootListEntry* entry, size_t index)
{
    if (row == nullptr)
        return nullptr;
    // An index past the end appends.
    index = std::min(index, ItemCount());
    const std::shared_ptr<MenuItem> focused = row->navigator->GetFocused();
    auto item = std::make_shared<LootMenuItem>(FindSpriteSet(sprite.sprite), components, row, fpVector2(),
                                               particles.get(), effects.get());
    item->SetLoot(entry);
    // The callback keeps a plain pointer, since a shared one stored inside the item would keep the
    // item alive forever.
    LootMenuItem* own = item.get();
    item->onActivate = [this, own] {
        // Only the focused item may start opening, because Update opens whichever item has the
        // focus when the delay ends.
        if (FocusedItem() == own)
            StartOpen(*own);
    };
    // Comes before the insertion, which can move the whole vector under anything walking it.
    row->KeepChildrenForWalks();
    row->children.insert(row->children.begin() + static_cast<std::ptrdiff_t>(index), item);
    PlaceItems(index);
    // The focus stays on its item, wherever the insertion moved it.
    if (focused != nullptr && row->navigator->GetFocused() != focused)
        row->navigator->SetFocus(focused);
    return item;
}

void LootMenu::PlaySound(const char* cue)
{
    if (world != nullptr && cue != nullptr)
        world->PlaySound(mapped_const_string_ref::Intern(cue), 1.0f, 1.0f);
}

void LootMenu::StartOpen(LootMenuItem& item)
{
    flashColor = PackedColor(255, 255, 255, 255);
    const LootRarityLook* look = FindLootRarityLook(item.rarity);
    // A rarity without a look borrows the plain rarity's delay, colour and sound, but gets no
    // opening effect here and no shake, flash or fade in Update. The plain rarity must therefore
    // be in the table.
    const LootRarityLook& shown = look != nullptr ? *look : *FindLootRarityLook(kLootPlainRarity);
    // The delay has to be above zero: Update opens the item only on the step in which a positive
    // delay runs out. The length is kept for the darkening in OverlayColor.
    openDelay = openDelayLength = shown.openDelaySeconds;
    flashColor = shown.flashColor;
    PlaySound(shown.openSound);
    item.AddOpeningEffect(look != nullptr ? shown.openEffect : nullptr);
    item.StartPop(kPopSeconds);
}

void LootMenu::CreditMoney(LootListEntry& entry)
{
    if (entry.amount == 0 || entry.credited)
        return;
    Persistent* campaign =
        world != nullptr && world->gameSession != nullptr ? world->gameSession->persistent.get() : nullptr;
    if (campaign == nullptr)
        return;
    // Set only once there is a campaign to pay into, and it stops an entry from being paid twice.
    entry.credited = true;
    // Added in 64 bits, since a sum such as 2,147,483,000 + 1,000 does not fit in 32, then limited
    // to the range from 0 to the campaign's maximum.
    campaign->Stash.Money = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(campaign->Stash.Money) + entry.amount, 0, CampaignRules::kMaxMoney));
}

// The first content takes over the container's own item and the others are inserted right after
// it. A container at place 2 with three contents fills places 2, 3 and 4, and the item that was at
// 3 moves to 5.
void LootMenu::OpenItem(LootMenuItem& item)
{
    const std::shared_ptr<MenuItem> held = item.shared_from_this();
    // Set before SetLoot, so that any state SetLoot gives the item for its new content is the one
    // that stays.
    item.opened = true;
    LootListEntry* container = item.entry;
    if (container != nullptr && !container->children.empty()) {
        std::vector<LootListEntry>& contents = container->children;
        // All contents are paid for now, before the first of them is shown.
        for (LootListEntry& content : contents)
            CreditMoney(content);
        item.SetLoot(&contents.front());
        const auto at = std::find(row->children.begin(), row->children.end(), held);
        const size_t place = static_cast<size_t>(at - row->children.begin());
        for (size_t i = 1; i < contents.size(); ++i)
            AddItem(&contents[i], place + i);
    }
    RefreshDone();
}

void LootMenu::OpenAll()
{
    bool changed = false;
    bool openedAny = false;
    // Items that opening adds come later in the row and are visited in the same pass.
    for (size_t i = 0; i < ItemCount(); ++i) {
        LootMenuItem* item = ItemAt(i);
        if (item == nullptr)
            continue;
        // Skipping counts as having looked at the item; otherwise the player would still have to
        // focus each one.
        if (!item->examined) {
            item->examined = true;
            changed = true;
        }
        // Asked again after each opening, since the same item then shows the container's first
        // content, which may be closed in turn.
        while (!item->opened) {
            item->AddOpeningEffect(kSkipEffect);
            item->StartPop(kPopSeconds);
            OpenItem(*item);
            openedAny = changed = true;
        }
    }
    // One sound for the whole pass, however many items were opened.
    if (openedAny)
        PlaySound(kSkipSound);
    if (changed)
        RefreshDone();
}

void LootMenu::SetAcceptHidden(bool hidden)
{
    // Leaves early when nothing changes, so that calling this on every step does not keep marking
    // the bar dirty.
    if (bar == nullptr || bar->entries.size() <= kAcceptEntry || bar->entries[kAcceptEntry].hidden == hidden)
        return;
    bar->entries[kAcceptEntry].hidden = hidden;
    bar->dirty = true;
}

void LootMenu::RefreshDone()
{
    done = true;
    for (size_t i = 0; i < ItemCount(); ++i)
        if (const LootMenuItem* item = ItemAt(i); item != nullptr && !(item->opened && item->examined))
            done = false;
    // From here on accept closes the menu directly instead of going through OnAccept.
    if (done && bar != nullptr && bar->entries.size() > kAcceptEntry) {
        bar->entries[kAcceptEntry] = IndicatorBarEntry("menu_accept", "continue", [this] { RequestClose(); });
        bar->dirty = true;
    }
    UpdateStatus();
}

void LootMenu::UpdateStatus()
{
    if (statusBar == nullptr)
        return;
    // No reason is shown until the player has tried to close, and it is cleared once the menu is
    // done.
    if (!closeAttempted || done) {
        statusBar->SetStatus(std::string());
        return;
    }
    bool anyClosed = false;
    bool anyUnseen = false;
    for (size_t i = 0; i < ItemCount(); ++i) {
        if (const LootMenuItem* item = ItemAt(i)) {
            anyClosed = anyClosed || !item->opened;
            anyUnseen = anyUnseen || !item->examined;
        }
    }
    if (!anyClosed && !anyUnseen)
        return;
    // Closed items come first: the text about examining appears only when each item is open and
    // some have not been focused yet.
    statusBar->SetStatus(Localize(anyClosed ? "loot_blocked_closed" : "loot_blocked_examine"));
}

void LootMenu::RequestClose()
{
    if (done) {
        Menu::RequestClose();
        return;
    }
    // Stays set, so later calls from RefreshDone keep the shown reason up to date as items are
    // opened.
    closeAttempted = true;
    UpdateStatus();
}

void LootMenu::OnAccept()
{
    // A closed item in focus is opened first. An opened one leaves accept without effect until the
    // menu is done.
    if (LootMenuItem* focused = FocusedItem(); focused != nullptr && !focused->opened) {
        focused->OnActivate();
        return;
    }
    if (done)
        RequestClose();
}

bool LootMenu::HandleInput(UserInput& input)
{
    // Keeps the menu alive until the end of the call, even if a callback lets go of it.
    const std::shared_ptr<MenuItem> self = shared_from_this();
    InputLayerGuard guard;
    guard.Begin(input, *this);
    // Input waits while an item is opening, so the focus cannot be moved to another item before
    // the delay ends.
    if (IsOpening() || row == nullptr)
        return false;
    if (!done && input.ConsumePressed(kSkipAction)) {
        OpenAll();
        return true;
    }
    if (input.ConsumePressed("menu_cancel")) {
        RequestClose();
        return true;
    }
    if (infoScreen->HandleInput(input) || Menu::HandleInput(input))
        return true;
    // Comes last, so a tap on an item or a prompt is handled there first. An early tap only brings
    // up the status text.
    if (input.tapped && MenuDefinition::FindDefault().TapOnMissionCompleteToContinue) {
        RequestClose();
        return true;
    }
    return false;
}

void LootMenu::Update(const FrameParams& params)
{
    const std::shared_ptr<MenuItem> self = shared_from_this();
    const float dt = params.step;
    // The timers run down before the opening below can set them, so a new effect begins with its
    // full length.
    for (float* time : {&shakeTime, &flashTime, &fadeTime})
        if (*time > 0.0f)
            *time = std::max(*time - dt, 0.0f);

    LootMenuItem* focused = FocusedItem();
    if (focused != nullptr && openDelay > 0.0f) {
        openDelay -= dt;
        if (openDelay <= 0.0f) {
            openDelay = 0.0f;
            // The rarity is read before OpenItem, which gives the item its content and with it
            // possibly another look.
            if (const LootRarityLook* look = FindLootRarityLook(focused->rarity)) {
                TakeTime(look->shakeSeconds, shakeTime, &shakeLength);
                // The flash is either on or off and needs no length; shake and fade are scaled by
                // theirs.
                TakeTime(look->flashSeconds, flashTime, nullptr);
                TakeTime(look->fadeSeconds, fadeTime, &fadeLength);
            }
            OpenItem(*focused);
            // Opening can insert items into the row, so the focus is read again.
            focused = FocusedItem();
        }
    }

    infoScreen->Show(focused != nullptr && focused->entry != nullptr ? focused->entry->name : std::string(),
                     std::string(), focused != lastFocused);
    lastFocused = focused;
    // Accept is hidden while it would do nothing: on an item already open or during an opening.
    // Once the menu is done it always shows, as it then closes the menu.
    SetAcceptHidden(!done && focused != nullptr && (focused->opened || IsOpening()));

    bool newlySeen = false;
    for (size_t i = 0; i < ItemCount(); ++i) {
        LootMenuItem* item = ItemAt(i);
        if (item == nullptr)
            continue;
        item->focusedInRow = item == focused;
        // Having the focus is what makes an item examined, even while it is still closed.
        if (item->focusedInRow && !item->examined) {
            item->examined = true;
            newlySeen = true;
        }
    }
    if (newlySeen)
        RefreshDone();

    Menu::Update(params);
    infoScreen->Update(params);
}

std::optional<PackedColor> LootMenu::OverlayColor(bool flashScreen) const
{
    if (openDelay > 0.0f) {
        if (!flashScreen)
            return std::nullopt;
        // The screen darkens as the delay runs down: with a delay of 2 seconds and 0.5 left, the
        // black is at 1 - 0.5 / 2 = 0.75.
        const float darkening = openDelayLength > 0.0f ? 1.0f - openDelay / openDelayLength : 1.0f;
        return WithAlpha(PackedColor(0, 0, 0, 255), darkening);
    }
    if (!(fadeTime > 0.0f && fadeLength > 0.0f))
        return std::nullopt;
    const float p = 1.0f - fadeTime / fadeLength;
    // The colour stays at full strength for the hold share of the fade; the remainder is stretched
    // to 0 to 1 for the easing.
    const float alpha = p < kFadeHoldShare ? 1.0f
                                           : EvaluateEasing(EasingType::InvSmoothQuadratic,
                                                            (p - kFadeHoldShare) / (1.0f - kFadeHoldShare));
    return WithAlpha(flashColor, alpha);
}

void LootMenu::Draw(RenderContext& context)
{
    if (row != nullptr) {
        fpVector2 shake(0.0f, 0.0f);
        Random* random = GetGlobalRandom();
        if (shakeTime > 0.0f && shakeLength > 0.0f && random != nullptr) {
            const fpVector2 direction = random->NextDirection();
            // The distance shrinks with the time left: at half the shake time it is half of
            // kShakeDistance. The direction is new on each draw.
            const float distance = shakeTime * kShakeDistance / shakeLength;
            shake = fpVector2(direction.x * distance, direction.y * distance);
        }
        // When the shake ends, the zero offset differs from the last one, so the row is put back
        // once and then left alone.
        if (shake.x != row->shakeOffset.x || shake.y != row->shakeOffset.y) {
            row->shakeOffset = shake;
            row->ApplyScroll();
        }
    }
    if (context.viewIndex == 0)
        infoScreen->Draw(context);
    const bool flashScreen = MenuDefinition::FindDefault().LootFlashScreen;
    if (context.viewIndex == viewIndex) {
        LayoutToView();
        MenuItem::Draw(context);
        // Drawn after the items, so the flash covers them.
        if (flashScreen && flashTime > 0.0f)
            FillScreenView(context, flashColor);
    }
    // The overlay comes last and covers what was already drawn in view 0, the information area
    // included.
    if (context.viewIndex == 0)
        if (const std::optional<PackedColor> overlay = OverlayColor(flashScreen))
            FillScreenView(context, *overlay);
}

} // namespace qrn
