// What the crew portraits take from the bundle: the portrait layout with every child it uses, the
// crew's pictures and the modifiers' icons in the "ingame" asset set (found, never loaded, by the
// row), the row's bracket and the select effect.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Graphics/AssetSet.h"
#include "Framework/Code/Common/Graphics/ButtonStateNames.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Bar.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Hud/BracketIndicator.h"
#include "Game/Hud/CrewIcon.h"
#include "Game/Hud/CrewUI.h"
#include "Game/Hud/TacticsUI.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn {
namespace crew_row_content_test {

class CrewRowContent : public test::HudContentFixture
{
protected:
    CrewRowContent() { session_.SetGameState(GameState::Tactics); }
};

TEST_F(CrewRowContent, TheIngameSetHoldsEveryPortraitAndModifierIcon)
{
    const auto set = assets_.Get<AssetSet>(mapped_const_string_ref::Intern("ingame"));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetState(), AssetLoaded);
    std::set<std::string> names;
    for (const auto& texture : set->GetTextures())
        names.insert(texture->name.c_str());
    for (const char* persona : {"piper", "ruby", "crew_gunner"}) {
        const PersonaDefinition& definition = PersonaDefinition::Get(persona);
        EXPECT_TRUE(names.count(definition.Icon.str())) << persona << " " << definition.Icon.c_str();
    }
    const DefinitionTable<ModifierDefinition>& modifiers = TableOf<ModifierDefinition>();
    ASSERT_GT(modifiers.size(), 0u);
    for (size_t i = 0; i < modifiers.size(); ++i) {
        const ModifierDefinition& modifier = modifiers.At(i);
        if (!modifier.Icon.empty()) {
            EXPECT_TRUE(names.count(modifier.Icon.str())) << modifier.Name.c_str() << " " << modifier.Icon.c_str();
        }
    }
}

// The sample's gunner in the campaign's crew with its unit aboard: the tactics layout's row builds
// its portrait with every part, the picture the set holds, the select effect and the bracket.
TEST_F(CrewRowContent, TheTacticsRowBuildsAWholePortraitForACrewMember)
{
    const auto set = assets_.Get<AssetSet>(mapped_const_string_ref::Intern("ingame"));
    ASSERT_NE(set, nullptr);
    session_.persistent = std::make_shared<Persistent>();
    Persistent& campaign = *session_.persistent;
    const char* member = "crew_gunner";
    campaign.Inventory.CrewOrder.push_back(campaign.Inventory.CrewTable.Add(member));
    ExperienceState record;
    record.Persona = &PersonaDefinition::Get(member);
    campaign.Crew[member] = record;
    auto character = std::make_shared<ActorDefinition>();
    character->Name = mapped_const_string_ref::Intern(member);
    character->HitPoints = 30;
    Actor unit(character);
    unit.id = world_.TakeEntityId();
    unit.hitPoints = 30;
    world_.registry.Register(unit);
    world_.crewIds.push_back(static_cast<int32_t>(unit.id.value));
    world_.turnOrder.push_back(static_cast<int32_t>(unit.id.value));

    auto panel = std::make_shared<TacticsUI>(&components_);
    ASSERT_NE(panel->crewArea, nullptr);
    panel->Update(FrameParams{1.0f / 60.0f, 1.0, false});
    CrewUI& row = *panel->crewArea;
    EXPECT_NE(row.bracket, nullptr);
    ASSERT_EQ(row.icons.size(), 1u);
    ASSERT_NE(row.icons[0], nullptr);
    const CrewIcon& icon = *row.icons[0];
    ASSERT_NE(icon.iconItem, nullptr);
    ASSERT_NE(icon.healthBar, nullptr);
    ASSERT_NE(icon.button, nullptr);
    EXPECT_NE(icon.modifierPanel, nullptr);
    ASSERT_NE(icon.framePanel, nullptr);
    EXPECT_NE(icon.deadFramePanel, nullptr);
    EXPECT_NE(icon.deadOverlay, nullptr);
    for (const char* state : kButtonStateNames)
        EXPECT_TRUE(icon.button->HasAnimation(state)) << state;
    EXPECT_TRUE(icon.portrait.physical);
    EXPECT_FLOAT_EQ(icon.healthBar->GetValue(), 1.0f);
    EXPECT_FALSE(icon.framePanel->hidden);
    // The active unit's portrait is lit by the effect of the HUD's effect file.
    EXPECT_TRUE(icon.selected);
    EXPECT_TRUE(icon.effects.Contains("button_crew_select"));
    // The portrait stands inside the row's area.
    const fpRect bounds = row.GetIconBounds();
    EXPECT_GT(bounds.width, 0.0f);
    EXPECT_GE(bounds.x, row.screenRect.x);
    EXPECT_LE(bounds.y + bounds.height, row.screenRect.y + row.screenRect.height + 0.01f);
    panel.reset();
    world_.registry.Unregister(unit);
}

} // namespace crew_row_content_test
} // namespace qrn
