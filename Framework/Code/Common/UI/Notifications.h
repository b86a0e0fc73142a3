#pragma once

namespace qrn {

class Font;
class MenuComponents;
struct RenderContext;

// On-screen notifications (achievement pop-ups and the like); none are shown yet.
namespace Notifications {
// Keeps the components and takes the font "ingame_small" of their font set (must exist).
void Init(MenuComponents* components);
void Update(float step);
void Draw(RenderContext& context);
void Shutdown();
const Font* GetFont();
double GetUpdatedSeconds();
} // namespace Notifications

} // namespace qrn
