#pragma once

namespace qrn {

class DebugDraw;
struct SystemHooks;

// The game's start-up and teardown hooks as the engine's entry takes them.
SystemHooks MakeGameHooks();

void RegisterGameTypes();
void DeclareGameSettings();
void ReleaseGameRenderTargets();
void ReleaseGameDebugDraws();
// The battle world's debug drawing (null before the engine started).
DebugDraw* GetGameDebugDraw();
DebugDraw* GetSpaceMapDebugDraw();

} // namespace qrn
