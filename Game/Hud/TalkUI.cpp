/*
 * Shows the conversation step that is active in the world's sequence queue, one line at a time.
 * Update polls the step, waits until camera and unit have settled, and compares the step's indices
 * with the ones last shown; a new line is styled at once, but its text waits in pendingText for a
 * later Update. HandleInput turns accept, tap and skip into Advance or the skip callback. Advance
 * then completes the reveal, turns the page or asks the owner to continue, depending on the
 * label's reveal state. Reset returns all of this to "no line shown".
 */
#include "Game/Hud/TalkUI.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/TextureBatch.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LanguageDefinition.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/UI/ComplexLabel.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Definitions/Base/ConversationDefinition.h"
#include "Game/Definitions/Base/FactionDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudMenuSettings.h"
#include "Game/Hud/TalkUISub.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {
namespace {

constexpr const char* kEllipsisStartKey = "ui_conversation_ellipsis_start";
constexpr const char* kEllipsisEndKey = "ui_conversation_ellipsis_end";
const Color4 kDefaultTextColour(0.21f, 0.14f, 0.10f, 1.0f);
const Color4 kDefaultNameColour(1.0f, 1.0f, 1.0f, 1.0f);

// Without a localization handler the result is empty. ShowLine then leaves pendingText empty,
// which Update reads as nothing to hand over.
std::string Localize(const mapped_const_string_ref& key)
{
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    return localization != nullptr ? localization->GetString(key.c_str()) : std::string();
}

void SetSpriteColour(MenuItem* item, const Color4& colour)
{
    if (item != nullptr && item->sprite)
        item->sprite.sprite->SetColor(colour.r, colour.g, colour.b, colour.a);
}

// The top-left corner of a picture of that size centred on the point, on the pixel grid.
fpVector2 SnappedCorner(const fpVector2& centre, float width, float height)
{
    // A picture 41 wide centred on 101 would start at 80.5; snapping moves that to a whole unit,
    // so the picture does not straddle two pixels.
    return {SnapToWholeUnit(centre.x - width * 0.5f), SnapToWholeUnit(centre.y - height * 0.5f)};
}

} // namespace

TalkUI::TalkUI(GameUIComponents* components_)
    : Menu(components_, "UI/ui_talk", "talkui_talkarea"), world(components_ != nullptr ? components_->world : nullptr)
{
    dialogBackground = FindChild("panel_dialog_bg");
    dialogLabel = dynamic_cast<ComplexLabel*>(FindChild("complexlabel_dialog"));
    nametag = dynamic_cast<Label*>(FindChild("label_nametag"));
    readMore = FindChild("panel_readmore");
    speakerArrow = FindChild("panel_speaker_arrow");
    skipPrompt = FindChild("indicator_skip");
    if (readMore != nullptr && readMore->sprite)
        readMore->sprite.sprite->Restart();
    if (skipPrompt != nullptr) {
        const float offset = HudMenuSettings().TalkUISkipVerticalOffset;
        // Both rectangles move together so that they stay in step, and the subtree is laid out
        // again to carry the offset to the screen.
        skipPrompt->designRect.y += offset;
        skipPrompt->layoutRect.y += offset;
        LayoutSubtree();
    }
    UpdateEllipsis();
    if (LocalizationHandler* localization = LocalizationHandler::GetInstance())
        connections.push_back(localization->LanguageChanged.Connect([this] { UpdateEllipsis(); }));
    if (dialogLabel != nullptr) {
        // The end of a page and the end of the text share one handler, which tells them apart by
        // the label's reveal state.
        connections.push_back(dialogLabel->PageFinished.Connect([this] { OnRevealStopped(); }));
        connections.push_back(dialogLabel->TextFinished.Connect([this] { OnRevealStopped(); }));
    }
    sub = TalkUISub::Create(components_);
    // Comes last because it hides, clears and rewinds the children looked up above.
    Reset();
}

TalkUI::~TalkUI() = default;

void TalkUI::SetSpriteAlpha(MenuItem* item, float alpha)
{
    if (item != nullptr && item->sprite)
        item->sprite.sprite->SetAlpha(alpha);
}

