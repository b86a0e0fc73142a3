#pragma once
// One battle HUD frame over the bundle's layouts: the tactics panel (TacticsUI) with its action bar
// of a player unit's actions and their counters, its four crew portraits, the turn banner naming
// the player's faction and its prompt strips, the status panel held up, the alarm meter counting
// down, and the stacked prompt strip, run as input, update and draw into a quad batch (without a
// GL context the batch keeps its bookkeeping and makes no GL call). The labels lay out real glyphs
// in the bundle's "default" font set, loaded the way start-up loads it. The bundle's definitions
// and files must be loaded.
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Engine/EngineAssetTypes.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/IndicatorBarButton.h"
#include "Framework/Code/Common/UI/TextItem.h"
#include "Game/Actions/Action.h"
#include "Game/Actions/ActionRegistry.h"
#include "Game/Battle/ButtonHint.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Hud/ActionsUI.h"
#include "Game/Hud/AlarmUI.h"
#include "Game/Hud/ButtonsUI.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/StatusUI.h"
#include "Game/Hud/TacticsUI.h"
#include "Game/Hud/TurnUI.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn::test {

class HudFrame
{
public:
    // The unit's actions; the first ones with uses or cooldowns show their counters.
    explicit HudFrame(const std::vector<std::string>& actionNames)
    {
        // The portraits' select effect draws from the global generator.
        savedRandom = GetGlobalRandom();
        SetGlobalRandom(&random);
        RegisterEngineAssetTypes();
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        ActionRegistry::RegisterAll();
        // Before the panels exist: their labels take their fonts when they are made.
        fonts.Load(false, {});
        session.SetGameState(GameState::Tactics);
        world.factionOrder = {world.playerFactionName};
        unit.id = world.TakeEntityId();
        unit.faction = mapped_const_string_ref::InternString(world.playerFactionName);
        int32_t id = 0;
        for (const std::string& name : actionNames) {
            ActionPtr action = Action::Create(mapped_const_string_ref::InternString(name));
            if (!action)
                continue;
            action->id = ++id;
            action->available = true;
            // Every other action waits out a cooldown, so its counter shows a number.
            if (id % 2 == 0)
                unit.cooldowns[id] = id;
            unit.actions.push_back(action);
        }
        world.registry.Register(unit);
        world.turnOrder = {static_cast<std::int32_t>(unit.id.value)};
        AddCrew();

        tactics = std::make_shared<TacticsUI>(&components);
        bar = tactics->actionsArea;
        strip = tactics->actionsBar;
        prompts = std::make_shared<ButtonsUI>(&components);
        status = std::make_shared<StatusUI>(&components);
        world.alarmActive = true;
        world.alarmCountdown = 3;
        alarm = std::make_shared<AlarmUI>(&components);
        if (tactics->turnUI != nullptr)
            tactics->turnUI->ShowTurn(world.playerFactionName);
        for (const char* action : {"next_action", "activate", "cancel"}) {
            ButtonHint hint;
            hint.Set(action, action, 1.0f);
            hints.push_back(hint);
        }
    }
    ~HudFrame()
    {
        alarm.reset();
        status.reset();
        prompts.reset();
        tactics.reset();
        world.registry.Unregister(unit);
        SetGlobalRandom(savedRandom);
    }
    HudFrame(const HudFrame&) = delete;
    HudFrame& operator=(const HudFrame&) = delete;

    bool Ready() const
    {
        return bar != nullptr && strip != nullptr && prompts->panel != nullptr && tactics->turnUI != nullptr &&
               status->reputationLabel != nullptr && alarm->turnsLabel != nullptr;
    }

    void Run()
    {
        UserInput input;
        prompts->HandleInput(input);
        tactics->HandleInput(input);
        prompts->SetPrompts(hints, ButtonsUI::kColumnMode);
        const FrameParams params{1.0f / 60.0f, time += 1.0 / 60.0, false};
        status->showRequested = true;
        tactics->Update(params);
        prompts->Update(params);
        status->Update(params);
        alarm->Update(params);
        RenderContext context;
        context.quadBatch = &batch;
        batch.Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        tactics->Draw(context);
        prompts->Draw(context);
        status->Draw(context);
        alarm->Draw(context);
        batch.Flush();
    }

    // Every text of the frame laid out again and every prompt rebuilt in its next run.
    void ForceDirty()
    {
        ForceDirty(*tactics);
        ForceDirty(*prompts);
        ForceDirty(*status);
        ForceDirty(*alarm);
        for (const std::shared_ptr<Indicator>& indicator : prompts->indicators)
            indicator->dirty = true;
    }

    // Four crew portraits: the unit is the first member's, two more have pictures and no unit,
    // the last has neither. The pictures are in use already, as the battle's asset set has them.
    void AddCrew()
    {
        session.persistent = std::make_shared<Persistent>();
        Persistent& campaign = *session.persistent;
        for (const char* name : {"piper", "ruby", "crew_gunner", "deckhand"}) {
            campaign.Inventory.CrewOrder.push_back(campaign.Inventory.CrewTable.Add(name));
            const PersonaDefinition* persona = PersonaDefinition::Find(name);
            if (persona == nullptr)
                continue;
            ExperienceState record;
            record.Persona = persona;
            campaign.Crew[name] = record;
            portraits.push_back(GetTextureHandler(assets).GetTexture(persona->Icon.c_str()));
        }
        world.crewIds = {static_cast<std::int32_t>(unit.id.value)};
        unit.hitPoints = unit.GetActorDefinition().HitPoints;
    }
    static std::shared_ptr<ActorDefinition> CrewCharacter()
    {
        auto character = std::make_shared<ActorDefinition>();
        character->Name = mapped_const_string_ref::Intern("piper");
        character->HitPoints = 30;
        return character;
    }

    Random random;
    Random* savedRandom = nullptr;
    AssetHandler assets{std::make_unique<TextureHandler>()};
    FontSet fonts{&assets};
    std::vector<Texture> portraits;
    GameSession session;
    World world{&session};
    Actor unit{CrewCharacter()};
    GameUIComponents components{&assets, nullptr, nullptr, &fonts, &world, nullptr, nullptr};
    std::shared_ptr<TacticsUI> tactics;
    std::shared_ptr<ButtonsUI> prompts;
    std::shared_ptr<StatusUI> status;
    std::shared_ptr<AlarmUI> alarm;
    std::vector<ButtonHint> hints;
    ActionsUI* bar = nullptr;
    IndicatorBar* strip = nullptr;
    QuadBatch batch{2047};
    double time = 0.0;

private:
    static void ForceDirty(MenuItem& item)
    {
        if (auto* text = dynamic_cast<TextItem*>(&item))
            text->layoutDirty = true;
        if (auto* button = dynamic_cast<IndicatorBarButton*>(&item); button != nullptr && button->indicator)
            button->indicator->dirty = true;
        for (const auto& child : item.children)
            ForceDirty(*child);
    }
};

} // namespace qrn::test
