/*
 * Collects notifications from game code, ages them and draws them stacked down from the top left
 * of a view. Add puts each in a pending list under a lock; Update moves the pending ones to the
 * shown list, steps them and erases the finished; Draw walks the shown list and skips those of
 * other views. The free functions forward to the one registered list, so SetGlobal must come
 * before Init, Update and Draw.
 */
#include "Framework/Code/Common/UI/Notifications.h"

#include <atomic>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/Notification.h"

namespace qrn {

namespace {
constexpr const char* kFontName = "ingame_small";
constexpr const char* kSafeAreaSetting = "Screen.SafeAreaScale";

// Not an owner: the services owner registers the list it holds. Atomic because other threads
// add notifications through it.
std::atomic<NotificationList*> g_global{nullptr};

// Loads the pointer once, so the value checked is the value returned even if another thread
// registers a list in between.
NotificationList& Global()
{
    NotificationList* list = g_global.load();
    QRN_ASSERT(list != nullptr, "notifications used without the program's list");
    return *list;
}
} // namespace

NotificationList* NotificationList::GetGlobal()
{
    return g_global.load();
}

void NotificationList::SetGlobal(NotificationList* list)
{
    g_global.store(list);
}

void NotificationList::Init(MenuComponents& components)
{
    QRN_ASSERT(components.fonts != nullptr && components.fonts->FindFont(kFontName) != nullptr,
               "the font set has no \"ingame_small\" for notifications");
    // Kept by address, as is the font: both must stay alive until Shutdown clears them.
    components_ = &components;
    font_ = components.fonts->FindFont(kFontName);
}

void NotificationList::Shutdown()
{
    {
        // The lock guards pending_ alone; shown_ belongs to the main thread, so Shutdown has to
        // run there too.
        BusyLock lock(pendingLock_);
        pending_.clear();
    }
    shown_.clear();
    components_ = nullptr;
    font_ = nullptr;
}

TextureHandler* NotificationList::GetTextures() const
{
    // Null before Init, after Shutdown, without an asset handler, and when the cache is not a
    // TextureHandler, so callers must check the result.
    if (components_ == nullptr || components_->assets == nullptr)
        return nullptr;
    return dynamic_cast<TextureHandler*>(components_->assets->GetTextureCache());
}

void NotificationList::Add(std::shared_ptr<Notification> notification)
{
    BusyLock lock(pendingLock_);
    // Must not be null: Update dereferences each entry without a check.
    pending_.push_back(std::move(notification));
}

void NotificationList::Update(float step)
{
    {
        // The lock covers the hand-over and not the ageing, so a notification's own Update may add
        // another one; that one waits in pending_ for the next call and does not disturb the loop
        // below.
        BusyLock lock(pendingLock_);
        shown_.insert(shown_.end(), pending_.begin(), pending_.end());
        pending_.clear();
    }
    for (size_t i = 0; i < shown_.size();) {
        Notification& notification = *shown_[i];
        notification.Update(step);
        // Time runs once the notification has started, and the step in which it starts already
        // counts. With timer 0.05 and step 0.02 it goes 0.03, 0.01, -0.01 and is erased in the
        // third step. IsDone ends it whether started or not.
        if (notification.started && notification.timer > 0.0f)
            notification.timer -= step;
        if ((notification.started && notification.timer <= 0.0f) || notification.IsDone())
            shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void NotificationList::Draw(RenderContext& context)
{
    const ScreenView* view = FindScreenView(context.viewIndex);
    if (shown_.empty() || context.quadBatch == nullptr || view == nullptr)
        return;
    const fpRect& visible = view->visibleArea;
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    const float safeArea =
        settings != nullptr && settings->HasSetting(kSafeAreaSetting) ? settings->GetFloat(kSafeAreaSetting) : 0.0f;
    // The setting is the share of the view cut away in total, half of it on each side: width 1000
    // with 0.1 moves the left edge in by 50. Without the setting it is 0 and the visible area's
    // own corner is used.
    const float left = visible.x + visible.width * safeArea * 0.5f;
    const float top = visible.y + visible.height * safeArea * 0.5f;

    QuadBatch& quads = *context.quadBatch;
    quads.Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
    float cursor = top + kMarginUnits;
    for (const std::shared_ptr<Notification>& notification : shown_) {
        if (notification->view != context.viewIndex)
            continue;
        const fpVector2 size = notification->GetSize();
        notification->Draw(fpVector2(left + kMarginUnits, cursor), context);
        // A first notification 20 high starts at top + 9, so the next starts at top + 32. Those of
        // other views take up no space.
        cursor += size.y + kSpacingUnits;
    }
    quads.Flush();
}

void InitNotifications(MenuComponents& components)
{
    Global().Init(components);
}

void AddNotification(std::shared_ptr<Notification> notification)
{
    // Unlike the calls that go through Global, this tolerates a missing list; the single load
    // keeps the check and the use on the same pointer.
    if (NotificationList* list = g_global.load())
        list->Add(std::move(notification));
}

void UpdateNotifications(float step)
{
    Global().Update(step);
}

void DrawNotifications(RenderContext& context)
{
    Global().Draw(context);
}

} // namespace qrn
