// The action description panel beside the bar: the chosen action's name, its free, cooldown,
// description and reason texts, and for attacks the damage sources in one column beside their
// ranges in another with a total line; charge abilities show their charge levels instead. With
// "ActionsUIDescDynamic" a bottom-anchored panel fits itself to its content, fades in and out and
// gets a nine-part frame behind it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/UI/Frame.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Battle/AbilitySimulator.h"
#include "Game/Definitions/Base/DamageInfo.h"
#include "Game/Definitions/Base/DamageRange.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/ActionsUI.h"
#include "Game/Hud/HudMenuSettings.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/Rules/PerkKinds.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Seconds the dynamic panel takes to fade in or out.
constexpr float kDescFadeSeconds = 0.2f;
constexpr const char* kDefaultAttack = "Default";
constexpr const char* kMeleeAttack = "Melee";
// The width the names column wraps at when the panel has no names label.
constexpr float kFallbackNamesWidth = 100.0f;

bool IsTopAligned(int32_t value)
{
    const auto alignment = static_cast<Alignment>(value);
    return alignment == Alignment::N || alignment == Alignment::NE || alignment == Alignment::NW;
}

bool IsBottomAligned(int32_t value)
{
    const auto alignment = static_cast<Alignment>(value);
    return alignment == Alignment::SE || alignment == Alignment::S || alignment == Alignment::SW;
}

// "min" or "min-max", the upper end only when there is an extra.
std::string RangeText(int32_t minimum, int32_t extra)
{
    std::string text = std::to_string(minimum);
    if (extra != 0)
        text += "-" + std::to_string(minimum + extra);
    return text;
}

// The height of the label's laid-out text; 0 without a label or a layout.
float TextHeight(Label* label)
{
    return label != nullptr ? label->GetTextBounds().height : 0.0f;
}

void SetLiteral(Label* label, const std::string& text)
{
    if (label != nullptr)
        label->SetText(text);
}

// The two columns of the damage details: sources are folded into the accumulator one by one and
// those shown on a line of their own get their name and their share of the range.
class DamageColumns
{
public:
    DamageColumns(const DamageInfo& base, const Font* font, float namesWidth)
        : accumulator(base), baseMin(base.Amount), baseExtra(base.AmountExtra), foldMin(base.Amount),
          foldExtra(base.AmountExtra), font_(font), namesWidth_(namesWidth)
    {}

    // With extraCounts a change of the extra alone marks the source as changed; otherwise only the
    // source's own extra amount does.
    void Add(const DamageInfo& source, const std::string& nameKey, bool extraCounts)
    {
        const int32_t oldMin = accumulator.Amount;
        const int32_t oldExtra = accumulator.AmountExtra;
        DamageRange::AddModifier(source, accumulator, baseMin, baseExtra);
        const int32_t deltaMin = accumulator.Amount - oldMin;
        const int32_t deltaExtra = accumulator.AmountExtra - oldExtra;
        const bool changed = deltaMin != 0 || (extraCounts ? deltaExtra != 0 : source.AmountExtra != 0);
        if (!changed)
            return;
        if (!source.DisplaySeparately) {
            foldMin += deltaMin;
            foldExtra += deltaExtra;
            return;
        }
        const std::string name = Localize(nameKey);
        names += name + "\n";
        values += WrapFiller(name) + "+" + RangeText(deltaMin, deltaExtra) + "\n";
        shownMin += deltaMin;
        shownExtra += deltaExtra;
    }

    DamageInfo accumulator;
    int32_t baseMin;
    int32_t baseExtra;
    int32_t foldMin;
    int32_t foldExtra;
    int32_t shownMin = 0;
    int32_t shownExtra = 0;
    std::string names;
    std::string values;

private:
    // One line feed per extra line the name wraps onto, so that the value stands level with its
    // last line; none without a font or a width to wrap at.
    std::string WrapFiller(const std::string& name) const
    {
        if (font_ == nullptr || namesWidth_ <= 0.0f)
            return {};
        const float lines = std::ceil(static_cast<float>(font_->MeasureWidth(name)) / namesWidth_);
        return std::string(static_cast<size_t>(std::max(lines - 1.0f, 0.0f)), '\n');
    }

