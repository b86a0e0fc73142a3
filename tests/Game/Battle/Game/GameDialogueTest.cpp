// The running game's characters follow its dialogue box: while the box is open the speaker of the
// front conversation step talks, and once it closes the speaker keeps talking for a moment.
#include <gtest/gtest.h>

#include <memory>

#include "Game/Battle/Game.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Definitions/Base/ConversationDefinition.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/World.h"
#include "tests/Game/Battle/Game/GameTestSupport.h"

namespace qrn {
namespace game_dialogue_test {

using GameDialogueTest = test::GameFixture;

TEST_F(GameDialogueTest, TheSpeakerTalksWhileTheDialogueBoxIsOpen)
{
    Build();
    World& world = game->GetWorld();
    IUserInterface& ui = game->GetUserInterface();
    ITalkUI* talk = ui.GetTalkUI();
    ASSERT_NE(talk, nullptr);
    ASSERT_NE(world.rigidCharacters, nullptr);
    RigidCharacterSimulator& characters = *world.rigidCharacters;

    auto dialog = std::make_shared<DialogDefinition>();
    dialog->Entries.resize(1);
    dialog->Entries[0].Text = mapped_const_string_ref::Intern("line");
    auto step = std::make_shared<SequenceConversation>();
    step->key = "conversation";
    step->lines = {dialog};
    step->entryIndex = 0;
    step->lineIndex = 0;
    step->speaker = Entity::ID(77);
    // The camera is already at the step's focus: the box opens at its next update.
    step->camera.to = world.camera.position;
    world.sequenceQueue.clear();
    world.sequenceQueue.push_back(step);

    const FrameTime frame{0.1f, 0.0, false};
    characters.Update(frame);
    EXPECT_FALSE(talk->IsOpen());
    EXPECT_EQ(characters.GetSpeaker(), Entity::ID()) << "no one talks before the box opens";

    ui.Update(frame);
    ASSERT_TRUE(talk->IsOpen());
    characters.Update(frame);
    EXPECT_EQ(characters.GetSpeaker(), Entity::ID(77));

    // The conversation ends: the speaker lingers half a second.
    talk->Reset();
    world.sequenceQueue.clear();
    EXPECT_FALSE(talk->IsOpen());
    characters.Update(frame);
    EXPECT_EQ(characters.GetSpeaker(), Entity::ID(77));
    for (int i = 0; i < 5; ++i)
        characters.Update(frame);
    EXPECT_EQ(characters.GetSpeaker(), Entity::ID());
}

} // namespace game_dialogue_test
} // namespace qrn
