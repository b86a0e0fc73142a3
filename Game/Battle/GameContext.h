#pragma once
// The services a running Game is handed by the state that builds it; owns nothing but the
// factories. Pointers may be null where the text says so (headless runs have no assets or sound).
#include <cstdint>

#include "Game/Battle/GamePresentation.h"

namespace qrn {

class AssetHandler;
class DebugDraw;
class DebugKeyRegistry;
class GameEvents;
class IMusicPlayer;
class ISoundPlayer;
class ProfileSaves;
class TextureHandler;
struct MusicSelection;

struct GameContext
{
    // The slot records and the current slot: where saves go and come from. Required.
    ProfileSaves* profiles = nullptr;
    // Null without assets: flushes are skipped.
    AssetHandler* assets = nullptr;
    TextureHandler* textures = nullptr;
    // The program's particle quality; null: the default level. Outlives the Game.
    const std::int32_t* particleQualityLevel = nullptr;
    ISoundPlayer* sounds = nullptr;
    // The program's two music players and which of them is current; all null without music (the
    // world audio then leaves the music alone).
    IMusicPlayer* musicPlayer0 = nullptr;
    IMusicPlayer* musicPlayer1 = nullptr;
    MusicSelection* musicSelection = nullptr;
    GameEvents* events = nullptr;
    // The battle world's debug drawing; null without the engine.
    DebugDraw* debugDraw = nullptr;
    // The program's debug keys ("space/openMap" and the map's own); null: no debug commands.
    DebugKeyRegistry* debugKeys = nullptr;
    // The game runs as a demo (the "game/demo" debug switch): its session carries the flag.
    bool demo = false;
    // Overlays that belong to the first view only are not repeated on further views.
    bool firstViewOnlyOverlay = false;
    GamePresentationFactories presentation;
};

} // namespace qrn