    const Font* font_;
    float namesWidth_;
};

// The unit's bonus damages for the attack with the text keys of their sources, index for index.
struct BonusList
{
    const std::vector<DamageInfo>* damages = nullptr;
    const std::vector<mapped_const_string_ref>* sources = nullptr;
};

BonusList BonusDamages(const Actor& unit, const std::string& attackName)
{
    if (attackName == kDefaultAttack)
        return {&unit.bonusDamageDefault, &unit.bonusDamageDefaultSources};
    if (attackName == kMeleeAttack)
        return {&unit.bonusDamageMelee, &unit.bonusDamageMeleeSources};
    return {};
}

} // namespace

void ActionsUI::UpdateDescription(bool show, float dt)
{
    objectivesHidden = show && HudMenuSettings().SelectActionHidesObjectives;
    if (descPanel == nullptr)
        return;
    Actor* unit = world != nullptr ? world->GetActiveActor() : nullptr;
    const Action* action = HasValidSelection() ? entries[selectedIndex].action.get() : nullptr;
    const bool shown = show && unit != nullptr && action != nullptr &&
                       std::string_view(unit->faction.c_str()) == world->playerFactionName &&
                       !action->GetDefinition().IsBaseAction;

    const bool dynamic = descFrame != nullptr;
    if (dynamic && sprite && descPanel->sprite) {
        descFade = shown ? std::min(descFade + dt, kDescFadeSeconds) : std::max(descFade - dt, 0.0f);
        Sprite& panelSprite = *descPanel->sprite.sprite;
        const float alpha = descFade * sprite.sprite->color.a / kDescFadeSeconds;
        if (panelSprite.color.a != alpha)
            panelSprite.SetAlpha(alpha);
        // The old content stays up while it fades out.
        if (!shown && descFade > 0.0f)
            return;
    }

    descShift = 0.0f;
    contentHeight = 0.0f;
    float span = 0.0f;
    descPanel->hidden = !shown;
    const ActionDefinition* definition = shown ? &action->GetDefinition() : nullptr;

    if (descHeader != nullptr) {
        descHeader->hidden = !shown;
        span = descHeader->layoutRect.y + descHeader->layoutRect.height;
        if (shown) {
            descHeader->SetTextKey(definition->LocalizedNameId.c_str());
            if (dynamic) {
                const float t = TextHeight(descHeader);
                const float h = descHeader->layoutRect.height;
                if (IsTopAligned(descHeader->alignment)) {
                    contentHeight += h;
                } else if (IsBottomAligned(descHeader->alignment)) {
                    descShift += h - t;
                    contentHeight += t;
                } else {
                    descShift += (h - t) * 0.5f;
                    contentHeight += h - descShift;
                }
            }
        }
    }

    float textHeight = 0.0f;
    if (descText != nullptr) {
        descText->hidden = !shown;
        if (descHeader != nullptr)
            span = descText->screenRect.y + descText->screenRect.height - descHeader->screenRect.y;
        else
            span = descText->layoutRect.y + descText->layoutRect.height;
        if (shown) {
            std::string text;
            if (definition->Free)
                text += Localize("term_free_action") + "\n";
            if (definition->Cooldown > 0) {
                const char* key = definition->Cooldown == 1 ? "ability_cooldown_1" : "ability_cooldown_n";
                text += FormatLocalized(key, std::to_string(definition->Cooldown)) + "\n";
            }
            if (!definition->LocalizedDescId.empty()) {
                const std::string description = Localize(definition->LocalizedDescId.c_str());
                if (!description.empty())
                    text += description + "\n";
            }
            if (!action->reason.empty() && unit->actionPoints > 0) {
                if (!text.empty() && !showChargeDamage && !showChargeHeal)
                    text += "\n";
                text += RedSpan(action->reason);
            }
            if (dynamic && descHeader != nullptr)
                contentHeight += descText->screenRect.y - (descHeader->screenRect.y + descHeader->screenRect.height);
            descText->SetText(text);
            textHeight = TextHeight(descText);
            if (dynamic)
                contentHeight += textHeight;
        }
    }
    if (!shown)
        return;

    const std::string attackName = definition->DisplayDamageDetails.c_str();
    const bool charge = showChargeDamage || showChargeHeal;
    if (attackName.empty() && !charge) {
        if (damagePanel != nullptr)
            damagePanel->hidden = true;
        if (totalPanel != nullptr)
            totalPanel->hidden = true;
    } else {
        if (charge)
            ShowChargeCounters(*unit);
        else
            ShowDamageDetails(*unit, attackName);
        if (textHeight != descTextHeight) {
            // The panels move by differences only: they start at their layout places with no text.
            const float moved = textHeight - descTextHeight;
            for (MenuItem* panel : {damagePanel, totalPanel}) {
                if (panel != nullptr) {
                    fpRect rect = panel->screenRect;
                    rect.y += moved;
                    panel->SetRect(rect);
                }
            }
            descTextHeight = textHeight;
        }
        if (damagePanel != nullptr)
            damagePanel->hidden = false;
        if (totalPanel != nullptr)
            totalPanel->hidden = false;
    }

    if (!dynamic)
        return;
    if (totalPanel != nullptr && !totalPanel->hidden && totalName != nullptr)
        contentHeight += totalName->layoutRect.height;
    if (damagePanel != nullptr && !damagePanel->hidden && damageNames != nullptr && damageValues != nullptr)
        contentHeight += std::max(TextHeight(damageNames), TextHeight(damageValues));
    if (contentHeight > 0.0f) {
        // The content ends where the authored text area ends, so a bottom-anchored panel grows
        // upward; the bar's scaling slack keeps it clear of the icons.
        const float y = descBase.y + span - descShift - contentHeight + scaleSlack;
        if (std::fabs(descPanel->layoutRect.y - y) >= kSurfaceRectEpsilon ||
            std::fabs(descPanel->layoutRect.x - descBase.x) >= kSurfaceRectEpsilon)
            descPanel->SetPositionUnanchored({descBase.x, y});
    }
}

