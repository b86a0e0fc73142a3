// The game's start-up hooks hand the System the real saved-progress services.
#include <gtest/gtest.h>

#include "Framework/Code/Common/Engine/SystemHooks.h"
#include "Game/Front/GameStartup.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/Leaderboards.h"
#include "Game/Persistence/ProfileSaves.h"

namespace qrn {
namespace {

using Hook = void (*)();

TEST(PersistenceHooks, StartTheProfileSlotsAchievementsAndLeaderboards)
{
    const SystemHooks hooks = MakeGameHooks();
    // The hooks are std::function-like objects, and calling an empty one throws, so this must stop
    // the test before the next line calls it.
    ASSERT_TRUE(hooks.createProfileSaves);
    const std::shared_ptr<ProfileSaves> profiles = std::dynamic_pointer_cast<ProfileSaves>(hooks.createProfileSaves());
    ASSERT_NE(profiles, nullptr);
    EXPECT_EQ(profiles->CurrentSlot, 0);
    for (const ProfileSaveSlot& slot : profiles->Slots) {
        EXPECT_TRUE(slot.Readable);
        EXPECT_TRUE(slot.Summary.NewCampaign);
    }

    // target returns a pointer only when the stored callable is exactly a void (*)(). A lambda
    // that merely calls Achievements::Init would give null here, so the hook has to hold the
    // function itself.
    const Hook* init = hooks.initAchievements.target<Hook>();
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(*init, &Achievements::Init);
    const Hook* leaderboards = hooks.loadLeaderboardDefinitions.target<Hook>();
    ASSERT_NE(leaderboards, nullptr);
    EXPECT_EQ(*leaderboards, &LoadLeaderboardDefinitions);
}

} // namespace
} // namespace qrn
