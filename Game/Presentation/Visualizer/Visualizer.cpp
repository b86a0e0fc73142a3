#include "Game/Presentation/Visualizer/Visualizer.h"

#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/WorldTextVisuals.h"
