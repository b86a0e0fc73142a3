/*
 * Fills and draws the panel that describes one perk and the crew member's standing. Show is the
 * way in: it looks up the perk and the persona, writes the labels and keeps the two textures,
 * which Draw then paints over the panel's items. BuildOverview and UpgradesStandingOf work out
 * their results from definitions and the record without touching the panel. Labels and panels
 * missing from the layout are null and passed over, whereas a missing layout throws.
 */
#include "Game/Hud/Menus/AbilityMenuTop.h"

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Hud/Menus/AbilityButton.h"
#include "Game/Hud/Menus/InfoPanelCrew.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/LocalizedText.h"

namespace qrn {

namespace {

constexpr const char* kUpgrades = "upgrades";

SpriteRef AbilityMenuTopSprite(MenuComponents* components)
{
    std::shared_ptr<SpriteManager> set;
    if (components != nullptr && components->assets != nullptr)
        set = components->assets->Get<SpriteManager>(mapped_const_string_ref::Intern(AbilityMenuTop::kLayout));
    SpritePtr tree = set ? set->CreateSprite(AbilityMenuTop::kRoot) : SpritePtr();
    if (!tree)
        ThrowAssertReleaseError(std::string("Ability menu: the sprite set ") + AbilityMenuTop::kLayout +
                                " has no sprite '" + AbilityMenuTop::kRoot + "'");
    return SpriteRef(std::move(tree));
}

Texture TextureNamed(MenuComponents* components, const char* name)
{
    // Callers pass null when a definition was not found; the empty texture returned for it is
    // skipped when drawing.
    if (name == nullptr || *name == '\0' || components == nullptr || components->assets == nullptr)
        return Texture();
    return GetTextureHandler(*components->assets).GetTexture(name);
}

void SetLabel(Label* label, const std::string& text)
{
    if (label != nullptr)
        label->SetText(text);
}

void SetLabelKey(Label* label, const std::string& key)
{
    if (label != nullptr)
        label->SetTextKey(key);
}

} // namespace

UpgradesStanding UpgradesStandingOf(const ExperienceState& record)
{
    UpgradesStanding standing;
    // The class line of the panel rests on the "upgrades" category alone, whichever category the
    // shown perk belongs to.
    standing.points = ExperienceState::GetExperience(record, kUpgrades);
    standing.level = ExperienceState::GetLevelFor(record, kUpgrades, standing.points);
    const PersonaLevelCategory* category =
        record.Persona != nullptr ? record.Persona->FindLevelCategory(kUpgrades) : nullptr;
    const ExperienceDefinition* thresholds =
        category != nullptr ? ExperienceDefinition::Find(category->Type.c_str()) : nullptr;
    // At the last level this index lies past the end of Amounts, so nextThreshold keeps its
    // default. A level of -1 gives index 0.
    const auto next = static_cast<size_t>(standing.level + 1);
    if (thresholds != nullptr && next < thresholds->Amounts.size())
        standing.nextThreshold = thresholds->Amounts[next];
    // Points past the last level count as the maximum too.
    standing.atMaximum = standing.points >= ExperienceState::GetMaxExperience(record, kUpgrades);
    return standing;
}

AbilityMenuTop::AbilityMenuTop(MenuComponents* components_)
    : MenuItem(components_, nullptr, MenuItemDescription(), AbilityMenuTopSprite(components_))
{
    // The cast gives null both for a missing item and for one that is no label, and the setters
    // above accept null.
    const auto label = [this](const char* name) { return dynamic_cast<Label*>(FindChild(name)); };
    header = label("label_header");
    abilityHeader = label("label_ability_header");
    abilityDescription = label("label_ability_description");
    overviewSingle = label("label_ability_overview_single");
    overviewDouble = label("label_ability_overview_double");
    abilityLevel = label("label_ability_level");
    iconPanel = FindChild("panel_icon");
    portraitPanel = FindChild("panel_portrait");
    expLabel = label("label_exp");
    expNextLabel = label("label_exp_next");
    classLabel = label("label_class");
    background = TextureNamed(components_, MenuDefinition::FindDefault().BackgroundTop.c_str());
}

AbilityMenuTop::~AbilityMenuTop() = default;

AbilityOverview AbilityMenuTop::BuildOverview(const PerkDefinition& perk)
{
    AbilityOverview overview;
    const auto add = [&overview](const std::string& line) {
        // Every line ends in a line break, the last one too, and is counted, because Show picks
        // the label by the number of lines.
        overview.text += line + "\n";
        ++overview.lines;
    };
    const std::vector<mapped_const_string_ref>& actions = perk.ActionChanges.Actions;
    // Only the first action the perk changes is described; a perk without one goes straight to the
    // charge test.
    if (const ActionDefinition* action = actions.empty() ? nullptr : ActionDefinition::Find(actions.front().c_str())) {
        // A cooldown of 1 has its own text, separate from the counted one; 0 adds no line.
        if (action->Cooldown == 1)
            add(FormatLocalized("ability_cooldown_1", "1"));
        else if (action->Cooldown > 1)
            add(FormatLocalized("ability_cooldown_n", std::to_string(action->Cooldown)));
        if (action->UsesPerMission > 0)
            add(FormatLocalized("ability_uses", std::to_string(action->UsesPerMission)));
    }
    // Either charge property makes the perk a charging one, unless it is marked as a passive
    // upgrade of charging.
    const bool charges = !perk.Properties.GetString("ChargeStepDamage", "").empty() ||
                         !perk.Properties.GetString("ChargeStepHeal", "").empty();
    if (charges && !perk.Properties.GetBool("ChargePassiveUpgrade", false))
        add(Localize("ability_charges"));
    // The passive text is the fallback, so a perk with a definition always has at least one line.
    if (overview.lines == 0)
        add(Localize("ability_passive"));
    return overview;
}

void AbilityMenuTop::Show(const ExperienceState& record, const std::string& perk, const std::string& category,
                          int32_t level)
{
    perkName = perk;
    const PerkDefinition* definition = PerkDefinition::Find(perk);
    // An unknown perk clears the icon here, so the last perk's does not stay on the panel.
    perkIcon = TextureNamed(components, definition != nullptr ? definition->Icon.c_str() : nullptr);
    const PersonaDefinition* persona = record.Persona;
    portrait = TextureNamed(components, persona != nullptr ? persona->Icon.c_str() : nullptr);

    SetLabel(header, FormatLocalized("ability_header",
                                     persona != nullptr ? Localize(persona->LocalizedNameId.c_str()) : std::string()));
    SetLabelKey(abilityHeader, "perk_" + perk);
    SetLabelKey(abilityDescription, "perk_" + perk + "_desc");
    // The starting category has a fixed text without a number. For others the key is built from
    // the category: "upgrades" at level 2 reads "ability_category_upgrades_level" with 3 as its
    // argument.
    const std::string levelText =
        category == "starting" ? Localize("ability_category_starting_level")
                               : FormatLocalized("ability_category_" + category + "_level", std::to_string(level + 1));
    SetLabel(abilityLevel, levelText + " - " + Localize("ability_unlocked"));

    const AbilityOverview overview = definition != nullptr ? BuildOverview(*definition) : AbilityOverview{};
    // A cooldown of 3 with 2 uses per mission makes two lines and goes to the double label; a lone
    // passive line goes to the single one.
    const bool single = overview.lines < 2;
    SetLabel(single ? overviewSingle : overviewDouble, overview.text);
    // The other label is emptied, or the text of the perk shown before would remain beside the new
    // one.
    SetLabel(single ? overviewDouble : overviewSingle, "");

    const UpgradesStanding standing = UpgradesStandingOf(record);
    SetLabel(classLabel, CrewClassText(persona != nullptr ? persona->LocalizedClassId.c_str() : "", standing.level));
    SetLabel(expLabel, std::to_string(standing.points));
    SetLabel(expNextLabel, CrewNextLevelText(standing.atMaximum, standing.nextThreshold));
}

void AbilityMenuTop::Draw(RenderContext& context)
{
    if (hidden)
        return;
    const fpRect& area = screenRect;
    // The background goes first and the icons last, so the panel's own items lie between them.
    DrawTextureCentred(context, background, fpVector2(area.x + area.width * 0.5f, area.y + area.height * 0.5f), 1.0f,
                       Color4{1.0f, 1.0f, 1.0f, 1.0f});
    MenuItem::Draw(context);
    if (iconPanel != nullptr)
        DrawIconOn(context, perkIcon, *iconPanel, iconPanel->GetColor());
    // The portrait is drawn in plain white, while the perk icon above takes its panel's colour.
    if (portraitPanel != nullptr)
        DrawIconOn(context, portrait, *portraitPanel, Color4{1.0f, 1.0f, 1.0f, 1.0f});
}

} // namespace qrn
