/*
 * Builds one list item per visible objective, stacked down the list panel, from the encounter's
 * definitions or from the supplied states. The constructor settles the encounter first, because
 * the header, the title and the list depend on it; the difficulty label does not, and is refreshed
 * again whenever the language changes. The header is held apart from the list items, so PlayIntro,
 * Update and Draw forward to it by hand.
 */
#include "Game/Hud/Menus/MissionObjectivesScreen.h"

#include <string>

#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Hud/HudSpriteSet.h"
#include "Game/Hud/Menus/MissionHeader.h"
#include "Game/Hud/Menus/MissionObjectiveItem.h"
#include "Game/Hud/ObjectiveText.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"

namespace qrn {

// Follows the chain from the persistent data's node id to the map node, then from the node's
// encounter name to the definition. A missing session, missing persistent data, an unknown node or
// an empty encounter name ends the chain with null.
const EncounterDefinition* EncounterAtCurrentNode(const GameSession* session)
{
    if (session == nullptr || session->persistent == nullptr)
        return nullptr;
    const SpaceMapNode* node = session->spaceMap.FindNodeById(session->persistent->CurrentNode);
    if (node == nullptr || node->encounter.empty())
        return nullptr;
    return EncounterDefinition::Find(node->encounter);
}

MissionObjectivesScreen::MissionObjectivesScreen(MenuComponents* components_, const EncounterDefinition* encounter,
                                                 GameSession* session_, const std::vector<ObjectiveState>& states)
    : Menu(components_, kLayout, kRoot), session(session_)
{
    // The lambda captures this, so the connection is kept as a member and must not outlive the
    // screen.
    if (LocalizationHandler* localization = LocalizationHandler::GetInstance())
        languageConnection = localization->LanguageChanged.Connect([this] { RefreshDifficulty(); });
    if (encounter == nullptr)
        encounter = EncounterAtCurrentNode(session);
    // Created even when the encounter is null, because PlayIntro, Update and Draw dereference the
    // header without a check.
    header = std::make_unique<MissionHeader>(session, encounter, components_);
    RefreshDifficulty();
    listPanel = FindChild(kListPanel);
    // The header and the difficulty are already set up here; without an encounter only the title
    // and the list are left out.
    if (encounter == nullptr)
        return;
    if (auto* title = dynamic_cast<Label*>(FindChild("label_header")))
        title->SetTextKey(encounter->LocalizedNameId.str());
    if (listPanel == nullptr)
        return;
    float nextY = 0.0f;
    if (states.empty()) {
        for (const EncounterObjective& objective : encounter->MissionObjectives) {
            const MissionObjectiveDefinition* definition = MissionObjectiveDefinition::Find(objective.Name.c_str());
            if (definition != nullptr && !definition->Hidden)
                AddItem(definition->Description.str(), 0, 0, nextY);
        }
        return;
    }
    for (const ObjectiveState& state : states) {
        const MissionObjectiveDefinition* definition = MissionObjectiveDefinition::Find(state.Name.c_str());
        // A state whose definition is gone has no text to show.
        if (state.Hidden || definition == nullptr)
            continue;
        const ObjectiveCounts shown = ShownObjectiveCounts(definition, state.Progress, state.Count);
        AddItem(definition->Description.str(), shown.progress, shown.count, nextY);
        // Hidden or undefined states were skipped above, so items.back() is the item that AddItem
        // has just appended for this state.
        if (state.State == ObjectiveStatus::Reported)
            items.back()->SetDone();
    }
}

MissionObjectivesScreen::~MissionObjectivesScreen() = default;

// Places the item at nextY and moves nextY past it: items 40 and 60 high land at 0 and 40 and
// leave nextY at 100. The list panel must exist, which the constructor checks before its first
// call.
void MissionObjectivesScreen::AddItem(const std::string& textKey, std::int32_t progress, std::int32_t count,
                                      float& nextY)
{
    auto item = std::make_shared<MissionObjectiveItem>(FindSpriteSet(sprite.sprite), components, listPanel,
                                                       fpVector2(0.0f, nextY), textKey, progress, count);
    listPanel->AddChild(item);
    nextY += item->layoutRect.height;
    // The move comes last because the lines above still read through item.
    items.push_back(std::move(item));
}

void MissionObjectivesScreen::RefreshDifficulty()
{
    auto* label = dynamic_cast<Label*>(FindChild(kDifficultyLabel));
    if (label == nullptr || session == nullptr || session->persistent == nullptr)
        return;
    const std::string& name = session->persistent->Summary.DifficultyName;
    const DifficultyDefinition* difficulty = TableOf<DifficultyDefinition>().Find(name);
    // A name without a definition is shown raw, so the label still says something.
    if (difficulty == nullptr) {
        label->SetArgument(0, name);
        return;
    }
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    const std::string& key = difficulty->LocalizedNameId;
    // With no handler or no translation, the localization key itself is shown.
    label->SetArgument(0, localization != nullptr && localization->HasString(key) ? localization->GetString(key) : key);
}

void MissionObjectivesScreen::PlayIntro()
{
    if (HasAnimation("intro"))
        PlaySegment(false, "intro");
    if (header->HasAnimation("intro"))
        header->PlaySegment(false, "intro");
}

bool MissionObjectivesScreen::HandleInput(UserInput& input)
{
    return Menu::HandleInput(input);
}

void MissionObjectivesScreen::Update(const FrameParams& params)
{
    Menu::Update(params);
    header->Update(params);
}

void MissionObjectivesScreen::Draw(RenderContext& context)
{
    Menu::Draw(context);
    header->Draw(context);
}

} // namespace qrn