void ActionsUI::ShowDamageDetails(const Actor& unit, const std::string& attackName)
{
    const Font* font = damageNames != nullptr ? damageNames->font : nullptr;
    const float namesWidth = damageNames != nullptr ? damageNames->screenRect.width : kFallbackNamesWidth;
    DamageColumns columns(unit.GetAttackDamage(attackName), font, namesWidth);

    const Action* current = unit.currentAction.get();
    if (current != nullptr) {
        const ActionDefinition& definition = current->GetDefinition();
        columns.Add(definition.Damage, definition.LocalizedNameId.c_str(), false);
    }

    if (unit.AppliesDamageBonuses()) {
        const mapped_const_string_ref attackKey = mapped_const_string_ref::InternString(attackName);
        if (const BonusList bonuses = BonusDamages(unit, attackName); bonuses.damages != nullptr) {
            const std::vector<mapped_const_string_ref>& sources = *bonuses.sources;
            for (size_t i = 0; i < bonuses.damages->size(); ++i)
                columns.Add((*bonuses.damages)[i], i < sources.size() ? sources[i].c_str() : std::string(), true);
        }
        // Manual perks are left out of the unit's bonus list: their changes are named here.
        if (world != nullptr && world->GetCrewMember(unit) != nullptr) {
            for (const std::shared_ptr<PerkData>& perk : unit.perks) {
                const PerkDefinition* definition = perk != nullptr ? PerkDefinition::Find(perk->name.c_str()) : nullptr;
                if (definition == nullptr || !definition->Manual)
                    continue;
                const auto found = definition->ActionChanges.Damage.find(attackKey);
                if (found != definition->ActionChanges.Damage.end())
                    columns.Add(found->second, definition->LocalizedNameId.c_str(), false);
            }
        }
    }

    std::string names = std::move(columns.names);
    std::string values = std::move(columns.values);
    if (attackName == kDefaultAttack && unit.ammo > 1) {
        const int32_t shot = unit.actionPhase == 2 ? unit.shotCount : unit.shotCount + 1;
        names += Localize("term_ammo");
        values += std::to_string(shot) + "/" + std::to_string(unit.ammo);
    }

    const DamageInfo& total = columns.accumulator;
    if (total.CritAmount > 0 && total.CritFactor < 1.0f && total.CanCrit) {
        const auto percent = std::clamp(static_cast<int32_t>((1.0f - total.CritFactor) * 100.0f), 0, 100);
        names = Localize("term_critical") + " (" + std::to_string(percent) + "%)\n" + names;
        values = "+" + std::to_string(total.CritAmount) + "\n" + values;
    }
    names = Localize(attackName == kDefaultAttack ? "term_damage" : "term_melee") + "\n" + names;
    values = "  " + RangeText(columns.foldMin, columns.foldExtra) + "\n" + values;

    SetLiteral(damageNames, names);
    SetLiteral(damageValues, values);
    if (totalName != nullptr)
        totalName->SetTextKey("term_damage_total");
    // The critical amount counts towards the upper end whether or not its line is shown.
    const int32_t totalMin = columns.shownMin + columns.foldMin;
    const int32_t totalExtra = columns.shownExtra + columns.foldExtra + total.CritAmount;
    SetLiteral(totalValue, "  " + RangeText(totalMin, totalExtra) + "\n");
}