// An index of -1 stands for "no line": HandleInput then claims nothing, and the next ready Update
// sees the step's line as new. Clearing shown makes the intro play again. The fade is not touched,
// so a panel still on screen does not vanish at once.
void TalkUI::Reset()
{
    shownEntry = -1;
    shownLine = -1;
    tapBlockTimer = kTapBlockSeconds;
    speaker.clear();
    pendingText.clear();
    skipTimer = 0.0f;
    SetSpriteAlpha(skipPrompt, 0.0f);
    shown = false;
    arrowShown = false;
    GotoAnimation("intro");
    if (speakerArrow != nullptr) {
        speakerArrow->GotoAnimation("intro");
        speakerArrow->hidden = true;
    }
    if (dialogLabel != nullptr)
        dialogLabel->Clear();
    revealing = false;
    if (readMore != nullptr)
        readMore->hidden = true;
}

void TalkUI::OnAction(const std::string& name)
{
    MenuItem::OnAction(name);
    // The outro has no follow-up; only the intro leads on, and only if the layout has an "idle"
    // animation.
    if (name == "intro" && HasAnimation("idle"))
        PlaySegment(true, "idle");
}

void TalkUI::UpdateEllipsis()
{
    // Cleared before the early returns, so that changing to a language without ellipses leaves
    // none of the previous language's behind. Text already handed to the label is not set again.
    ellipsisStart.clear();
    ellipsisEnd.clear();
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    if (localization == nullptr)
        return;
    const LanguageDefinition* language = LanguageDefinition::Find(localization->GetLanguage());
    if (language == nullptr || !language->UseConversationEllipsis)
        return;
    ellipsisStart = localization->GetString(kEllipsisStartKey);
    ellipsisEnd = localization->GetString(kEllipsisEndKey);
}

void TalkUI::OnRevealStopped()
{
    revealing = false;
    if (readMore == nullptr)
        return;
    const bool allShown = dialogLabel != nullptr && dialogLabel->revealState == RevealState::Finished;
    // The marker stays hidden only when the very last text is fully shown. A finished page with
    // more to come, or a finished line with another after it, shows it.
    readMore->hidden = allShown && isLastLine;
}

// The result points into the step's own dialog, so it must not be kept beyond the step. It is null
// for indices out of range and for an empty dialog slot.
const DialogEntry* TalkUI::LineOf(const SequenceConversation& step)
{
    // Negative indices are out of range as much as those past the end.
    if (step.entryIndex < 0 || static_cast<size_t>(step.entryIndex) >= step.lines.size())
        return nullptr;
    const DialogDefinition* dialog = step.lines[static_cast<size_t>(step.entryIndex)].get();
    if (dialog == nullptr || step.lineIndex < 0 || static_cast<size_t>(step.lineIndex) >= dialog->Entries.size())
        return nullptr;
    return &dialog->Entries[static_cast<size_t>(step.lineIndex)];
}

// The world must exist; Update only gets a step to pass in when it does. Ready means that the
// camera is within kReadyDistanceUnits of its target and that the active unit has no path left and
// stands still. With no active unit the camera alone decides.
bool TalkUI::IsReady(const SequenceConversation& step) const
{
    if ((step.camera.to - world->camera.position).Length() > kReadyDistanceUnits)
        return false;
    const Actor* active = world->GetActiveActor();
    return active == nullptr || (active->locomotion.path.points.empty() && !active->locomotion.IsMoving());
}

