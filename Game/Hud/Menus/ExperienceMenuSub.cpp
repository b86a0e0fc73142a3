/*
 * Keeps the crew rows of the experience screen and counts their points up one row at a time. The
 * constructor builds a state per party member from the campaign record, and the owning screen then
 * calls CountUpStep until it returns false. AddToCurrentRow stops at each threshold, where the
 * owner must raise the row's level and call RefreshRowLevel before the count can move on.
 * UpdateRows copies the states into the visible rows on each update, so changes belong in the
 * state, not in the row. Fading, effects and sounds run on their own timers beside the count.
 */
#include "Game/Hud/Menus/ExperienceMenuSub.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Bar.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Hud/HudSpriteSet.h"
#include "Game/Hud/Menus/ContinuePrompt.h"
#include "Game/Hud/UIEffectList.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Rows are laid out again only when they would move at least this far.
constexpr float kRelayoutEpsilon = 0.00001f;

Persistent* CampaignOf(World* world)
{
    return world != nullptr && world->gameSession != nullptr ? world->gameSession->persistent.get() : nullptr;
}

bool RectMoved(const fpRect& a, const fpRect& b)
{
    return std::fabs(a.x - b.x) >= kRelayoutEpsilon || std::fabs(a.y - b.y) >= kRelayoutEpsilon ||
           std::fabs(a.width - b.width) >= kRelayoutEpsilon || std::fabs(a.height - b.height) >= kRelayoutEpsilon;
}

} // namespace

ExperienceMenuSub::ExperienceMenuSub(const std::string& experienceName_, MenuComponents* components_, World* world_,
                                     int32_t share)
    : Menu(components_, kLayout, kRoot), world(world_), experienceName(experienceName_)
{
    // A share of 300 starts at 100 points per second. Because CountUpStep keeps raising the speed,
    // such a row takes roughly 0.57 seconds rather than the full 3 when no threshold interrupts
    // it.
    baseSpeed = static_cast<float>(share) / kCountSeconds;
    speed = baseSpeed;
    if (components_ != nullptr && components_->assets != nullptr)
        particles = std::make_shared<ParticleManager>(components_->assets, kEffectFile);
    // The area and the alignment must be known before BuildRows: AddRow uses the area as the rows'
    // parent, and UpdateRows, called at its end, reads both.
    area = FindChild(kArea);
    if (area != nullptr)
        area->hidden = true;
    topAligned = MenuDefinition::FindDefault().TopCenterAdjustExpCrewList;
    BuildRows(share);
    bar = dynamic_cast<IndicatorBar*>(FindChild("indicatorbar_bot"));
    // The prompt closes this list, not the screen; ExperienceMenu sees the closed flag in its
    // Update and closes itself in turn.
    SetHiddenContinuePrompts(bar, [this] { RequestClose(); });
}

ExperienceMenuSub::~ExperienceMenuSub() = default;

int32_t ExperienceMenuSub::Threshold(int32_t index) const
{
    const ExperienceDefinition* thresholds = ExperienceDefinition::Find(experienceName);
    if (thresholds == nullptr || index < 0 || static_cast<size_t>(index) >= thresholds->Amounts.size())
        return 0;
    return thresholds->Amounts[static_cast<size_t>(index)];
}

bool ExperienceMenuSub::CanLevel(const ExperienceRowState& state) const
{
    // Past the last threshold there is nothing to count toward: the threshold there reads 0, and
    // the row would level again and again.
    const ExperienceDefinition* thresholds = ExperienceDefinition::Find(experienceName);
    // With five amounts the last index is 4, so a row at level 3 may still level and a row at
    // level 4 may not.
    return state.canLevel && thresholds != nullptr && state.level + 1 >= 0 &&
           static_cast<size_t>(state.level + 1) < thresholds->Amounts.size();
}

const ExperienceState* ExperienceMenuSub::RecordOf(const std::string& name) const
{
    const Persistent* campaign = CampaignOf(world);
    if (campaign == nullptr)
        return nullptr;
    // The pointer leads into the campaign's own record. Callers look it up afresh each time
    // instead of keeping it, so they see points stored in the meantime.
    const auto found = campaign->Crew.find(name);
    return found != campaign->Crew.end() ? &found->second : nullptr;
}

