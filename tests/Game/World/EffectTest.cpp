/*
 * Checks the starting values and saved form of Effect, and the values WorldText takes from its
 * definition when built. Effects are written to bytes and read into a second object, which shows
 * both what survives and what loading changes on purpose. A block laid out by hand then pins the
 * order of the fields and the errors for bad ones. The text tests edit a definition first and
 * construct the object afterwards, since that is when the values are taken over.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Game/World/Effect.h"
#include "Game/World/WorldText.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace effect_test {

// Every call makes a new definition, so a writer and its reader share no state through it and the
// reader's values must come from the bytes.
std::shared_ptr<EffectDefinition> Sparks()
{
    return std::make_shared<EffectDefinition>();
}

TEST(EffectTest, ANewEffectIsOnAndUnattached)
{
    Effect effect(Sparks());
    EXPECT_EQ(effect.type, EntityType::Effect);
    EXPECT_TRUE(effect.on);
    for (bool flag : {effect.cullOffscreen, effect.persistent, effect.finished, effect.restart, effect.anchorLost,
                      effect.keepWhenFinished, effect.lastFlag})
        EXPECT_FALSE(flag);
    EXPECT_FALSE(effect.attachedId.IsValid());
    EXPECT_EQ(effect.boneName, "");
    EXPECT_EQ(effect.scale, fpVector2(1.0f, 1.0f));
}

// Something in every saved field; `on` is left clear so that the block reads back the same.
void Fill(Effect& effect)
{
    effect.id = Entity::ID(77);
    effect.onEvent = "alarm";
    effect.offEvent = "all_clear";
    effect.toggleEvent = "switch";
    effect.attachedId = Entity::ID(4);
    effect.boneName = mapped_const_string_ref::Intern("Muzzle");
    effect.rotation = 1.25f;
    effect.depth = -3.0f;
    effect.scale = {2.0f, -1.0f};
    effect.cullOffscreen = true;
    effect.persistent = true;
    effect.on = false;
    effect.restart = true;
    effect.keepWhenFinished = true;
    effect.lastFlag = true;
}

TEST(EffectTest, WriteReadWriteGivesTheSameBytes)
{
    Effect effect(Sparks());
    Fill(effect);
    Effect read(Sparks());
    // The first write, the read and the second write must agree byte for byte, so a field that is
    // written but not restored shows up wherever its value in Fill differs from a new effect's.
    // The checks below name a few fields to catch values that were exchanged.
    test::ExpectSameBytesAfterRoundTrip(effect, read);
    EXPECT_EQ(read.offEvent, "all_clear");
    EXPECT_EQ(read.attachedId.value, 4u);
    EXPECT_EQ(read.boneName, "Muzzle");
    EXPECT_EQ(read.depth, -3.0f);
    EXPECT_TRUE(read.keepWhenFinished);
    // Fill leaves this flag clear while setting its neighbours, so a reader that mixes up the flag
    // order can fail here.
    EXPECT_FALSE(read.finished);
}

TEST(EffectTest, AnEventControlledEffectComesBackOff)
{
    struct Case
    {
        bool on;
        const char* onEvent;
        bool onAfterLoad;
    };
    // Loading keeps the on flag if the effect has no on-event, and clears it otherwise. An effect
    // saved as on with "alarm" comes back off, while one saved as on with an empty event stays on.
    const Case cases[] = {
        {true, "alarm", false},
        {true, "", true},
        {false, "alarm", false},
        {false, "", false},
    };
    for (const Case& c : cases) {
        Effect effect(Sparks());
        effect.on = c.on;
        effect.onEvent = c.onEvent;
        effect.restart = true;
        Effect read(Sparks());
        InputArchive input(test::WriteBytes(effect));
        read.Read(input);
        EXPECT_EQ(read.on, c.onAfterLoad) << c.on << " '" << c.onEvent << "'";
        EXPECT_TRUE(read.restart) << "only the on flag changes";
    }
}

TEST(EffectTest, EachErrorFromAFixture)
{
    // The entity part comes from the real writer, so the cases vary nothing but the effect's own
    // fields that follow it.
    const std::vector<std::uint8_t> entity = test::EntityBlockBytes(Effect(Sparks()));
    struct Case
    {
        const char* name;
        std::uint32_t version;
        // A std::string because one case holds a null in the middle. The constructor with a length
        // of 3 keeps all of "a\0b", where a plain C string would end after the "a".
        std::string offEvent;
        std::uint8_t lastFlag;
        const char* error;
    };
    const Case cases[] = {
        {"version 1", 1, "", 0, "Invalid version"},
        {"a flag byte of 2", 0, "", 2, "Invalid bool value"},
        {"an event with a null", 0, std::string("a\0b", 3), 0, "String containing null"},
        {"the good block", 0, "", 1, ""},
    };
    for (const Case& c : cases) {
        test::Bytes b;
        b.data = entity;
        // The off-event is the second of three event strings, followed by the attached id and the
        // bone name. The on-event stays empty, as otherwise loading would clear the on flag and
        // the good block would not be written back unchanged.
        b.Var(c.version).Str("").Str(c.offEvent).Str("").Raw(std::uint32_t(0)).Str("");
        b.Raw(0.0f).Raw(0.0f).Raw(fpVector2(1.0f, 1.0f));
        // One byte per flag, and a reader takes 0 or 1 alone. The fourth is the on flag and the
        // eighth is lastFlag, the one that the cases vary.
        b.Byte(0).Byte(0).Byte(0).Byte(1).Byte(0).Byte(0).Byte(0).Byte(c.lastFlag);
        Effect read(Sparks());
        EXPECT_EQ(test::ReadError(read, b.data), c.error) << c.name;
        if (*c.error == '\0') {
            EXPECT_TRUE(read.on);
            EXPECT_TRUE(read.lastFlag);
            EXPECT_EQ(test::WriteBytes(read), b.data) << "the hand layout is the writer's";
        }
    }
}

TEST(EffectTest, ACutOrFlippedBlockIsCorruptOrValid)
{
    Effect effect(Sparks());
    Fill(effect);
    // The reader is created inside the callback, so what one damaged block leaves in an effect
    // cannot carry over to the next attempt. A changed byte may still form a valid block, which is
    // why a clean read passes too.
    test::ExpectCutOrFlippedIsCorruptOrValid(test::WriteBytes(effect), [](InputArchive& input) {
        Effect read(Sparks());
        read.Read(input);
    });
}

TEST(WorldTextTest, ConstructionTakesItsValuesFromTheDefinition)
{
    struct Case
    {
        const char* name;
        std::function<void(WorldTextDefinition&)> edit;
        std::function<void(const WorldText&)> check;
    };
    const Case cases[] = {
        {"no scale time: the scale",
         [](WorldTextDefinition& d) {
             d.Scale = 1.5f;
             d.ScaleStart = 3.0f;
         },
         [](const WorldText& t) { EXPECT_EQ(t.scale, 1.5f); }},
        {"a scale time: the start scale",
         [](WorldTextDefinition& d) {
             d.Scale = 1.5f;
             d.ScaleStart = 3.0f;
             d.ScaleTime = 0.2f;
         },
         [](const WorldText& t) { EXPECT_EQ(t.scale, 3.0f); }},
        {"fade, motion, colour and icon",
         [](WorldTextDefinition& d) {
             d.Fade = 0.5f;
             d.FadeDelay = 2.0f;
             d.Velocity = {0.0f, -30.0f};
             d.Color = {1.0f, 0.0f, 0.0f, 0.5f};
             d.Icon = mapped_const_string_ref::Intern("skull");
         },
         [](const WorldText& t) {
             EXPECT_TRUE(t.fade.running);
             // The delay is part of the time left but not of the duration: 2.0 + 0.5 = 2.5 seconds
             // remain, of which the fade itself takes 0.5.
             EXPECT_FLOAT_EQ(t.fade.timeLeft, 2.5f);
             EXPECT_FLOAT_EQ(t.fade.duration, 0.5f);
             EXPECT_EQ(t.velocity, fpVector2(0.0f, -30.0f));
             EXPECT_EQ(t.color.r, 1.0f);
             EXPECT_EQ(t.color.a, 0.5f);
             EXPECT_EQ(t.icon, "skull");
             EXPECT_EQ(t.age, 0.0f);
         }},
        {"no text id: no text", [](WorldTextDefinition& d) { d.TextStringId = mapped_const_string_ref::Intern(""); },
         [](const WorldText& t) { EXPECT_EQ(t.text, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto definition = std::make_shared<WorldTextDefinition>();
        c.edit(*definition);
        WorldText text(definition);
        EXPECT_EQ(text.type, EntityType::WorldText);
        c.check(text);
    }

    // A text id the current table lacks gives the table's empty text, as does having no table.
    auto definition = std::make_shared<WorldTextDefinition>();
    definition->TextStringId = mapped_const_string_ref::Intern("hud_no_such_text");
    EXPECT_EQ(WorldText(definition).text, "");
    // Declared here so that the check above runs before this test has a table and the one below
    // runs with one. Moving it up would lose the first case.
    LocalizationHandler localization;
    EXPECT_EQ(WorldText(definition).text, "");
}

} // namespace effect_test
} // namespace qrn