void ActionsUI::ShowChargeCounters(const Actor& unit)
{
    if (world == nullptr)
        return;
    // A reader of its own: the charges live in the unit's perks, and nothing here may change them.
    const AbilitySimulator abilities(*world);
    const PerkDataChargebeam* beam = abilities.GetChargebeamPerk(unit);
    const int32_t charges = beam != nullptr ? beam->charges : 0;

    SetLiteral(damageNames, Localize("action_ghost_charge_ui_charges_title") + "\n" +
                                Localize(showChargeHeal ? "action_ghost_charge_ui_heal_title"
                                                        : "action_ghost_charge_ui_damage_title"));

    std::vector<int32_t> beamValues;
    abilities.GetChargeStepDamage(unit, beamValues);
    std::vector<int32_t> healValues;
    if (showChargeHeal)
        abilities.GetChargeStepHeal(unit, healValues);
    const std::vector<int32_t>& shownValues = showChargeHeal ? healValues : beamValues;
    // The step the charges reach; 0 without charges or without steps.
    const int32_t current = showChargeHeal ? abilities.GetChargehealAmount(unit) : abilities.GetChargebeamDamage(unit);
    const size_t count = std::min(beamValues.size(), shownValues.size());
    std::string entries;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            entries += Localize("action_ghost_charge_ui_separator");
        const char* key =
            shownValues[i] == current ? "action_ghost_charge_ui_current_value" : "action_ghost_charge_ui_value";
        entries += FormatLocalized(key, std::to_string(shownValues[i]));
    }
    SetLiteral(damageValues, FormatLocalized("action_ghost_charge_ui_num", std::to_string(charges)) + "\n" + entries);
    SetLiteral(totalName, std::string());
    SetLiteral(totalValue, std::string());
}

void ActionsUI::DrawDescriptionFrame(RenderContext& context)
{
    if (!InTactics() || hidden || descPanel == nullptr || descPanel->hidden || !descFrame || descHeader == nullptr ||
        descText == nullptr || contentHeight <= 0.0f || context.quadBatch == nullptr)
        return;
    descFrame->rect = {descHeader->screenRect.x, descHeader->screenRect.y + descShift, descText->screenRect.width,
                       contentHeight};
    const float alpha = descPanel->sprite ? descPanel->sprite.sprite->color.a : 1.0f;
    descFrame->color = Color4(1.0f, 1.0f, 1.0f, alpha).ToPremultipliedRGBA8();
    descFrame->Draw(*context.quadBatch);
}

} // namespace qrn