void TalkUI::Update(const FrameParams& params)
{
    const float dt = params.step;
    Menu::Update(params);
    if (tapBlockTimer > 0.0f)
        tapBlockTimer -= dt;
    SequenceConversation* step = world != nullptr ? FindActiveConversation(world->sequenceQueue) : nullptr;
    // A hold lasts for one Update: it is cleared here and has to be set again to go on. On this
    // path only the fade changes. The line indices stay, and HandleInput goes on claiming input
    // until Reset is called.
    if (step == nullptr || step->lines.empty() || step->actionHold) {
        if (step != nullptr)
            step->actionHold = false;
        fade = std::max(0.0f, fade - dt);
    } else {
        if (sub != nullptr)
            sub->Update(params);
        const bool ready = IsReady(*step);
        // The animations start on a change of readiness, not on each frame. Losing readiness, for
        // instance when the camera target moves away, plays the outro.
        if (ready != shown) {
            shown = ready;
            PlaySegment(false, ready ? "intro" : "outro");
        }
        if (speakerArrow != nullptr) {
            const bool pointAt = ready && step->speaker.value != 0 && step->shown;
            if (pointAt != arrowShown) {
                arrowShown = pointAt;
                // Unhidden for the outro as well, which could not be seen otherwise; Reset hides
                // the arrow again.
                speakerArrow->hidden = false;
                speakerArrow->PlaySegment(false, pointAt ? "intro" : "outro");
            }
        }
        // This block stands before the one that detects a new line, so text stored by ShowLine
        // reaches the label in the next Update at the earliest.
        if (ready && !pendingText.empty()) {
            if (dialogLabel != nullptr) {
                dialogLabel->SetText(pendingText, std::string(), ellipsisEnd);
                revealing = true;
            }
            pendingText.clear();
            // The player pressed on before the panel was ready. The press is used up here and
            // shows the first page in full at once.
            if (step->earlyAdvance) {
                step->earlyAdvance = false;
                FinishReveal();
            }
        }
        if (ready && (step->entryIndex != shownEntry || step->lineIndex != shownLine)) {
            shownEntry = step->entryIndex;
            shownLine = step->lineIndex;
            if (const DialogEntry* line = LineOf(*step)) {
                const auto& dialog = *step->lines[static_cast<size_t>(step->entryIndex)];
                // Must be set before ShowLine, which looks the persona up by this name.
                speaker = line->Speaker.str();
                // With two dialogs, the second holding three entries, only entryIndex 1 with
                // lineIndex 2 is the last line.
                isLastLine = static_cast<size_t>(step->entryIndex) + 1 == step->lines.size() &&
                             static_cast<size_t>(step->lineIndex) + 1 == dialog.Entries.size();
                ShowLine(Localize(line->Text));
                ApplyLineStyle(*step, *line);
            } else {
                Reset();
            }
        }
        skipTimer = std::max(0.0f, skipTimer - dt);
        // The prompt swells and fades once over the skip window. With the timer full or at zero,
        // pulse is 1 and the alpha 0; at half the window the alpha is 1; at a quarter, pulse is
        // 0.5 and the alpha 1 - 0.125 = 0.875. The cube keeps it bright for most of the time.
        const float pulse = std::abs(skipTimer - kSkipWindowSeconds * 0.5f) / (kSkipWindowSeconds * 0.5f);
        SetSpriteAlpha(skipPrompt, 1.0f - pulse * pulse * pulse);
        fade = std::min(kFadeSeconds, fade + dt);
    }
    if (sprite)
        sprite.sprite->SetAlpha(fade / kFadeSeconds);
}

// Once a line has been shown this returns true whatever the input holds. Before that it returns
// false, but while tapBlockTimer runs it strips presses and taps, so that they do not pass on to
// whoever handles the input next.
bool TalkUI::HandleInput(UserInput& input)
{
    InputLayerGuard guard;
    guard.Begin(input, *this);
    if (shownEntry < 0 || shownLine < 0) {
        if (tapBlockTimer > 0.0f) {
            input.pointerPressed = false;
            input.pointerReleased = false;
            input.tapped = false;
            input.doubleTapped = false;
        }
        return false;
    }
    if (sub != nullptr)
        sub->HandleInput(input);
    // Skipping takes two presses: the first opens the window and brings up the prompt, and a
    // second before skipTimer reaches zero calls the callback. With no callback installed the
    // presses are not consumed.
    if (skipCallback &&
        (input.ConsumePressed("skip") || input.ConsumePressed("cancel") || input.ConsumePressed("cancel_or_pause"))) {
        if (skipTimer <= 0.0f)
            skipTimer = kSkipWindowSeconds;
        else
            skipCallback();
    }
    const bool fromSub = sub != nullptr && sub->continuePressed;
    // Where a sub exists, its own continue flag replaces "menu_accept". A tap works in either
    // case, provided the setting allows it and the pointer is over this panel's view.
    bool wanted = sub != nullptr ? fromSub : input.IsPressed("menu_accept");
    if (!wanted && input.tapped && HudMenuSettings().TapOnTalkUIToContinue && input.pointerViewIndex == viewIndex)
        wanted = true;
    if (wanted) {
        // The sub's button sounds by itself.
        if (!fromSub && components != nullptr && components->sound != nullptr && !components->acceptSoundName.empty())
            components->sound->Play(components->acceptSoundName, 0, fpVector3(0.0f, 0.0f, 0.0f), 1.0f, 1.0f);
        Advance();
    }
    Menu::HandleInput(input);
    return true;
}

