/*
 * Checks how the character simulator turns the entities of a world into posed and tinted
 * characters. A typical test puts entities into the world, registers them with AddCharacter,
 * advances the clock with Step and reads back the entry or character under the entity's id.
 * Registration already poses a character, so some tests look at results without any step. Later
 * updates work from the time since an entry's last update, which drives animation and the
 * grey-out. Bound children need a second pass after their parents, and one test runs the two
 * passes by hand to see between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/World/Ladder.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/Projectile.h"
#include "tests/Framework/Effects/Particles/ParticleXml.h"
#include "tests/Game/Physics/Characters/CharacterSimulatorSupport.h"

namespace qrn::test {
namespace {

using RigidCharacterSimulatorTest = CharacterSimulatorTest;

TEST_F(RigidCharacterSimulatorTest, RegistersGameObjectsAndPhysicalObjectsOnly)
{
    GameObject& crate = AddObject(ObjectDefinition("crate"), {100.0f, 100.0f});
    // The return value is 1 for an entity that got a character and 0 for one that was refused, as
    // the cases further down show.
    EXPECT_EQ(simulator->AddCharacter(crate), 1);
    RigidCharacter* character = simulator->FindCharacter(crate.id);
    ASSERT_NE(character, nullptr);
    // Posed once at registration: at the entity position, with its drawn bounds.
    EXPECT_EQ(character->position, (fpVector2{100.0f, 100.0f}));
    const CharacterEntry* entry = simulator->FindEntry(crate.id);
    // The world bounds are the local bounds moved to the entity: 100 - 20 = 80, with the width of
    // 40 unchanged.
    EXPECT_FLOAT_EQ(entry->worldBounds.x, 80.0f);
    EXPECT_FLOAT_EQ(entry->worldBounds.width, 40.0f);
    EXPECT_FLOAT_EQ(entry->localBounds.x, -20.0f);
    EXPECT_FLOAT_EQ(entry->localBounds.y, -10.0f);
    EXPECT_FALSE(entry->unit.has_value());
    EXPECT_FALSE(entry->isChild);

    // An empty character name and a name that cannot be found are treated alike: AddCharacter
    // returns 0 and leaves no entry behind, so a later lookup by id gives null.
    GameObject& ghost = AddObject(ObjectDefinition("ghost", ""), {0.0f, 0.0f});
    GameObject& unknown = AddObject(ObjectDefinition("odd", "no_such_character"), {0.0f, 0.0f});
    EXPECT_EQ(simulator->AddCharacter(ghost), 0);
    EXPECT_EQ(simulator->AddCharacter(unknown), 0);
    EXPECT_EQ(simulator->FindEntry(ghost.id), nullptr);
    EXPECT_EQ(simulator->FindEntry(unknown.id), nullptr);

    auto debrisDefinition = std::make_shared<PhysicalObjectDefinition>();
    // This name cannot be loaded, so the part can only get a character if the object's own name is
    // used in its place.
    debrisDefinition->Visuals.RigidCharacter = Name("no_such_character");
    debrisDefinition->Visuals.Scale = {2.0f, 3.0f};
    debrisDefinition->Visuals.Depth = 0.25f;
    auto debris = std::make_unique<PhysicalObject>(debrisDefinition);
    debris->rigidCharacter = Name(kBox); // its own name wins over the visual's
    debris->scale = {-1.0f, 1.0f};
    PhysicalObject& part = Add(std::move(debris), {300.0f, 200.0f});
    EXPECT_EQ(simulator->AddCharacter(part), 1);
    RigidCharacter* partCharacter = simulator->FindCharacter(part.id);
    ASSERT_NE(partCharacter, nullptr);
    // The object's scale multiplies the visual's per axis: 2 * -1 = -2 and 3 * 1 = 3. A negative
    // factor therefore mirrors the part and keeps its size.
    EXPECT_EQ(partCharacter->scale, (fpVector2{-2.0f, 3.0f}));
    EXPECT_FLOAT_EQ(partCharacter->depth, 0.25f);

    // A ladder is an entity too, but neither a game object nor a physical object, so it is refused
    // without an entry.
    Ladder& text = Add(std::make_unique<Ladder>(), {0.0f, 0.0f});
    EXPECT_EQ(simulator->AddCharacter(text), 0);
    EXPECT_EQ(simulator->FindEntry(text.id), nullptr);

    // Removal goes by entity id and must leave the other entries in place.
    simulator->RemoveCharacter(crate.id);
    EXPECT_EQ(simulator->FindCharacter(crate.id), nullptr);
    EXPECT_NE(simulator->FindCharacter(part.id), nullptr);
}

TEST_F(RigidCharacterSimulatorTest, UnitsGetMotionStateAndAimedCompoundsUnlessTheyTurnABone)
{
    auto definition = std::make_shared<ActorDefinition>();
    definition->Name = Name("trooper");
    definition->Visuals.RigidCharacter = Name(kBox);
    Actor& trooper = Add(std::make_unique<Actor>(definition), {100.0f, 100.0f});
    EXPECT_NE(simulator->AddCharacter(trooper), 0);
    const CharacterEntry* entry = simulator->FindEntry(trooper.id);
    ASSERT_NE(entry, nullptr);
    // Only the unit carries this motion state; the crate in the test before has an entry whose
    // unit is empty.
    ASSERT_TRUE(entry->unit.has_value());
    EXPECT_EQ(entry->character->player.nested.size(), 3u);

    // The definition is copied, so the bone to turn is the only difference between the two units.
    // Naming one is enough to leave the nested players out.
    auto turning = std::make_shared<ActorDefinition>(*definition);
    turning->RotateBone = Name("Root");
    Actor& turret = Add(std::make_unique<Actor>(turning), {200.0f, 100.0f});
    simulator->AddCharacter(turret);
    ASSERT_NE(simulator->FindEntry(turret.id), nullptr);
    EXPECT_TRUE(simulator->FindEntry(turret.id)->character->player.nested.empty());
}

TEST_F(RigidCharacterSimulatorTest, DefaultAttachmentsReplaceRequestsOfTheirNameAndAreBuilt)
{
    auto definition = ObjectDefinition("lamp");
    AttachmentInfo shade;
    shade.Name = Name("Shade");
    shade.Bone = Name("Root");
    shade.Kind = AttachmentKind::Definition;
    shade.Content = Name(kBox);
    shade.Depth = 0.5f;
    definition->Attachments.push_back(shade);
    GameObject& lamp = AddObject(definition, {100.0f, 100.0f});
    // This request has the same name as the definition's attachment but a character that cannot be
    // loaded. If it survived registration, no shade could be built.
    VisualAttachment old;
    old.name = Name("Shade");
    old.visual.RigidCharacter = Name("no_such_character");
    lamp.AddAttachment(old);
    VisualAttachment broken;
    broken.name = Name("Bulb");
    broken.visual.RigidCharacter = Name("no_such_character");
    lamp.AddAttachment(broken);

    simulator->AddCharacter(lamp);
    // The two requests stay two: the shade is overwritten in its slot, and the bulb remains in the
    // list although nothing can be built for it.
    ASSERT_EQ(lamp.attachments.size(), 2u);
    EXPECT_EQ(lamp.attachments[0].visual.RigidCharacter, Name(kBox));
    // Registration has already built the list, so the flag must be clear; left set, it would ask
    // for the same work again at the next update.
    EXPECT_FALSE(lamp.attachmentsChanged);
    RigidCharacter* character = simulator->FindCharacter(lamp.id);
    ASSERT_EQ(character->attachments.size(), 1u); // the unknown bulb is skipped
    const RigidCharacter::Attachment& attached = character->attachments[0];
    EXPECT_EQ(attached.name, "Shade");
    // The attachment keeps its kind as a bit mask, which GetBoneTransform later compares with the
    // mask of its caller.
    EXPECT_EQ(attached.mask, static_cast<std::uint32_t>(AttachmentKind::Definition));
    EXPECT_FLOAT_EQ(attached.character->depth, 0.5f);
    const AnimationPlayer& player = attached.character->player;
    ASSERT_EQ(player.tracks.size(), 1u);
    // Tracks refer to animations by index, so the expected index is looked up by name in the
    // attachment's own definition, not in the lamp's.
    EXPECT_EQ(player.tracks[0].index,
              RigidCharacterDefinition::Find(attached.character->GetDefinition().animationIndex, "Idle"));
    EXPECT_EQ(player.tracks[0].mode, PlayMode::Loop);

    // A changed request list is rebuilt at the next update.
    lamp.RemoveAttachments(Name("Shade"));
    // Only the attachments are rebuilt. The lamp's character object stays the same, which is why
    // the pointer taken before the step can still be read.
    Step(0.1f);
    EXPECT_TRUE(character->attachments.empty());
}

TEST_F(RigidCharacterSimulatorTest, ADefaultAttachmentReplacesEveryRequestOfItsNameInThePlaceOfTheFirst)
{
    AttachmentInfo shade;
    shade.Name = Name("Shade");
    shade.Bone = Name("Root");
    shade.Kind = AttachmentKind::Definition;
    shade.Content = Name(kBox);
    // The second round uses a character that cannot be loaded, to show that the request list is
    // merged even when registration fails.
    for (const char* character : {kBox, "no_such_character"}) {
        auto definition = ObjectDefinition("lamp", character);
        definition->Attachments.push_back(shade);
        GameObject& lamp = AddObject(definition, {100.0f, 100.0f});
        VisualAttachment request;
        // Two of the four requests are called Shade. The first of them is overwritten by the
        // default and the second dropped, so Bulb, Shade, Cord, Shade becomes Bulb, Shade, Cord.
        for (const char* name : {"Bulb", "Shade", "Cord", "Shade"}) {
            request.name = Name(name);
            request.visual.RigidCharacter = Name("no_such_character");
            lamp.AddAttachment(request);
        }
        // AddAttachment may have raised the flag. Clearing it here makes the value read below the
        // work of AddCharacter alone.
        lamp.attachmentsChanged = false;

        simulator->AddCharacter(lamp);
        ASSERT_EQ(lamp.attachments.size(), 3u) << character;
        EXPECT_EQ(lamp.attachments[0].name, "Bulb");
        EXPECT_EQ(lamp.attachments[1].name, "Shade");
        EXPECT_EQ(lamp.attachments[1].visual.RigidCharacter, Name(kBox));
        EXPECT_EQ(lamp.attachments[2].name, "Cord");
        // Built at once when the character exists; else left for a rebuild.
        EXPECT_EQ(lamp.attachmentsChanged, simulator->FindCharacter(lamp.id) == nullptr) << character;
    }
}

TEST_F(RigidCharacterSimulatorTest, ChildrenAreUpdatedAfterTheirParentAndTakeItsColour)
{
    GameObject& parent = AddObject(ObjectDefinition("turret"), {100.0f, 100.0f});
    GameObject& child = AddObject(ObjectDefinition("gun"), {120.0f, 100.0f});
    // The binding maps the child's id to its parent's id and a bone. It is set before AddCharacter
    // because the entry is expected to be marked as a child straight after registration.
    world.entityBindings[static_cast<std::int32_t>(child.id.value)] = {static_cast<std::int32_t>(parent.id.value),
                                                                       Name("Root")};
    simulator->AddCharacter(parent);
    simulator->AddCharacter(child);
    EXPECT_TRUE(simulator->FindEntry(child.id)->isChild);
    // With a step of a whole second the parent's grey-out reaches its full 1.0 in one update,
    // which makes its tint black.
    parent.grayedOutAmount = 1.0f;
    FrameTime frame;
    frame.dt = 1.0f;
    simulator->Update(frame);
    // The first pass leaves the child alone.
    EXPECT_EQ(simulator->FindEntry(child.id)->lastUpdateTime, 0.0);
    EXPECT_EQ(simulator->FindEntry(parent.id)->lastUpdateTime, 1.0);
    // The child has to come second: it reads the parent's tint, and run earlier it would take the
    // colour of the previous frame.
    simulator->UpdateChildren(frame);
    EXPECT_EQ(simulator->FindEntry(child.id)->lastUpdateTime, 1.0);
    // The child is not greyed itself, so its own colour is white. Multiplied by the parent's black
    // it gives 0 in red, while 1 * 1 keeps it opaque.
    const Color4 colour = simulator->FindCharacter(child.id)->tint;
    EXPECT_FLOAT_EQ(colour.r, 0.0f); // times the black parent
    EXPECT_FLOAT_EQ(colour.a, 1.0f);
}

TEST_F(RigidCharacterSimulatorTest, TextureDecksPickTheSameSetForTheSameIdAndSeed)
{
    // Sets of "Body" textures; a set's name tells which one was picked.
    const auto deck = [](std::initializer_list<const char*> names) {
        TextureDeck sets;
        for (const char* name : names)
            sets.push_back({{Name("Body"), Name(name)}});
        return sets;
    };
    auto withEmpty = ObjectDefinition("crate_a");
    withEmpty->Visuals.TextureDecks = {deck({"a0.png", "a1.png"}), TextureDeck{}, deck({"b0.png", "b1.png", "b2.png"})};
    auto plain = ObjectDefinition("crate_b");
    plain->Visuals.TextureDecks = {deck({"a0.png", "a1.png"}), deck({"b0.png", "b1.png", "b2.png"})};

    // id 1, seed 1: s = 36969, t = 18000, v = 36969 * 65536 + 18000 = 2422818384, over 2^32 about 0.564.
    GameObject& first = AddObject(withEmpty, {0.0f, 0.0f}, 1);
    // Objects otherwise draw their seed from the random generator, so it is pinned here to make
    // the pick repeatable.
    first.seed = 1;
    simulator->AddCharacter(first);
    // Three decks lead to two fetches, because the empty one has nothing to pick from.
    EXPECT_EQ(fetched.size(), 2u);
    // The fraction 0.564 times the two sets of this deck is about 1.13, which rounds down to index
    // 1, the set a1.png.
    EXPECT_EQ(fetched.at(0), "Characters/a1.png");
    const std::string secondPick = fetched.at(1);
    // Both decks hold a set for the part Body, so the later deck's texture is the one that stays
    // on the quad.
    EXPECT_EQ(simulator->FindCharacter(first.id)->GetQuadTexture(0).name.str(), secondPick);
    simulator->RemoveCharacter(first.id);
    // The id has to be free again before the next object can take the same one.
    world.registry.Unregister(first);

    // The same id and seed without the empty deck pick the same two sets.
    fetched.clear();
    GameObject& again = AddObject(plain, {0.0f, 0.0f}, 1);
    again.seed = 1;
    simulator->AddCharacter(again);
    // Equal second picks prove that an empty deck uses up no random number. If it did, the deck
    // after it would pick from a later number of the sequence.
    EXPECT_EQ(fetched, (std::vector<std::string>{"Characters/a1.png", secondPick}));

    // A texture that does not exist leaves the part as it was.
    auto missing = ObjectDefinition("crate_c");
    missing->Visuals.TextureDecks = {deck({"missing.png"})};
    // An id of its own: the counter would hand out 1, which the object above still holds.
    GameObject& third = AddObject(missing, {0.0f, 0.0f}, 2);
    simulator->AddCharacter(third);
    EXPECT_EQ(simulator->FindCharacter(third.id)->GetQuadTexture(0).name.str(), "Characters/Body");
}

TEST_F(RigidCharacterSimulatorTest, AnEntryOffScreenCatchesUpInOneUpdate)
{
    auto definition = ObjectDefinition("crate");
    definition->Visuals.SimpleAnimation = Name("Loop");
    GameObject& crate = AddObject(definition, {100.0f, 100.0f});
    simulator->AddCharacter(crate);
    RigidCharacter& character = *simulator->FindCharacter(crate.id);
    Step(0.1f);
    ASSERT_EQ(character.player.tracks.size(), 1u);
    EXPECT_NEAR(character.player.tracks[0].time, 0.1f, 1e-5f);

    // Off screen for 10 s: the grown view ends 60 beyond the visible rectangle.
    crate.SetPosition({2000.0f, 100.0f});
    Step(0.1f); // the bounds of the last update still overlap
    const float left = character.player.tracks[0].time;
    Step(0.1f, 100);
    // The hundred steps advance the clock but leave the animation alone, so its time has to match
    // exactly.
    EXPECT_FLOAT_EQ(character.player.tracks[0].time, left);
    crate.SetPosition({100.0f, 100.0f});
    Step(0.1f);
    // The skipped 100 * 0.1 s and this step's 0.1 s are made up at once, 10.1 s in all. The
    // tolerance is wider here because many small float steps add up.
    EXPECT_NEAR(character.player.tracks[0].time, left + 10.1f, 1e-3f);
    EXPECT_EQ(simulator->FindEntry(crate.id)->lastUpdateTime, simulator->GetClock());

    // Just inside the grown view counts; active entities count wherever they are.
    crate.SetPosition({-79.0f, 100.0f});
    // The box reaches 20 to each side, so its right edge lies at -79 + 20 = -59, one unit inside
    // the grown view's edge at -60.
    Step(0.1f);
    crate.SetPosition({5000.0f, 100.0f});
    // Two steps are needed: the first may still update the crate on the strength of its old
    // bounds, and only the second is sure to pass it over.
    Step(0.1f, 2);
    const double seen = simulator->FindEntry(crate.id)->lastUpdateTime;
    EXPECT_LT(seen, simulator->GetClock());
    world.activeEntityIds = {crate.id.value};
    Step(0.1f);
    EXPECT_EQ(simulator->FindEntry(crate.id)->lastUpdateTime, simulator->GetClock());
}

TEST_F(RigidCharacterSimulatorTest, AFarObjectIsUpdatedTheStepItsAnimationStarts)
{
    GameObject& crate = AddObject(ObjectDefinition("crate"), {5000.0f, 100.0f});
    simulator->AddCharacter(crate);
    Step(0.5f);
    // Registration poses the character but does not count as an update, so the time stays 0 for an
    // object that has been out of view from the start.
    EXPECT_EQ(simulator->FindEntry(crate.id)->lastUpdateTime, 0.0);
    crate.animationStarted = true;
    Step(0.5f);
    // The entry takes the clock after two steps of 0.5 s. The started animation alone brings it
    // in, since the crate has not moved.
    EXPECT_EQ(simulator->FindEntry(crate.id)->lastUpdateTime, 1.0);
}

TEST_F(RigidCharacterSimulatorTest, TheLastSpeakerKeepsTalkingHalfASecond)
{
    dialogueOpen = true;
    conversationSpeaker = 42;
    Step(0.1f);
    EXPECT_EQ(simulator->GetSpeaker().value, 42u);
    dialogueOpen = false;
    // Four steps make 0.4 s since the dialogue closed, still within the half second. The fifth
    // step reaches 0.5 s, and the speaker falls back to id 0, which means nobody.
    Step(0.1f, 4);
    EXPECT_EQ(simulator->GetSpeaker().value, 42u);
    Step(0.1f);
    EXPECT_EQ(simulator->GetSpeaker().value, 0u);
    // Opening again restarts the linger.
    dialogueOpen = true;
    Step(0.1f);
    dialogueOpen = false;
    Step(0.1f);
    EXPECT_EQ(simulator->GetSpeaker().value, 42u);
    // One closed step has passed since the dialogue was reopened, so the linger counts 0.1 s and
    // does not go on from the earlier 0.5 s.
    EXPECT_NEAR(simulator->GetSpeakerLinger(), 0.1f, 1e-6f);
}

TEST_F(RigidCharacterSimulatorTest, GreyOutMovesAtFadeSpeedAndStopsAtTheTarget)
{
    GameObject& crate = AddObject(ObjectDefinition("crate"), {100.0f, 100.0f});
    simulator->AddCharacter(crate);
    const Constants& constants = Constants::GetDefault();
    crate.grayedOutAmount = 0.4f;
    const float dt = 0.05f;
    Step(dt);
    const CharacterEntry& entry = *simulator->FindEntry(crate.id);
    // One step moves the amount by speed times dt, not straight to the target. The check after it
    // makes sure that the target has not been reached yet, or the first comparison would say
    // nothing about speed.
    EXPECT_NEAR(entry.grayOutAmount, constants.GrayedOutFadeSpeed * dt, 1e-6f);
    EXPECT_LT(entry.grayOutAmount, 0.4f);
    // Ten more steps would carry the amount past 0.4, so an exact 0.4 shows that it is held at the
    // target.
    Step(dt, 10);
    EXPECT_FLOAT_EQ(entry.grayOutAmount, 0.4f);
    // Blended toward black by the amount.
    EXPECT_NEAR(simulator->FindCharacter(crate.id)->tint.g, 0.6f, 1e-6f);
    crate.grayedOutAmount = 0.0f;
    Step(dt);
    EXPECT_NEAR(entry.grayOutAmount, 0.4f - constants.GrayedOutFadeSpeed * dt, 1e-6f);
}

TEST_F(RigidCharacterSimulatorTest, ObjectsAShotPassesThroughAreGreyedWhileThePlayerActs)
{
    auto crates = ObjectDefinition("crate");
    // The barrel can only be matched by its id and the crate only by its definition's name, which
    // tests the two ways of being ignored apart from each other.
    GameObject& hit = AddObject(ObjectDefinition("barrel"), {100.0f, 100.0f});
    GameObject& sameKind = AddObject(crates, {200.0f, 100.0f});
    GameObject& other = AddObject(ObjectDefinition("lamp"), {300.0f, 100.0f});
    auto unitDefinition = std::make_shared<ActorDefinition>();
    // Both units share the name crate with the ignored definition, and the busy one is listed by
    // id as well. They must still keep their colour, one because it is busy and the other because
    // it is its turn.
    unitDefinition->Name = Name("crate");
    unitDefinition->Visuals.RigidCharacter = Name(kBox);
    Actor& busyUnit = Add(std::make_unique<Actor>(unitDefinition), {400.0f, 100.0f});
    busyUnit.busy = true;
    Actor& active = Add(std::make_unique<Actor>(unitDefinition), {500.0f, 100.0f});
    world.turnOrder = {static_cast<std::int32_t>(active.id.value)};
    for (Entity* entity : std::initializer_list<Entity*>{&hit, &sameKind, &other, &busyUnit, &active})
        simulator->AddCharacter(*entity);

    auto shot = std::make_unique<Projectile>(std::make_shared<ProjectileDefinition>());
    shot->ignoredEntities = {hit.id, busyUnit.id};
    shot->ignoredDefinition = "crate";
    Add(std::move(shot), {0.0f, 0.0f});

    // Not the player's turn: nothing is ignored.
    world.factionIndex = 1;
    // A step of a full second leaves the fade time to reach its target, so a 0 here means that no
    // target was set.
    Step(1.0f);
    EXPECT_FALSE(simulator->IsIgnored(hit.id));
    EXPECT_EQ(simulator->FindEntry(hit.id)->grayOutAmount, 0.0f);

    world.factionIndex = 0;
    Step(1.0f);
    const float ignored = Constants::GetDefault().GrayedOutAmountIgnored;
    EXPECT_TRUE(simulator->IsIgnored(hit.id));
    EXPECT_EQ(simulator->GetIgnoredKind(), "crate");
    EXPECT_FLOAT_EQ(simulator->FindEntry(hit.id)->grayOutAmount, ignored);
    EXPECT_FLOAT_EQ(simulator->FindEntry(sameKind.id)->grayOutAmount, ignored);
    EXPECT_EQ(simulator->FindEntry(other.id)->grayOutAmount, 0.0f);
    EXPECT_EQ(simulator->FindEntry(busyUnit.id)->grayOutAmount, 0.0f);
    EXPECT_EQ(simulator->FindEntry(active.id)->grayOutAmount, 0.0f);
}

TEST_F(RigidCharacterSimulatorTest, AlphaFollowsFadeTransparencyAndHitFlash)
{
    GameObject& crate = AddObject(ObjectDefinition("crate"), {100.0f, 100.0f});
    simulator->AddCharacter(crate);
    RigidCharacter& character = *simulator->FindCharacter(crate.id);
    // A timer that never started (0.8 of 0.8 left) draws fully.
    Step(0.1f);
    EXPECT_FLOAT_EQ(character.tint.a, 1.0f);

    struct Case
    {
        float timeLeft;
        std::uint8_t kind;
        float transparency;
        float alpha;
    };
    // The alpha is the time left over 0.8, times one minus the transparency: 0.2 / 0.8 = 0.25, and
    // half of that is 0.125. A negative time is held at 0. Kinds 11 and 12 hide the object
    // whatever time is left; by time alone those rows would give 0.5 and 1.
    for (const Case& c : {Case{0.2f, 0, 0.0f, 0.25f}, Case{0.2f, 0, 0.5f, 0.125f}, Case{-1.0f, 0, 0.0f, 0.0f},
                          Case{0.4f, 12, 0.0f, 0.0f}, Case{0.8f, 11, 0.0f, 0.0f}}) {
        crate.fade.timeLeft = c.timeLeft;
        crate.fade.kind = c.kind;
        crate.fadeOutLevel = c.transparency;
        Step(0.1f);
        EXPECT_FLOAT_EQ(character.tint.a, c.alpha) << c.timeLeft << " " << int(c.kind) << " " << c.transparency;
    }

    // The last case left the object hidden, so the timer and the transparency go back to their
    // defaults before the flash is looked at.
    crate.fade = FadeTimer{};
    crate.fadeOutLevel = 0.0f;
    world.hitFlashes.push_back({crate.id, 0.25f, 1.0f});
    Step(0.1f);
    EXPECT_FLOAT_EQ(character.tint.r, 1.0f);
    // The flash blends the tint toward red by 0.25: red stays at 1, and green and blue drop to 1 -
    // 0.25 = 0.75.
    EXPECT_FLOAT_EQ(character.tint.g, 0.75f);
    EXPECT_FLOAT_EQ(character.tint.b, 0.75f);
}

TEST_F(RigidCharacterSimulatorTest, FacingTurnsOrMirrorsByDirectionMode)
{
    auto rotating = ObjectDefinition("turret");
    rotating->Visuals.Rotation = 0.5f;
    auto flipping = ObjectDefinition("sign");
    flipping->DirectionMode = DirectionMode::FlipX;
    flipping->Visuals.Scale = {2.0f, 1.0f};
    GameObject& turret = AddObject(rotating, {100.0f, 100.0f});
    GameObject& sign = AddObject(flipping, {200.0f, 100.0f});
    turret.direction = {0.0f, -1.0f};
    sign.direction = {-1.0f, 0.0f};
    simulator->AddCharacter(turret);
    simulator->AddCharacter(sign);
    // The direction (0, -1) is a turn of 1.5 pi when angles are counted from 0 upward, and the
    // visual's own rotation of 0.5 is added to it.
    EXPECT_FLOAT_EQ(simulator->FindCharacter(turret.id)->angle, 0.5f + 1.5f * std::numbers::pi_v<float>);
    // A flipping object facing left negates its horizontal scale, 2 to -2, and is not turned, so
    // its angle stays 0.
    EXPECT_EQ(simulator->FindCharacter(sign.id)->scale, (fpVector2{-2.0f, 1.0f}));
    EXPECT_FLOAT_EQ(simulator->FindCharacter(sign.id)->angle, 0.0f);
}

TEST_F(RigidCharacterSimulatorTest, HoverBobsAndACharacterWithoutVisiblePartsHasZeroBounds)
{
    auto hovering = ObjectDefinition("drone");
    hovering->Visuals.HoverEffect = true;
    hovering->Visuals.Offset = {5.0f, 0.0f};
    GameObject& drone = AddObject(hovering, {100.0f, 100.0f});
    simulator->AddCharacter(drone);
    Step(0.5f);
    // The entity id shifts the phase of the wave, so objects with different ids do not bob in
    // step. The lift is (0.4 +- 0.15) * 60, between 15 and 33 units upward, as y grows downward.
    const float wave = std::sin(0.5f * 0.9f + static_cast<float>(drone.id.value));
    const RigidCharacter& character = *simulator->FindCharacter(drone.id);
    EXPECT_NEAR(character.position.x, 105.0f, 1e-4f);
    EXPECT_NEAR(character.position.y, 100.0f - (wave * 0.15f + 0.4f) * 60.0f, 1e-3f);

    CharacterSketch bare;
    // A single bone with no quad leaves nothing to measure. The bounds then shrink to a point at
    // the entity and do not stay at some unset value.
    bare.AddBone("Root", 0);
    const std::string bareName = WriteCharacter(bare.Build(), "bare");
    GameObject& marker = AddObject(ObjectDefinition("marker", bareName.c_str()), {300.0f, 200.0f});
    simulator->AddCharacter(marker);
    const fpRect bounds = simulator->FindEntry(marker.id)->worldBounds;
    EXPECT_EQ(bounds.x, 300.0f);
    EXPECT_EQ(bounds.y, 200.0f);
    EXPECT_EQ(bounds.width, 0.0f);
    EXPECT_EQ(bounds.height, 0.0f);
}

TEST_F(RigidCharacterSimulatorTest, BoneTransformsOfOwnBonesAndAttachments)
{
    auto definition = ObjectDefinition("lamp");
    AttachmentInfo shade;
    shade.Name = Name("Shade");
    shade.Bone = Name("Root");
    shade.Kind = AttachmentKind::Hat;
    shade.Content = Name(kBox);
    definition->Attachments.push_back(shade);
    GameObject& lamp = AddObject(definition, {100.0f, 50.0f});
    simulator->AddCharacter(lamp);
    BoneTransform out;
    // An id without an entry is answered with false, so a caller need not check for a character
    // first.
    EXPECT_FALSE(simulator->GetBoneTransform(Entity::ID(999), "Root", out, -1));
    ASSERT_TRUE(simulator->GetBoneTransform(lamp.id, "Root", out, -1));
    EXPECT_EQ(out.GetTranslation(), (fpVector2{100.0f, 50.0f}));
    EXPECT_TRUE(simulator->GetBoneTransform(lamp.id, "Root", out, 2)); // the hat's mask 6 shares bit 2
    // The mask 1 shares no bit with the hat's 6. The lamp has a Root of its own, but that does not
    // answer for this mask either.
    EXPECT_FALSE(simulator->GetBoneTransform(lamp.id, "Root", out, 1));
    EXPECT_FALSE(simulator->GetBoneTransform(lamp.id, "Hand", out, -1));
}

TEST_F(RigidCharacterSimulatorTest, CharacterEffectsFollowTheProgramsParticleQuality)
{
    // A sibling of the in-game particle file: an effect shown from quality 1 up, on the empty of a box.
    WriteContentFile(ContentDir(), "Effects/ingame_gated.pe",
                     File(Effect("gated", Param("QualityLevel", "1") + Param("EmitterLoop", "1"))));
    // The definition table is shared by the whole program, so it is emptied before loading and
    // once more at the end, to keep fx_gated out of other tests.
    ClearTable<EffectDefinition>();
    LoadElements<EffectDefinition>(Element<EffectDefinition>("fx_gated", "<ParticleEffect>gated</ParticleEffect>"));
    IrcDescription lamp = BoxCharacter();
    // The link runs in two stages: the empty's Particle property names the effect definition
    // fx_gated, and that definition names the particle effect gated.
    lamp.empties = {{"Flame", 0, {}, {{"Particle", "fx_gated"}}}};
    const std::string name = WriteCharacter(lamp, "lamp");

    std::int32_t quality = 0;
    RigidCharacterHooks hooks;
    // The simulator keeps this pointer and reads through it later, so the variable has to outlive
    // it. Declared first, it is destroyed last.
    hooks.particleQualityLevel = &quality;
    RigidCharacterSimulator gated(assets.get(), world, hooks);
    CharacterEntry* entry = gated.CreateEntry(Entity::ID(77), name);
    ASSERT_NE(entry, nullptr);
    // The cast below is unchecked, so the kind has to be confirmed before the character is read as
    // a HandledRigidCharacter.
    ASSERT_EQ(entry->character->kind, HandledRigidCharacter::kKind);
    const auto& parts = static_cast<const HandledRigidCharacter&>(*entry->character).parts;
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_FALSE(parts[0].effect->IsEnabled());
    // The level is followed as it changes, not copied.
    quality = 1;
    EXPECT_TRUE(parts[0].effect->IsEnabled());
    // Without a level the default (the highest) shows it.
    RigidCharacterSimulator plain(assets.get(), world);
    const auto& plainParts =
        static_cast<const HandledRigidCharacter&>(*plain.CreateEntry(Entity::ID(78), name)->character).parts;
    ASSERT_EQ(plainParts.size(), 1u);
    EXPECT_TRUE(plainParts[0].effect->IsEnabled());
    ClearTable<EffectDefinition>();
}

} // namespace
} // namespace qrn::test
