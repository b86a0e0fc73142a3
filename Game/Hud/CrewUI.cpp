#include "Game/Hud/CrewUI.h"

#include "Framework/Code/Common/Core/RectOps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {

CrewUI::CrewUI(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
               const SpriteRef& sprite_)
    : MenuItem(components_, parent_, description, sprite_, 0)
{
    gameComponents = dynamic_cast<GameUIComponents*>(components);
}

CrewUI::~CrewUI() = default;

void CrewUI::AddIcon(const std::shared_ptr<MenuItem>& icon)
{
    AddChild(icon);
    icons.push_back(icon.get());
    Relayout();
}

void CrewUI::OnIconClicked(int32_t crewIndex)
{
    const World* world = gameComponents != nullptr ? gameComponents->world : nullptr;
    if (!selectCallback || world == nullptr || HasUnfinishedStep(world->sequenceQueue) || world->inputFreeze != 0)
        return;
    const Persistent* campaign = CampaignOf(*world);
    if (campaign == nullptr || crewIndex < 0 || static_cast<size_t>(crewIndex) >= campaign->Inventory.CrewOrder.size())
        return;
    const std::string& name =
        campaign->Inventory.CrewTable.GetName(campaign->Inventory.CrewOrder[static_cast<size_t>(crewIndex)]);
    // The member's unit: the first of the crew units aboard made from the member's character.
    for (const int32_t id : world->crewIds) {
        const Actor* unit = world->registry.GetActor(Entity::ID(static_cast<uint32_t>(id)));
        if (unit != nullptr && unit->GetActorDefinition().Name == name.c_str()) {
            selectCallback(unit->id);
            return;
        }
    }
}

void CrewUI::Relayout()
{
    // A row from the left edge, bottom-aligned, each portrait at its authored size times the scale.
    float x = screenRect.x;
    for (MenuItem* icon : icons) {
        const float width = icon->designRect.width * iconScale;
        const float height = icon->designRect.height * iconScale;
        icon->SetRect(fpRect(x, screenRect.y + screenRect.height - height, width, height));
        x += width;
    }
    if (!icons.empty() && iconScale != 0.0f) {
        const float height = icons.back()->designRect.height;
        scaleSlack = height / iconScale - height;
    }
}

fpRect CrewUI::GetIconBounds() const
{
    if (icons.empty())
        return fpRect(0.0f, 0.0f, 0.0f, 0.0f);
    fpRect bounds = icons.front()->screenRect;
    for (const MenuItem* icon : icons)
        bounds = RectUnion(bounds, icon->screenRect);
    return bounds;
}

} // namespace qrn