void ExperienceMenuSub::BuildRows(int32_t share)
{
    const Persistent* campaign = CampaignOf(world);
    if (campaign != nullptr) {
        const CrewInventory& crew = campaign->Inventory;
        // Party order becomes row order and so the order of counting. Members without a table
        // entry or a record get no row, though the share was divided by the whole party.
        for (const uint32_t id : crew.Party) {
            if (!crew.CrewTable.ContainsId(id))
                continue;
            const std::string& name = crew.CrewTable.GetName(id);
            const ExperienceState* record = RecordOf(name);
            if (record == nullptr)
                continue;
            bool alive = false;
            int32_t memberShare = share;
            // A member counts as alive when an actor with the same definition name is among the
            // world's crew. Without one the row is dead and keeps the plain share. The world needs
            // no null check here, as a campaign was reached through it.
            for (const int32_t actorId : world->crewIds) {
                const Actor* actor = world->registry.GetActor(Entity::ID(static_cast<uint32_t>(actorId)));
                if (actor == nullptr)
                    continue;
                const ActorDefinition& definition = actor->GetActorDefinition();
                if (definition.Name.str() != name)
                    continue;
                alive = true;
                // Rounded to the nearest point: a multiplier of 1.5 on a share of 33 gives 49.5,
                // plus 0.5 is 50.
                memberShare = static_cast<int32_t>(definition.ExpMultiplier * static_cast<float>(share) + 0.5f);
                break;
            }
            AddRow(name, *record, alive, memberShare);
        }
    }
    // A zero step places the rows and fills in their values before the first update, at alpha 0
    // and without advancing the fade.
    UpdateRows(0.0f);
}

void ExperienceMenuSub::AddRow(const std::string& name, const ExperienceState& record, bool alive, int32_t share)
{
    Texture portrait;
    if (record.Persona != nullptr && !record.Persona->Icon.empty() && components != nullptr &&
        components->assets != nullptr)
        portrait = GetTextureHandler(*components->assets).GetTexture(record.Persona->Icon.c_str());
    MenuItem* parent = area != nullptr ? area : this;
    const int32_t points = ExperienceState::GetExperience(record, experienceName);
    ExperienceRowState state;
    // RecordOf later searches with this name, and the ability menu opener receives it, so it has
    // to match a key in Crew. Otherwise RefreshRowLevel finds no record and the row cannot level.
    state.name = record.Persona != nullptr ? std::string(record.Persona->Name.str()) : name;
    state.alive = alive;
    state.level = ExperienceState::GetLevelFor(record, experienceName, points);
    state.shown = static_cast<float>(points);
    state.toAdd = static_cast<float>(share);
    state.row = std::make_shared<ExperienceRow>(fpVector2(0.0f, 0.0f), components, parent, FindSpriteSet(sprite.sprite),
                                                std::move(portrait), alive);
    parent->AddChild(state.row);
    rows.push_back(std::move(state));
    // Needs the state to be in rows already, since it works by index. It decides whether the row
    // starts as a counting row or at its maximum.
    RefreshRowLevel(rows.size() - 1);
}

void ExperienceMenuSub::RefreshRowLevel(size_t index)
{
    if (index >= rows.size())
        return;
    ExperienceRowState& state = rows[index];
    // Cleared first, so that a missing record leaves the row unable to level rather than with an
    // outdated answer.
    state.canLevel = false;
    const ExperienceState* record = RecordOf(state.name);
    if (record == nullptr)
        return;
    state.canLevel = ExperienceState::GetExperience(*record, experienceName) <
                     ExperienceState::GetMaxExperience(*record, experienceName);
    // The stored points may be below the maximum while the definition has no further threshold for
    // this level; either limit turns the row into a maximum row.
    if (!CanLevel(state)) {
        state.canLevel = false;
        state.row->SetMaxLevel(ExperienceState::GetLevel(*record, experienceName));
    }
}

bool ExperienceMenuSub::CountUpStep(float dt)
{
    if (current < 0 || static_cast<size_t>(current) >= rows.size())
        return false;
    // The pause still reports true, because false would send the screen on to the prompts.
    if (pauseTimer > 0.0f) {
        pauseTimer -= dt;
        return true;
    }
    // A zero share gives zero speed and finishes the row at once. AddToCurrentRow would refuse the
    // zero amount and return false, and the count would never end.
    const bool done = speed <= 0.0f || AddToCurrentRow(dt * speed);
    speed += baseSpeed * kSpeedUpPerSecond * dt;
    if (done) {
        // The glint belongs to the row just finished, so it starts before current moves on. Speed
        // and sound timer are reset for the next row, whose first step then sounds at once.
        StartEffect(rows[static_cast<size_t>(current)], kGlintEffect);
        ++current;
        speed = baseSpeed;
        pauseTimer = kRowPauseSeconds;
        soundTimer = 0.0f;
        return true;
    }
    soundTimer -= dt;
    if (soundTimer <= 0.0f) {
        // Adding the interval instead of setting it keeps the overshoot: a timer at -0.02 becomes
        // 0.08.
        soundTimer += kCountSoundSeconds;
        if (world != nullptr)
            world->PlaySound(mapped_const_string_ref::Intern(kCountSound), 1.0f, 1.0f);
    }
    return true;
}

