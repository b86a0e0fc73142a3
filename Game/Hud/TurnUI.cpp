/*
 * Runs the turn banner as a small state machine over its layout's segments. ShowTurn records the
 * wanted faction and resets timer, text and alpha; Update then compares that request with the
 * current segment and starts "intro" or "outro", and OnAction leads from "intro" into "idle". Draw
 * takes the alpha of a fading faction from the timer and adds the icon texture on top of the
 * panel. The requested name steers the segments, while the shown name picks the icon and outlives
 * the request.
 */
#include "Game/Hud/TurnUI.h"

#include <algorithm>

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Actions/Action.h"
#include "Game/Definitions/Base/FactionDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudMenuSettings.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {
fpRect TurnUIFirstViewRect()
{
    const std::vector<ScreenView>& views = GetScreenViews();
    // An empty view list must not reach views[0]; the banner then gets an empty rectangle.
    if (views.empty())
        return fpRect(0.0f, 0.0f, 0.0f, 0.0f);
    return fpRect(0.0f, 0.0f, views[0].virtualWidth, views[0].virtualHeight);
}
} // namespace

TurnUI::TurnUI(MenuItem* parent_, GameUIComponents* components_, const SpriteRef& sprite_)
    : MenuItem(TurnUIFirstViewRect(), components_, parent_, MenuItemDescription(), sprite_),
      world(components_ != nullptr ? components_->world : nullptr)
{
    turnLabel = dynamic_cast<Label*>(FindChild("label_turn"));
    iconPanel = FindChild("panel_turn_icon");
    // The icons are preloaded with the battle's textures: found here, never loaded.
    TextureHandler* textures =
        components_ != nullptr && components_->assets != nullptr ? &GetTextureHandler(*components_->assets) : nullptr;
    const DefinitionTable<FactionDefinition>& factions = TableOf<FactionDefinition>();
    for (std::size_t i = 0; i < factions.size(); ++i) {
        const FactionDefinition& faction = factions.At(i);
        if (faction.Icon.empty())
            continue;
        // The entry is made even when the texture is not found, because its fade flag still
        // decides whether the name fades.
        FactionIcon& icon = icons[faction.Name.str()];
        if (textures != nullptr)
            icon.texture = textures->FindTexture(faction.Icon.c_str());
        icon.fade = faction.IconFade;
    }
}

TurnUI::~TurnUI() = default;

void TurnUI::ShowTurn(std::string_view factionName)
{
    requestedFaction = factionName;
    // Sending the banner away leaves the shown name, timer and label untouched, so it keeps its
    // look while Update plays "outro".
    if (requestedFaction.empty())
        return;
    shownFaction = requestedFaction;
    bannerTimer = 0.0f;
    // An earlier fading turn may have left the panel and label at alpha 0, and Draw writes alpha
    // only for factions that fade, so full alpha has to be restored here.
    if (iconPanel != nullptr && iconPanel->sprite)
        iconPanel->sprite.sprite->SetAlpha(1.0f);
    if (turnLabel == nullptr)
        return;
    turnLabel->hidden = false;
    // Encounter data may name a faction that does not exist: no name then, rather than an end.
    const FactionDefinition* faction = TableOf<FactionDefinition>().Find(requestedFaction);
    turnLabel->SetText(faction != nullptr ? Localize(faction->LocalizedNameId.c_str()) : std::string());
    if (turnLabel->sprite)
        turnLabel->sprite.sprite->SetAlpha(1.0f);
}

bool TurnUI::PlayerActing() const
{
    if (world == nullptr || !world->IsPlayerFactionActive())
        return false;
    const Actor* unit = world->GetActiveActor();
    return unit != nullptr && unit->currentAction != nullptr && unit->actionPhase == 2 &&
           !unit->currentAction->GetDefinition().IsBaseAction;
}

void TurnUI::Update(const FrameParams& params)
{
    MenuItem::Update(params);
    const std::string segment = GetAnimationName();
    // A running intro or outro is left to finish, and a request made meanwhile waits for a later
    // step. The timer stands still during it, so the hold starts after the slide.
    if (segmentPlaying && segment != "idle")
        return;
    // Both additions apply: an acting unit moves the timer by 10 + 1 = 11 steps at once, so the
    // three-second hold passes in about 0.27 seconds.
    if (PlayerActing())
        bannerTimer += kActingSpeedUp * params.step;
    bannerTimer += params.step;
    if (requestedFaction.empty()) {
        // Without this test a finished "outro" would start again every step.
        if (segment != "outro")
            PlaySegment(false, "outro");
    } else if (segment != "idle") {
        // Reached only outside "idle", so a banner that is already up changes to the next
        // faction's name and icon without sliding in again.
        PlaySegment(false, "intro");
    }
}

float TurnUI::IconAlpha() const
{
    const auto found = icons.find(shownFaction);
    if (found == icons.end() || !found->second.fade)
        return 1.0f;
    // With a hold of 3 seconds, a timer of 2 clamps to 1, 3.25 gives 0.75, and 4 or more gives 0.
    return std::clamp(1.0f - (bannerTimer - kHoldSeconds), 0.0f, 1.0f);
}

void TurnUI::Draw(RenderContext& context)
{
    MenuItem::Draw(context);
    if (iconPanel == nullptr)
        return;
    const auto found = icons.find(shownFaction);
    const FactionIcon entry = found != icons.end() ? found->second : FactionIcon{};
    if (entry.fade) {
        const float alpha = IconAlpha();
        if (iconPanel->sprite)
            iconPanel->sprite.sprite->SetAlpha(alpha);
        if (turnLabel != nullptr && turnLabel->sprite) {
            turnLabel->hidden = alpha == 0.0f;
            turnLabel->sprite.sprite->SetAlpha(alpha);
        }
    }
    // Comes after the fade, so a faction whose texture is missing still has its name faded.
    if (!entry.texture.physical || context.quadBatch == nullptr || hidden)
        return;
    const Color4 tint = iconPanel->GetColor();
    if (tint.a <= 0.0f)
        return;
    const float scale = menuSettings_.Get().UITextureScale[0];
    const fpRect& area = iconPanel->screenRect;
    context.quadBatch->AddScaled(entry.texture, {scale, scale},
                                 {area.x + area.width * 0.5f, area.y + area.height * 0.5f}, tint.ToPremultipliedRGBA8(),
                                 {entry.texture.rect.width * 0.5f, entry.texture.rect.height * 0.5f});
}

void TurnUI::OnAction(const std::string& name)
{
    MenuItem::OnAction(name);
    if (name == "intro")
        PlaySegment(true, "idle");
}

} // namespace qrn
