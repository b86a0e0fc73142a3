#pragma once
// The program's notifications: new ones wait in a locked pending list until the main thread's
// next update moves them to the shown list, which only the main thread touches.
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/BusyLock.h"

namespace qrn {

class Font;
class MenuComponents;
class Notification;
class TextureHandler;
struct RenderContext;

class NotificationList
{
public:
    // Space from the safe-area corner to the first notification, and between two.
    static constexpr float kMarginUnits = 9.0f;
    static constexpr float kSpacingUnits = 3.0f;

    // The program's list, held by its services owner; null while none is set.
    static NotificationList* GetGlobal();
    // The owner's registration; null ends it.
    static void SetGlobal(NotificationList* list);

    // Takes the font "ingame_small" of the components' font set, which must have it.
    void Init(MenuComponents& components);
    // Drops every notification and forgets the font.
    void Shutdown();
    // Any thread.
    void Add(std::shared_ptr<Notification> notification);
    // Main thread: takes the pending ones, ages all, drops the expired and the done.
    void Update(float step);
    // Main thread: the notifications of the context's view, oldest on top.
    void Draw(RenderContext& context);

    const Font* GetFont() const { return font_; }
    TextureHandler* GetTextures() const;
    const std::vector<std::shared_ptr<Notification>>& GetShown() const { return shown_; }

private:
    MenuComponents* components_ = nullptr;
    const Font* font_ = nullptr;
    std::vector<std::shared_ptr<Notification>> shown_;
    std::vector<std::shared_ptr<Notification>> pending_;
    BusyCriticalSection pendingLock_;
};

// The program's list (NotificationList::GetGlobal). Init, Update and Draw need it set; a
// notification added without it is dropped.
void InitNotifications(MenuComponents& components);
void AddNotification(std::shared_ptr<Notification> notification);
void UpdateNotifications(float step);
void DrawNotifications(RenderContext& context);

} // namespace qrn