// Returns true only if the owner was asked to continue. Completing a reveal or turning a page uses
// up the press and returns false. So does a press before the panel is shown, which is noted in the
// step for Update to act on.
bool TalkUI::Advance()
{
    if (!shown) {
        if (SequenceConversation* step = world != nullptr ? FindActiveConversation(world->sequenceQueue) : nullptr)
            step->earlyAdvance = true;
        return false;
    }
    // Without a label there is nothing to reveal, so the press goes straight to the callback. It
    // also means that the PageFinished case can use the label untested.
    const RevealState state = dialogLabel != nullptr ? dialogLabel->revealState : RevealState::Finished;
    switch (state) {
    case RevealState::Revealing:
        FinishReveal();
        return false;
    case RevealState::PageFinished: {
        // Copied out first, because SetText replaces the label's content. Only a continued page
        // gets the leading ellipsis; Update passes an empty string there for the first page.
        const std::string rest = dialogLabel->overflowText;
        dialogLabel->SetText(rest, ellipsisStart, ellipsisEnd);
        revealing = true;
        if (readMore != nullptr)
            readMore->hidden = true;
        return false;
    }
    case RevealState::Finished:
        break;
    }
    if (!continueCallback)
        return false;
    continueCallback(0);
    return true;
}

void TalkUI::FinishReveal()
{
    if (dialogLabel == nullptr)
        return;
    // A text handed over this frame has no layout yet, and the page's overflow decides which
    // event the finished reveal raises.
    dialogLabel->UpdateTextLayout();
    dialogLabel->FinishReveal();
}

// A speaker without a persona gets no name tag and no reveal sound. The label is cleared at once,
// so the previous line does not stand under the new name while the text waits in pendingText.
void TalkUI::ShowLine(const std::string& text)
{
    const PersonaDefinition* persona = TableOf<PersonaDefinition>().Find(speaker);
    if (nametag != nullptr) {
        nametag->hidden = persona == nullptr;
        if (persona != nullptr)
            nametag->SetTextKey(persona->LocalizedNameId.str());
    }
    if (dialogLabel != nullptr) {
        dialogLabel->revealSound = persona != nullptr ? persona->TalkSound.str() : std::string();
        dialogLabel->soundRate = persona != nullptr ? persona->TalkSpeed : 0.0f;
        dialogLabel->Clear();
    }
    pendingText = text;
    if (readMore != nullptr)
        readMore->hidden = true;
}

Texture TalkUI::FindPicture(const std::string& name)
{
    if (name.empty())
        return Texture{};
    // A name whose lookup fails leaves an entry without a physical texture, so it is looked up
    // again on the next call; successes come from the cache.
    Texture& cached = textureCache[name];
    if (!cached.physical) {
        TextureHandler* textures =
            components != nullptr && components->assets != nullptr ? &GetTextureHandler(*components->assets) : nullptr;
        cached = FindCachedTexture(textures, name);
    }
    return cached;
}

