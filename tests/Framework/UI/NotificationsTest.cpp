// Notifications: their life and fade, where the list stacks them in a view, and adding from
// other threads.
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/Notification.h"
#include "Framework/Code/Common/UI/Notifications.h"

#include <gtest/gtest.h>

namespace qrn {
namespace notifications_test {

// A notification of a fixed size that remembers where it was drawn.
class Probe : public Notification
{
public:
    Probe(float height, int32_t viewIndex, std::vector<std::pair<const Probe*, fpVector2>>& drawn)
        : height_(height), drawn_(drawn)
    {
        // view is inherited, so it is set in the body. Starting here leaves timer at 2.5, which
        // the test of unstarted notifications reads back.
        view = viewIndex;
        Start(kShownSeconds);
    }
    fpVector2 GetSize() const override { return fpVector2(100.0f, height_); }
    void Draw(const fpVector2& position, RenderContext&) override { drawn_.emplace_back(this, position); }
    bool IsDone() const override { return done; }

    bool done = false;

private:
    float height_;
    std::vector<std::pair<const Probe*, fpVector2>>& drawn_;
};

// Two views of 1280 x 720 starting at (0, 0) and the safe-area setting.
class NotificationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedViews_ = GetScreenViews();
        ScreenView view;
        view.visibleArea = fpRect(0.0f, 0.0f, 1280.0f, 720.0f);
        GetScreenViews().assign(2, view);
        settings_.Declare("Screen.SafeAreaScale", "", Variant(0.1f), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
    }
    void TearDown() override { GetScreenViews() = savedViews_; }

    // Clears the record first, so the result holds only this pass, in drawing order. It is
    // returned as a copy, so view0 stays valid after view 1 is drawn.
    std::vector<std::pair<const Probe*, fpVector2>> DrawView(int32_t viewIndex)
    {
        drawn_.clear();
        QuadBatch batch(16);
        RenderContext context;
        context.viewIndex = viewIndex;
        context.quadBatch = &batch;
        list_.Draw(context);
        return drawn_;
    }
    // The probe is only pending after this: an Update has to follow before GetShown or DrawView
    // can see it. The caller shares ownership with the list and can change the probe later.
    std::shared_ptr<Probe> Add(float height, int32_t viewIndex)
    {
        auto probe = std::make_shared<Probe>(height, viewIndex, drawn_);
        list_.Add(probe);
        return probe;
    }

