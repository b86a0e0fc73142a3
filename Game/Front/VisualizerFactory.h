#pragma once
// How the in-game state makes the battle's renderer: the real Visualizer when the program has
// textures and fonts, over the start hook's render targets.
#include <functional>
#include <memory>

#include "Game/Battle/GamePresentation.h"

namespace qrn {

struct GameContext;
struct GameRenderTargets;
class SystemComponents;
class World;

using VisualizerFactory = std::function<std::unique_ptr<IVisualizer>(GameContext&, World&)>;

// Empty without an asset handler that holds textures or without a font set (headless runs keep
// the null renderer then). The components and targets must outlive every Visualizer it makes.
VisualizerFactory MakeVisualizerFactory(SystemComponents* components, const GameRenderTargets* targets);

} // namespace qrn