bool ExperienceMenuSub::AddToCurrentRow(float amount)
{
    if (amount <= 0.0f || current < 0 || static_cast<size_t>(current) >= rows.size())
        return false;
    ExperienceRowState& state = rows[static_cast<size_t>(current)];
    if (!CanLevel(state))
        return true;
    // The step is the smallest of the amount, what is left and the room to the threshold. At 95 of
    // 100 with 30 left, an amount of 8 adds 5 and leaves 25 for after the level-up. The lower
    // bound of 0 covers a count already past the threshold.
    const float room = static_cast<float>(Threshold(state.level + 1)) - state.shown;
    const float step = std::max(0.0f, std::min({amount, state.toAdd, room}));
    state.toAdd -= step;
    // A dead member's row never moves: its share is used up without being shown, and the return
    // value ends the row after one step.
    if (state.alive) {
        state.shown += step;
        // Once the share is used up, the display takes the record's stored points, replacing the
        // sum of many small float steps.
        if (state.toAdd <= 0.0f)
            if (const ExperienceState* record = RecordOf(state.name))
                state.shown = static_cast<float>(ExperienceState::GetExperience(*record, experienceName));
    }
    return !CanLevel(state) || !state.alive || state.toAdd <= 0.0f;
}

void ExperienceMenuSub::FinishCurrentRow()
{
    // This adds points but does not advance current; the next CountUpStep notices the finished
    // row, plays the glint and starts the pause. If a threshold stops it first, the level-up comes
    // before the rest.
    if (current >= 0 && static_cast<size_t>(current) < rows.size())
        AddToCurrentRow(rows[static_cast<size_t>(current)].toAdd);
}

void ExperienceMenuSub::EndFadeIn()
{
    fadeTime = kFadeInSeconds;
    for (ExperienceRowState& state : rows)
        state.row->SetAlpha(1.0f);
}

void ExperienceMenuSub::ShowPrompts()
{
    if (promptsShown)
        return;
    promptsShown = true;
    ShowContinuePrompt(bar);
}

void ExperienceMenuSub::StartEffect(ExperienceRowState& state, const char* effectName)
{
    std::shared_ptr<ParticleEffect> effect = particles != nullptr ? particles->CreateEffect(effectName) : nullptr;
    if (effect == nullptr)
        return;
    // Reached when the new effect exists; otherwise the row keeps its previous one.
    state.effect = std::move(effect);
    PlaceEffect(state);
    state.effect->Update(0.0f);
}

void ExperienceMenuSub::PlaceEffect(ExperienceRowState& state) const
{
    const Bar* fill = state.row->bar;
    if (state.effect == nullptr || fill == nullptr)
        return;
    const fpRect& rect = fill->screenRect;
    const float centreY = rect.y + rect.height * 0.5f;
    // Below the threshold the bar's value serves as a fraction of its width: 0.5 puts the effect
    // in the middle, 1 at the right end.
    if (state.shown == static_cast<float>(Threshold(state.level + 1)))
        state.effect->SetPosition(fpVector2(rect.x + rect.width * 0.5f, centreY));
    else
        state.effect->SetPosition(fpVector2(rect.x + fill->GetValue() * rect.width, centreY));
}

void ExperienceMenuSub::UpdateRows(float dt)
{
    const fpRect areaRect = area != nullptr ? area->layoutRect : layoutRect;
    const float n = static_cast<float>(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        ExperienceRow& row = *rows[i].row;
        const fpRect own = row.layoutRect;
        const float x = (areaRect.width - own.width) * 0.5f;
        const float index = static_cast<float>(i);
        // Top-aligned rows stack from 0. Otherwise the block is centred: three rows of height 40
        // in an area of 200 land at 40, 80 and 120.
        const float y = topAligned ? index * own.height
                                   : (index - (n - 1.0f) * 0.5f) * own.height + (areaRect.height - own.height) * 0.5f;
        const fpRect placed(x, y, own.width, own.height);
        if (RectMoved(placed, own))
            row.SetRectUnanchored(placed);
    }
    if (fadeTime <= kFadeInSeconds) {
        if (area != nullptr && !area->hidden)
            fadeTime += dt;
        // The fade eases out: halfway through, t is -0.5 and the alpha is already 0.75.
        const float t = std::clamp(fadeTime / kFadeInSeconds, 0.0f, 1.0f) - 1.0f;
        for (ExperienceRowState& state : rows)
            state.row->SetAlpha(1.0f - t * t);
    }
    for (ExperienceRowState& state : rows) {
        if (CanLevel(state))
            state.row->SetValues(state.shown, Threshold(state.level), Threshold(state.level + 1), state.level);
        else
            state.row->SetMaxLevel(state.level);
        // The values are set first, as PlaceEffect reads the bar's fill to find its place.
        if (state.effect != nullptr) {
            PlaceEffect(state);
            state.effect->Update(dt);
        }
    }
}

void ExperienceMenuSub::Update(const FrameParams& params)
{
    Menu::Update(params);
    UpdateRows(params.step);
}

void ExperienceMenuSub::Draw(RenderContext& context)
{
    if (context.viewIndex != viewIndex)
        return;
    Menu::Draw(context);
    // The effects are gathered and drawn after the menu, so that they lie over all the rows and
    // not just their own.
    UIEffectList drawn;
    for (const ExperienceRowState& state : rows)
        if (state.effect != nullptr)
            drawn.effects.push_back(state.effect);
    drawn.Draw(context);
}

} // namespace qrn
