#pragma once
// A battle for the AI's target choice, scoring and calculators: enemies of faction "raiders" that
// carry a straight-shooting rifle and the "grunt" AI, crew of faction "crew", drawn tile maps and
// cover objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/Targeting.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/World/Graph.h"
#include "Game/World/Actor.h"
#include "Game/World/TileMap.h"
#include "Game/World/Tileset.h"
#include "tests/Game/Battle/Projectiles/ProjectileTestSupport.h"
#include "tests/Game/Battle/ScriptedActions.h"

namespace qrn::test {

class AIBattle : public ProjectileBattle
{
protected:
    AIBattle()
    {
        DefineShot("pellet", [](ProjectileDefinition& d) { d.Damage.Amount = 1; });
        Define<WeaponDefinition>("rifle").Projectile = mapped_const_string_ref::Intern("pellet");
        ai = &Define<AIDefinition>("grunt");
        ai->MaxTargetRange = 5000.0f;
        ai->AimMaxTries = 3;
        ai->AimIgnoreCoversNearTarget = false;
        ai->AimIgnoreCoversIfNoHit = false;
        simulator.GetProjectileSimulator().SetCharacters(&characters);
    }
    ~AIBattle() override
    {
        ClearTable<AIDefinition>();
        ClearTable<ActionDefinition>();
        ClearTable<WeaponDefinition>();
        ClearTable<ProjectileDefinition>();
    }

    // A map whose '#' cells are solid tiles, so that units beside cover objects can take cover.
    TileMap& AddSolidMap(const std::vector<std::string>& rows)
    {
        TileMap& map = AddMap(rows);
        TileRecord solid;
        solid.Solid = true;
        solid.Index = 1;
        map.GetActiveLayer().TileSet->Tiles.push_back(solid);
        map.BuildGraph();
        map.UpdateNodeKinds(simulator.GetTileMapSimulator());
        simulator.GetTileMapSimulator().RebuildGraph();
        // The player has seen every cell: no standable node keeps its fog bit.
        for (std::int32_t y = 0; y < static_cast<std::int32_t>(rows.size()); ++y) {
            for (std::int32_t x = 0; x < static_cast<std::int32_t>(rows.front().size()); ++x) {
                if (GraphNode* node = simulator.GetTileMapSimulator().GetNode({x, y}))
                    node->blockingBits &= ~KindBits(LinkKind::FogOfWar);
            }
        }
        return map;
    }

    Actor& AddEnemy(int x, int y, const std::function<void(ActorDefinition&)>& define = {})
    {
        Actor& unit = AddUnit(x, y, "raiders", [&](ActorDefinition& d) {
            d.Weapon = mapped_const_string_ref::Intern("rifle");
            d.AI = mapped_const_string_ref::Intern("grunt");
            d.WalkDistance = 4.0f;
            d.RunDistance = 2.0f;
            if (define)
                define(d);
        });
        unit.weapon = mapped_const_string_ref::Intern("rifle");
        return unit;
    }

    // A crew unit the enemies know of, hit by shots over its whole box.
    Actor& AddCrew(int x, int y)
    {
        Actor& unit = AddUnit(x, y, "crew");
        characters.Add(unit.id, {{"Body", 0, unit.GetBounds()}});
        for (const auto& [id, other] : world.registry.Actors()) {
            if (other->faction == "raiders")
                other->knownTargets.insert(static_cast<std::int32_t>(unit.id.value));
        }
        return unit;
    }

    // A cover object on the cell, narrower than the cell so it meets no neighbour.
    GameObject& AddCover(int x, int y, CollisionType kind = CollisionType::CoverHard)
    {
        return AddBox({(static_cast<float>(x) + 0.5f) * kTileWidthUnits, static_cast<float>(y + 1) * kTileHeightUnits -
                                                                               25.0f},
                      {100.0f, 50.0f}, kind);
    }

    // Actions of the names that the unit can always perform.
    void GiveActions(Actor& unit, const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            if (TableOf<ActionDefinition>().Find(name) == nullptr)
                Define<ActionDefinition>(name);
            unit.actions.push_back(ActionPtr(new ScriptedAction(TableOf<ActionDefinition>().GetShared(name), script)));
        }
    }

    ActionContext ContextOf(Actor& unit) { return ActionContext(&simulator, &world, &unit); }
    Targeting& GetTargeting() { return standIns->targeting; }

    std::vector<std::uint8_t> WorldStateBytes() const
    {
        OutputArchive output(256);
        world.Save(output);
        return BytesOf(output);
    }

    AIDefinition* ai = nullptr;
    ActionScript script;
};

} // namespace qrn::test