    NotificationList list_;
    SettingsHandler settings_;
    std::vector<std::pair<const Probe*, fpVector2>> drawn_;

private:
    std::vector<ScreenView> savedViews_;
};

TEST_F(NotificationsTest, ATextNotificationFadesInHoldsThenFadesOutAndIsRemovedAfterItsLife)
{
    auto notification = std::make_shared<FontLayoutNotification>(nullptr);
    EXPECT_TRUE(notification->started);
    EXPECT_FLOAT_EQ(notification->timer, 2.5f);
    list_.Add(notification);
    EXPECT_TRUE(list_.GetShown().empty()) << "pending until the next update";

    constexpr float kStep = 0.01f;
    // Strength (fade-in alpha times the fade-out) at times after the add.
    const struct
    {
        float seconds;
        // The fade-in takes 0.1 s, so 0.05 s gives 0.5. The fade-out covers the last 0.8 s of 2.5
        // s: at 2.1 s there are 0.4 s left and 0.4 / 0.8 = 0.5, at 2.4 s it is 0.1 / 0.8 = 0.125.
        float strength;
    } samples[] = {{0.05f, 0.5f}, {0.1f, 1.0f}, {1.0f, 1.0f}, {1.69f, 1.0f}, {2.1f, 0.5f}, {2.4f, 0.125f}};
    int steps = 0;
    for (const auto& sample : samples) {
        // The half-step margin keeps rounding from adding or losing a step: for 0.05 s the loop
        // runs while steps x 0.01 is below 0.045, which is 5 updates.
        while (static_cast<float>(steps) * kStep < sample.seconds - kStep * 0.5f) {
            list_.Update(kStep);
            ++steps;
        }
        ASSERT_EQ(list_.GetShown().size(), 1u) << sample.seconds;
        EXPECT_NEAR(notification->alpha * notification->GetFadeFactor(), sample.strength, 0.02f) << sample.seconds;
    }
    while (static_cast<float>(steps) * kStep < 2.485f) {
        list_.Update(kStep);
        ++steps;
    }
    EXPECT_EQ(list_.GetShown().size(), 1u) << "still fading at 2.49 s";
    // Update 250 lands on 2.5 s itself, where rounding in the timer could go either way; update
    // 251 is clearly past it.
    list_.Update(kStep);
    list_.Update(kStep);
    EXPECT_TRUE(list_.GetShown().empty()) << "gone after 2.5 s";
}

TEST_F(NotificationsTest, TheFadeFollowsItsCurveAndDrawsNothingBeyondTheVocabulary)
{
    const struct
    {
        EasingType easing;
        float fadeTime;
        float timer;
        // The time left over fadeTime is clamped to 0..1, then eased: 0.4 / 0.8 = 0.5, squared to
        // 0.25 for Quadratic; 2.0 / 0.8 = 2.5 becomes 1 and a negative timer 0. A fadeTime of 0
        // gives 1 here, and an easing value of 12 gives 0.
        float factor;
    } cases[] = {
        {EasingType::Linear, 0.8f, 0.4f, 0.5f},  {EasingType::Linear, 0.8f, 2.0f, 1.0f},
        {EasingType::Linear, 0.8f, -1.0f, 0.0f}, {EasingType::Quadratic, 0.8f, 0.4f, 0.25f},
        {EasingType::Linear, 0.0f, 0.1f, 1.0f},  {static_cast<EasingType>(12), 0.8f, 0.4f, 0.0f},
    };
    for (const auto& c : cases) {
        FontLayoutNotification notification(nullptr);
        notification.fadeEasing = c.easing;
        notification.fadeTime = c.fadeTime;
        notification.timer = c.timer;
        EXPECT_FLOAT_EQ(notification.GetFadeFactor(), c.factor)
            << ToNumber(c.easing) << " " << c.fadeTime << " " << c.timer;
    }
}

TEST_F(NotificationsTest, AnUnstartedNotificationStaysUntilStartedAndStartCountsOnce)
{
    auto probe = Add(10.0f, 0);
    // Clearing the flag leaves timer at 2.5. The 400 updates add up to 4 s, longer than that life,
    // yet they take nothing off it.
    probe->started = false;
    for (int i = 0; i < 400; ++i)
        list_.Update(0.01f);
    ASSERT_EQ(list_.GetShown().size(), 1u);
    EXPECT_FLOAT_EQ(probe->timer, 2.5f);
    // Start adds to what the timer holds, 2.5 + 0.5 = 3.0. The second call does nothing as the
    // notification is already started; counted twice it would be 3.5.
    probe->Start(0.5f);
    probe->Start(0.5f);
    EXPECT_FLOAT_EQ(probe->timer, 3.0f);
    // Set with the whole 3.0 s still on the timer, so the removal cannot come from its life
    // running out.
    probe->done = true;
    list_.Update(0.01f);
    EXPECT_TRUE(list_.GetShown().empty()) << "a done notification goes at once";
}

TEST_F(NotificationsTest, NotificationsStackOldestFirstFromTheSafeAreaCornerOfTheirOwnView)
{
    const auto first = Add(20.0f, 0);
    // Added between first and second and 500 high, so it would push second far down if stacking
    // counted the other view.
    const auto other = Add(500.0f, 1);
    const auto second = Add(30.0f, 0);
    const auto third = Add(5.0f, 0);
    list_.Update(0.01f);

    // 1280 x 0.1 / 2 + 9 = 73 and 720 x 0.1 / 2 + 9 = 45; each next 3 below the previous one.
    const auto view0 = DrawView(0);
    ASSERT_EQ(view0.size(), 3u);
    EXPECT_EQ(view0[0].first, first.get());
    EXPECT_EQ(view0[0].second, fpVector2(73.0f, 45.0f));
    EXPECT_EQ(view0[1].first, second.get());
    // 45 + 20 + 3 = 68 below first, then 68 + 30 + 3 = 101 below second.
    EXPECT_EQ(view0[1].second, fpVector2(73.0f, 68.0f));
    EXPECT_EQ(view0[2].first, third.get());
    EXPECT_EQ(view0[2].second, fpVector2(73.0f, 101.0f));

    const auto view1 = DrawView(1);
    ASSERT_EQ(view1.size(), 1u);
    EXPECT_EQ(view1[0].first, other.get());
    EXPECT_EQ(view1[0].second, fpVector2(73.0f, 45.0f));

    // The oldest leaves first; the rest move up.
    first->done = true;
    list_.Update(0.01f);
    const auto later = DrawView(0);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0].first, second.get());
    EXPECT_EQ(later[0].second, fpVector2(73.0f, 45.0f));
}

