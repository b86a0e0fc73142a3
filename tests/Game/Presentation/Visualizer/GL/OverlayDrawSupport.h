#pragma once
// What the overlay's drawing tests share: flat-colour textures, the player's turn in tactics, and an
// overlay whose four line textures are flat colours.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Persistence/GameSession.h"
#include "Game/Presentation/Visualizer/TacticsOverlay.h"
#include "Game/World/World.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"

namespace qrn::gltest {

inline Texture Flat(const Rgb& c, int32_t size)
{
    return Texture::FromPhysical(
        FlatTexture(size, size, static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2])));
}

// Tactics, with the faction alone in the turn order and on its turn.
inline void StartPlayersTurn(GameSession& session, World& world, const std::string& faction)
{
    session.SetGameState(GameState::Tactics);
    world.playerFactionName = faction;
    world.factionOrder = {faction};
    world.factionIndex = 0;
}

// The range's walk and run lines and the walk strip's two, each one flat colour.
struct OverlayLineColours
{
    Rgb passiveWalk;
    Rgb passiveRun;
    Rgb activeWalk;
    Rgb activeRun;
};

inline std::unique_ptr<TacticsOverlay> MakeFlatOverlay(World& world, const OverlayLineColours& lines)
{
    auto overlay = std::make_unique<TacticsOverlay>(&world, nullptr);
    overlay->linePassiveWalk = Flat(lines.passiveWalk, 4);
    overlay->linePassiveRun = Flat(lines.passiveRun, 4);
    overlay->lineActiveWalk = Flat(lines.activeWalk, 4);
    overlay->lineActiveRun = Flat(lines.activeRun, 4);
    return overlay;
}

} // namespace qrn::gltest
