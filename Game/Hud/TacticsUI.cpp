#include "Game/Hud/TacticsUI.h"

#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/MiniMapMenu.h"
#include "Game/Hud/TurnUI.h"

namespace qrn {

TacticsUI::TacticsUI(GameUIComponents* components)
    : Menu(components, "UI/ui", "ui_tactics_status"), gameComponents(components),
      world(components ? components->world : nullptr)
{}

TacticsUI::~TacticsUI() = default;

bool TacticsUI::HandleInput(UserInput& input) { return Menu::HandleInput(input); }

void TacticsUI::Update(const FrameParams& params) { Menu::Update(params); }

void TacticsUI::Draw(RenderContext& context) { Menu::Draw(context); }

void TacticsUI::ApplyScale() {}

float TacticsUI::ComputeScale() const { return 1.0f; }

void TacticsUI::KeepTurnUIUnderCrew() {}

void TacticsUI::Interact() {}

} // namespace qrn