TEST_F(NotificationsTest, WithoutASafeAreaTheCornerIsNineUnitsIn)
{
    settings_.SetValue("Screen.SafeAreaScale", Variant(0.0f));
    // The corner counts from the visible area's own origin: -100 + 9 = -91 and 20 + 9 = 29.
    GetScreenViews()[0].visibleArea = fpRect(-100.0f, 20.0f, 1000.0f, 500.0f);
    Add(10.0f, 0);
    list_.Update(0.01f);
    const auto drawn = DrawView(0);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].second, fpVector2(-91.0f, 29.0f));
}

TEST_F(NotificationsTest, AnIconTurnsAndIsDrawnAboutItsCentreAtItsScaleWithItsStrength)
{
    auto picture = std::make_shared<PhysicalTexture>();
    picture->width = 32.0f;
    picture->height = 16.0f;
    picture->uScale = 1.0f / picture->width;
    picture->vScale = 1.0f / picture->height;
    // One 2 doubles the 32 x 16 picture to 64 x 32, the other is the turn per second: 0.05 s gives
    // an angle of 0.1. The same 0.05 s is half the fade-in, hence alpha 0.5.
    TextureNotification icon(Texture::FromPhysical(picture), 2.0f, 2.0f);
    EXPECT_EQ(icon.GetSize(), fpVector2(64.0f, 32.0f));
    icon.Update(0.05f);
    EXPECT_FLOAT_EQ(icon.angle, 0.1f);
    EXPECT_FLOAT_EQ(icon.alpha, 0.5f);

    QuadBatch batch(4);
    batch.Begin(Matrix4::Identity(), 1);
    RenderContext context;
    context.quadBatch = &batch;
    icon.Draw(fpVector2(10.0f, 20.0f), context);
    ASSERT_EQ(batch.count, 1u);
    const auto& quad = batch.vertices[0];
    // The mean of the four corners is the centre whatever the angle. Draw takes the top left of
    // the unturned size, so the centre is (10 + 64 / 2, 20 + 32 / 2) = (42, 36).
    float cx = 0.0f;
    float cy = 0.0f;
    for (const auto& v : quad.v) {
        cx += v.x / 4.0f;
        cy += v.y / 4.0f;
    }
    EXPECT_NEAR(cx, 42.0f, 1e-3f);
    EXPECT_NEAR(cy, 36.0f, 1e-3f);
    // A corner lies half the scaled diagonal from the centre.
    EXPECT_NEAR(std::hypot(quad.v[0].x - cx, quad.v[0].y - cy), std::hypot(32.0f, 16.0f), 1e-3f);
    // White at half strength, premultiplied: every channel about half.
    const PackedColor color(quad.v[0].color);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(color.Channel(i), 127.5, 1.0) << i;
}

TEST_F(NotificationsTest, NotificationsAddedFromOtherThreadsAllArrive)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    std::vector<std::thread> threads;
    std::vector<std::pair<const Probe*, fpVector2>> unused;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, &unused] {
            for (int i = 0; i < kEach; ++i)
                list_.Add(std::make_shared<Probe>(1.0f, 0, unused));
        });
    // All threads must finish before the update, or a late probe would be missing from the 4 x 50
    // = 200 expected.
    for (std::thread& thread : threads)
        thread.join();
    list_.Update(0.0f);
    EXPECT_EQ(list_.GetShown().size(), static_cast<size_t>(kThreads * kEach));
}

TEST_F(NotificationsTest, TheProgramsListTakesAddedNotificationsAndDropsThemWithoutOne)
{
    // Kept to be put back below: list_ lives only as long as this test, so the program's pointer
    // must not stay on it.
    NotificationList* const saved = NotificationList::GetGlobal();
    NotificationList::SetGlobal(nullptr);
    AddNotification(std::make_shared<FontLayoutNotification>(nullptr));
    NotificationList::SetGlobal(&list_);
    AddNotification(std::make_shared<FontLayoutNotification>(nullptr));
    UpdateNotifications(0.01f);
    NotificationList::SetGlobal(saved);
    EXPECT_EQ(list_.GetShown().size(), 1u);
    list_.Shutdown();
    EXPECT_TRUE(list_.GetShown().empty());
}

} // namespace notifications_test
} // namespace qrn
