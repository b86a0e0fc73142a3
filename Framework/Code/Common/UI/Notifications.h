#pragma once

namespace qrn {

class Font;
class SystemComponents;
struct RenderContext;

// On-screen notifications (achievement pop-ups and the like); none are shown yet.
namespace Notifications {
// Keeps the components and takes the font "ingame_small" (must exist).
void Init(SystemComponents* components);
void Update(float step);
void Draw(RenderContext& context);
void Shutdown();
const Font* GetFont();
double GetUpdatedSeconds();
} // namespace Notifications

} // namespace qrn