// A remote line overrides the faction's style, and a faction overrides the defaults. Remote lines
// have no pointer, so no arrow picture is drawn for them. A faction's names are taken as they are:
// an empty one gives no picture, not the default one.
void TalkUI::ApplyLineStyle(const SequenceConversation& step, const DialogEntry& line)
{
    std::string backgroundName = kDefaultBackground;
    std::string pointerName = kDefaultPointer;
    Color4 text = kDefaultTextColour;
    Color4 name = kDefaultNameColour;
    Color4 more = kDefaultTextColour;
    if (line.Remote) {
        backgroundName = kRemoteBackground;
        pointerName.clear();
    } else if (const FactionDefinition* faction =
                   step.speakerFaction.empty() ? nullptr : TableOf<FactionDefinition>().Find(step.speakerFaction)) {
        backgroundName = faction->ConversationBackground.str();
        pointerName = faction->ConversationPointer.str();
        text = faction->ConversationTextColor;
        name = faction->ConversationNameColor;
        more = faction->ConversationReadMoreColor;
    }
    background = FindPicture(backgroundName);
    pointer = FindPicture(pointerName);
    SetSpriteColour(dialogLabel, text);
    SetSpriteColour(nametag, name);
    SetSpriteColour(readMore, more);
}

void TalkUI::Draw(RenderContext& context)
{
    if (fade <= 0.0f)
        return;
    // Drawn before the view test, so the sub gets the context of other views too.
    if (sub != nullptr)
        sub->Draw(context);
    if (context.viewIndex != viewIndex)
        return;
    // DrawPictures works from the background's screenRect, so the layout has to be applied first.
    // The pictures are queued before the items, which puts the text after its background.
    LayoutToView();
    DrawPictures(context);
    LayoutToView();
    MenuItem::Draw(context);
}

void TalkUI::DrawPictures(RenderContext& context)
{
    if (context.quadBatch == nullptr)
        return;
    if (dialogBackground != nullptr && background.physical) {
        // The picture keeps its own size times the scale and is centred on the panel, not
        // stretched to it. For a panel at x 100 and 400 wide, a picture 500 wide at scale 0.5
        // covers 250 and starts at 175.
        const float scale = HudMenuSettings().UITextureScale[0];
        const fpRect& r = dialogBackground->screenRect;
        const fpVector2 corner = SnappedCorner({r.x + r.width * 0.5f, r.y + r.height * 0.5f},
                                               background.rect.width * scale, background.rect.height * scale);
        context.quadBatch->AddScaled(background, {scale, scale}, corner,
                                     dialogBackground->GetColor().ToPremultipliedRGBA8(), {0.0f, 0.0f});
    }
    if (speakerArrow != nullptr && !speakerArrow->hidden && pointer.physical && speakerArrow->sprite &&
        pointer.rect.width > 0.0f && pointer.rect.height > 0.0f) {
        // The arrow picture, unlike the background, is stretched to the bounding box of the
        // arrow's shape: a box 30 wide and a picture 60 wide give a scale of 0.5. The shape is
        // refreshed first so that the box fits the arrow's present state. The size tests above
        // keep the divisions from dividing by zero.
        speakerArrow->RefreshBoundsShape();
        if (speakerArrow->boundsShape != nullptr && !speakerArrow->boundsShape->points.empty()) {
            const fpRect r = BoundingBox(speakerArrow->boundsShape->points);
            const fpVector2 corner = SnappedCorner({r.x + r.width * 0.5f, r.y + r.height * 0.5f}, r.width, r.height);
            context.quadBatch->AddScaled(pointer, {r.width / pointer.rect.width, r.height / pointer.rect.height},
                                         corner, speakerArrow->GetColor().ToPremultipliedRGBA8(), {0.0f, 0.0f});
        }
    }
}

// Empty while the panel is faded out or no line is shown. A hidden name tag leaves the name blank
// but keeps the separator, so the format stays the same.
std::string TalkUI::DumpLine() const
{
    if (fade <= 0.0f || shownEntry < 0 || shownLine < 0)
        return std::string();
    const std::string name = nametag != nullptr && !nametag->hidden ? nametag->BuildText() : std::string();
    const std::string text = dialogLabel != nullptr ? dialogLabel->BuildText() : std::string();
    return "talk " + name + " | " + text;
}

// Needs a reveal sound, so a line whose speaker has no persona does not count as talked.
bool TalkUI::Talked() const
{
    return dialogLabel != nullptr && !dialogLabel->revealSound.empty() && dialogLabel->lastSoundStep >= 0;
}

} // namespace qrn
