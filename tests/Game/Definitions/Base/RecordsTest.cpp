// Shared value records read from definition elements.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "Game/Definitions/Base/AnchorCorner.h"
#include "Game/Definitions/Base/CameraShakeInfo.h"
#include "Game/Definitions/Base/DamageInfo.h"
#include "Game/Definitions/Base/EventAction.h"
#include "Game/Definitions/Base/VisualInfo.h"
#include "tests/Support/XmlText.h"

namespace qrn {
namespace records_test {

// Gives expected values the interned type of the record fields, so that the two sides compare
// directly.
mapped_const_string_ref Name(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

using test::XmlText;

// Definitions that leave out a child rely on these defaults, so changing one changes the meaning
// of existing elements.
TEST(DamageInfo, AnAmountAloneKeepsEveryDefault)
{
    DamageInfo d;
    // The temporary XmlText lives until the end of this statement, so the node taken from it stays
    // usable during the read.
    DamageInfo::Read(XmlText("<Damage><Amount>7</Amount></Damage>").Root(), d);
    EXPECT_EQ(d.Amount, 7);
    EXPECT_EQ(d.AmountExtra, 0);
    // The factors default to 1, which leaves a product unchanged.
    EXPECT_FLOAT_EQ(d.DamageMultiplier, 1.0f);
    EXPECT_EQ(d.DamageType, Name(""));
    EXPECT_FLOAT_EQ(d.DamageRadius, 0.0f);
    EXPECT_TRUE(d.DamageRadiusFalloff);
    EXPECT_FALSE(d.CanDirectKill);
    EXPECT_TRUE(d.CanCrit);
    // The record holds 1 minus the chance of a critical hit, so 1 here means a chance of 0, even
    // though CanCrit is true.
    EXPECT_FLOAT_EQ(d.CritFactor, 1.0f);
    EXPECT_EQ(d.CritAmount, 0);
    EXPECT_FLOAT_EQ(d.ModifierFactor, 1.0f);
    EXPECT_TRUE(d.DisplaySeparately);
    EXPECT_TRUE(d.OnHit.empty());
}

TEST(DamageInfo, ReadsEveryChild)
{
    DamageInfo d;
    // The space before -3 is deliberate: leading blanks must not spoil a number. The flags are
    // written in several forms, with false, f and 0 all read as false.
    DamageInfo::Read(XmlText("<Damage><Amount> -3</Amount><AmountExtra>2</AmountExtra>"
                             "<DamageMultiplier>1.5</DamageMultiplier><DamageType>Energy</DamageType>"
                             "<DamageMaterialType>laser</DamageMaterialType><DamageRadius>80</DamageRadius>"
                             "<DamageRadiusFalloff>false</DamageRadiusFalloff><CanDirectKill>1</CanDirectKill>"
                             "<CanCrit>f</CanCrit><CritAmount>4</CritAmount><ModifierFactor>0.5</ModifierFactor>"
                             "<DisplaySeparately>0</DisplaySeparately>"
                             "<OnHit ApplyModifier='burn' ApplyModifierChance='0.25'/><OnHit ApplyModifier='stun'/>"
                             "</Damage>")
                         .Root(),
                     d);
    EXPECT_EQ(d.Amount, -3);
    EXPECT_EQ(d.AmountExtra, 2);
    EXPECT_FLOAT_EQ(d.DamageMultiplier, 1.5f);
    EXPECT_EQ(d.DamageType, Name("Energy"));
    EXPECT_EQ(d.DamageMaterialType, Name("laser"));
    EXPECT_FLOAT_EQ(d.DamageRadius, 80.0f);
    EXPECT_FALSE(d.DamageRadiusFalloff);
    EXPECT_TRUE(d.CanDirectKill);
    EXPECT_FALSE(d.CanCrit);
    EXPECT_EQ(d.CritAmount, 4);
    EXPECT_FLOAT_EQ(d.ModifierFactor, 0.5f);
    EXPECT_FALSE(d.DisplaySeparately);
    ASSERT_EQ(d.OnHit.size(), 2u);
    EXPECT_EQ(d.OnHit[0].ApplyModifier, Name("burn"));
    EXPECT_FLOAT_EQ(d.OnHit[0].ApplyModifierChance, 0.25f);
    EXPECT_EQ(d.OnHit[1].ApplyModifier, Name("stun"));
    // An OnHit that names no chance gets 1, so its modifier is not made less likely by leaving the
    // attribute out.
    EXPECT_FLOAT_EQ(d.OnHit[1].ApplyModifierChance, 1.0f);
}

// The file gives the chance of a critical hit; the record keeps 1 minus it.
TEST(DamageInfo, CritFactorStoresTheChanceOfANormalHit)
{
    // One read onto a record that already holds a factor, as happens when values are inherited.
    struct Case
    {
        float stored;      // before the read
        const char* child; // the element's children
        float expected;
    };
    const std::vector<Case> cases = {
        {1.0f, "<CritFactor>0.25</CritFactor>", 0.75f},
        {0.75f, "<CritFactor>0.25</CritFactor>", 0.75f}, // the same element read again
        {1.0f, "<CritFactor>1</CritFactor>", 0.0f},      // always critical
        {1.0f, "<CritFactor>0</CritFactor>", 1.0f},      // never critical
        {0.5f, "<CritFactor>0.5</CritFactor>", 0.5f},    // a chance equal to the inherited factor
        {0.4f, "<Amount>1</Amount>", 0.4f},              // absent: kept
    };
    // A chance of 0.25 gives 1 - 0.25 = 0.75. Reading the same element onto 0.75 must give 0.75
    // again, so the result has to come from the element and not from inverting what is stored. The
    // row with 0.5 onto 0.5 shows that a value equal to the stored one still counts as given.
    for (const Case& c : cases) {
        DamageInfo d;
        // The factor is planted before the read to play the part of an inherited value.
        d.CritFactor = c.stored;
        DamageInfo::Read(XmlText(std::string("<Damage>") + c.child + "</Damage>").Root(), d);
        EXPECT_FLOAT_EQ(d.CritFactor, c.expected) << c.child << " onto " << c.stored;
    }
}

TEST(DamageInfo, OnHitEntriesAppendToTheRecords)
{
    DamageInfo d;
    // Stands for a modifier that was already in the record before this element is read.
    d.OnHit.push_back(OnHitModifier{Name("inherited"), 0.5f});
    DamageInfo::Read(XmlText("<Damage><OnHit ApplyModifier='a'/><OnHit/></Damage>").Root(), d);
    // One planted record and two read ones make three. The OnHit without attributes still adds a
    // record, with an empty name.
    ASSERT_EQ(d.OnHit.size(), 3u);
    EXPECT_EQ(d.OnHit[0].ApplyModifier, Name("inherited"));
    EXPECT_EQ(d.OnHit[1].ApplyModifier, Name("a"));
    EXPECT_EQ(d.OnHit[2].ApplyModifier, Name(""));
}

TEST(VisualInfo, ReadsTheRigidCharacterAndAnimations)
{
    VisualInfo v;
    // Offset uses a comma and a space between its numbers and Scale only a space, so both
    // notations are covered.
    VisualInfo::Read(XmlText("<Visuals><RigidCharacter Offset='3, 4' Scale='2 3' Depth='0.5' Rotation='1'>bot"
                             "</RigidCharacter><RenderPriority>12</RenderPriority><Animation>walker</Animation>"
                             "<SimpleAnimation PlayOnce='t'>spin</SimpleAnimation><HoverEffect>1</HoverEffect>"
                             "</Visuals>")
                         .Root(),
                     v);
    EXPECT_EQ(v.RigidCharacter, Name("bot"));
    EXPECT_FLOAT_EQ(v.Offset.x, 3.0f);
    EXPECT_FLOAT_EQ(v.Offset.y, 4.0f);
    // Scale is written as two numbers, 2 and 3, but the first is used for x and y alike.
    // TransformInfo below keeps both.
    EXPECT_FLOAT_EQ(v.Scale.x, 2.0f); // one number for both axes
    EXPECT_FLOAT_EQ(v.Scale.y, 2.0f);
    EXPECT_FLOAT_EQ(v.Depth, 0.5f);
    EXPECT_FLOAT_EQ(v.Rotation, 1.0f);
    EXPECT_EQ(v.RenderPriority, 12);
    EXPECT_EQ(v.Animation, Name("walker"));
    EXPECT_EQ(v.SimpleAnimation, Name("spin"));
    // PlayOnce is an attribute of SimpleAnimation, while the name is the text of that element.
    EXPECT_TRUE(v.PlayOnce);
    EXPECT_TRUE(v.HoverEffect);
}

TEST(VisualInfo, AbsentPartsKeepTheirValues)
{
    VisualInfo v;
    v.RigidCharacter = Name("kept");
    // The axes differ on purpose: a read that wrote one number to both would show up in the check
    // of y.
    v.Scale = fpVector2{4.0f, 5.0f};
    // A default node is an empty handle. Reading it must leave the record alone, so a caller can
    // pass the result of a failed child lookup.
    VisualInfo::Read(pugi::xml_node(), v);
    VisualInfo::Read(XmlText("<Visuals><RenderPriority>3</RenderPriority></Visuals>").Root(), v);
    EXPECT_EQ(v.RigidCharacter, Name("kept"));
    EXPECT_FLOAT_EQ(v.Scale.y, 5.0f);

    // Attributes without text: the name empties, the attributes are read.
    VisualInfo::Read(XmlText("<Visuals><RigidCharacter Depth='2'/></Visuals>").Root(), v);
    // A missing RigidCharacter keeps the name, but one that is present without text clears it.
    EXPECT_EQ(v.RigidCharacter, Name(""));
    EXPECT_FLOAT_EQ(v.Depth, 2.0f);
    // Scale is not among the attributes given, so the value set at the start survives all three
    // reads.
    EXPECT_FLOAT_EQ(v.Scale.x, 4.0f);
}

TEST(VisualInfo, TextureDecksAppendUnlessInheritIsFalse)
{
    // The expected list has one number for each deck left after the read: how many sets that deck
    // holds.
    struct Case
    {
        const char* decks;
        std::vector<size_t> setsPerDeck; // after two inherited decks of one set each
    };
    const std::vector<Case> cases = {
        {"<TextureDeck><Set><Replace Part='p' Texture='t'/></Set><Set/></TextureDeck>", {1, 1, 2}},
        {"<TextureDeck Inherit='false'><Set/></TextureDeck>", {1}},
        {"<TextureDeck><Set/></TextureDeck><TextureDeck Inherit='0'/>", {0}},
        {"<TextureDeck/>", {1, 1, 0}},
    };
    // In the first row the new deck goes behind the two inherited ones and its empty Set still
    // counts, which gives 1, 1, 2. In the third row the first element makes the list 1, 1, 1, then
    // Inherit='0' on the second drops all of them, including the deck just read, and adds its own
    // empty deck, which leaves a single 0.
    for (const Case& c : cases) {
        VisualInfo v;
        // Two decks with one empty set each play the part of inherited data.
        v.TextureDecks = {TextureDeck{TextureReplacementSet{}}, TextureDeck{TextureReplacementSet{}}};
        VisualInfo::Read(XmlText(std::string("<Visuals>") + c.decks + "</Visuals>").Root(), v);
        std::vector<size_t> sets;
        for (const TextureDeck& deck : v.TextureDecks)
            sets.push_back(deck.size());
        EXPECT_EQ(sets, c.setsPerDeck) << c.decks;
    }
    VisualInfo v;
    VisualInfo::Read(XmlText("<Visuals><TextureDeck><Set><Replace Part='arm' Texture='gold'/>"
                             "<Replace Part='leg' Texture='red'/></Set></TextureDeck></Visuals>")
                         .Root(),
                     v);
    ASSERT_EQ(v.TextureDecks.size(), 1u);
    // The indices go from deck to set to replacement, so [0][0] is the first set of the first
    // deck. Replacements keep document order.
    ASSERT_EQ(v.TextureDecks[0][0].size(), 2u);
    EXPECT_EQ(v.TextureDecks[0][0][1].Part, Name("leg"));
    EXPECT_EQ(v.TextureDecks[0][0][1].Texture, Name("red"));
}

TEST(VisualInfo, AReplaceNeedsPartAndTexture)
{
    // A replacement lacking one attribute, with the message that names it.
    struct Case
    {
        const char* replace;
        const char* message;
    };
    // The paths start at Visuals because the read is called on that element directly, without a
    // table root around it.
    for (const Case& c :
         {Case{"<Replace Texture='t'/>", "Missing attribute: /Visuals/TextureDeck/Set/Replace/@Part"},
          Case{"<Replace Part='p'/>", "Missing attribute: /Visuals/TextureDeck/Set/Replace/@Texture"}}) {
        VisualInfo v;
        // The text lives in a named local here, so the node stays usable throughout the try block.
        XmlText element(std::string("<Visuals><TextureDeck><Set>") + c.replace + "</Set></TextureDeck></Visuals>");
        try {
            VisualInfo::Read(element.Root(), v);
            // Reached when nothing is thrown. Without it, a read that accepts the broken element
            // would pass unnoticed.
            ADD_FAILURE() << "no error for " << c.replace;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(TransformInfo, ReadsAttributesAndKeepsAbsentOnes)
{
    TransformInfo t;
    // All attributes are given in this first read. The second one then shows which values survive
    // their absence.
    TransformInfo::Read(XmlText("<Body Pos='10, 20' Scale='2 3' Rot='90' Depth='4'/>").Root(), t);
    EXPECT_FLOAT_EQ(t.Pos.x, 10.0f);
    EXPECT_FLOAT_EQ(t.Pos.y, 20.0f);
    EXPECT_FLOAT_EQ(t.Scale.x, 2.0f);
    EXPECT_FLOAT_EQ(t.Scale.y, 3.0f);
    // Rot is given in degrees and stored in radians: 90 becomes half of pi, about 1.5708. The
    // tolerance covers the rounded constant.
    EXPECT_NEAR(t.Rotation, 1.5708f, 1e-4f);
    EXPECT_FLOAT_EQ(t.Depth, 4.0f);
    // Reads onto the same record with Depth alone.
    TransformInfo::Read(XmlText("<Body Depth='5'/>").Root(), t);
    // The stored angle is already in radians, so an absent Rot must not lead to a second
    // conversion.
    EXPECT_NEAR(t.Rotation, 1.5708f, 1e-4f);
    EXPECT_FLOAT_EQ(t.Pos.y, 20.0f);
    EXPECT_FLOAT_EQ(t.Depth, 5.0f);
}

// An element and the slots it must fill. The kinds share the same few slots, so what a slot means
// depends on the type: text1 to text3 are title, message and reply for ShowMessage, but name,
// position and effect for SpawnObject.
struct EventCase
{
    const char* element;
    EventType type;
    // Filled from Value, Delay or Time, depending on the kind.
    float number;
    // Filled from Tier, Cooldown or Change. Quick lands here too, as 1 for true.
    int integer;
    // The text slots are filled from the front, and the ones a kind does not use stay empty.
    const char* text1;
    const char* text2;
    const char* text3;
    // Set by the Instant attribute in the Wait and DisableObject rows, and false in the others.
    bool instant;
};

TEST(EventAction, ReadsEveryKind)
{
    // Defaults differ by kind: a missing Tier or Change gives 1, a missing Cooldown gives 0, and
    // SetAlarmTimer without attributes holds 1. The last row shows that an empty Position counts
    // as present, and that a Delay which is no number reads as 0 without an error.
    const std::vector<EventCase> cases = {
        {"<SpawnReinforcements Value='2.5'/>", EventType::SpawnReinforcements, 2.5f, 1, "", "", "", false},
        {"<SpawnReinforcements Value='1' Tier='3' Mode='m'/>", EventType::SpawnReinforcements, 1, 3, "m", "", "",
         false},
        {"<TriggerAlarm/>", EventType::TriggerAlarm, 0, 0, "", "", "", false},
        {"<StopAlarm/>", EventType::StopAlarm, 0, 0, "", "", "", false},
        {"<EndGame/>", EventType::EndGame, 0, 0, "", "", "", false},
        {"<StartConversation Name='c'/>", EventType::StartConversation, 0, 0, "c", "", "", false},
        {"<PlaySound Name='s'/>", EventType::PlaySound, 0, 0, "s", "", "", false},
        {"<ShowMessage Title='a' Message='b' Reply='c'/>", EventType::ShowMessage, 0, 0, "a", "b", "c", false},
        {"<ShowBanner Banner='a' Header='b' Text='c'/>", EventType::ShowBanner, 0, 0, "a", "b", "c", false},
        {"<RestartEncounter/>", EventType::RestartEncounter, 0, 0, "", "", "", false},
        {"<OverrideMusic Name='m'/>", EventType::OverrideMusic, 0, 0, "m", "", "", false},
        {"<SpawnActor Name='a' Position='p'/>", EventType::SpawnActor, 0, 0, "a", "p", "", false},
        {"<SpawnObject Name='a' Position='p' Effect='e' Delay='0.5'/>", EventType::SpawnObject, 0.5f, 0, "a", "p", "e",
         false},
        {"<SpawnEffect Name='a' Position='p'/>", EventType::SpawnEffect, 0, 0, "a", "p", "", false},
        {"<SpawnChildObjects Actor='a'/>", EventType::SpawnChildObjects, 0, 0, "a", "", "", false},
        {"<RemoveObject Actor='a' Effect='e' Delay='2'/>", EventType::RemoveObject, 2, 0, "a", "e", "", false},
        {"<KillAll/>", EventType::KillAll, 0, 0, "", "", "", false},
        {"<Activate Name='n' Quick='true'/>", EventType::Activate, 0, 1, "n", "", "", false},
        {"<Activate Name='n' Delay='1.5'/>", EventType::Activate, 1.5f, 0, "n", "", "", false},
        {"<ActivateTurrets/>", EventType::ActivateTurrets, 0, 0, "", "", "", false},
        {"<DisableAction Actor='a' Action='b'/>", EventType::DisableAction, 0, 0, "a", "b", "", false},
        {"<EnableAction Actor='a' Action='b'/>", EventType::EnableAction, 0, 0, "a", "b", "", false},
        {"<SetCooldown Actor='a' Action='b'/>", EventType::SetCooldown, 0, 0, "a", "b", "", false},
        {"<SetCooldown Actor='a' Action='b' Cooldown='3'/>", EventType::SetCooldown, 0, 3, "a", "b", "", false},
        {"<Teleport Actor='a' Action='b'/>", EventType::Teleport, 0, 0, "a", "b", "", false},
        {"<CompleteObjective Name='o'/>", EventType::CompleteObjective, 0, 0, "o", "", "", false},
        {"<SetCustomData Actor='a' Data='d' Value='v'/>", EventType::SetCustomData, 0, 0, "a", "d", "v", false},
        {"<SetAlarmLevel Label='l'/>", EventType::SetAlarmLevel, 0, 0, "l", "", "", false},
        {"<SetAlarmTimer/>", EventType::SetAlarmTimer, 0, 1, "", "", "", false},
        {"<ChangeAlarmTimer/>", EventType::ChangeAlarmTimer, 0, 1, "", "", "", false},
        {"<ChangeAlarmTimer Change='-2'/>", EventType::ChangeAlarmTimer, 0, -2, "", "", "", false},
        {"<UnlockAll/>", EventType::UnlockAll, 0, 0, "", "", "", false},
        {"<AimAtClosest Actor='a'/>", EventType::AimAtClosest, 0, 0, "a", "", "", false},
        {"<Disable Name='n'/>", EventType::Disable, 0, 0, "n", "", "", false},
        {"<Wait Instant='1'/>", EventType::Wait, 0, 0, "", "", "", true},
        {"<Wait Time='4'/>", EventType::Wait, 4, 0, "", "", "", false},
        {"<ResetFoW/>", EventType::ResetFoW, 0, 0, "", "", "", false},
        {"<DisableObject Name='n' Quick='1' Instant='t'/>", EventType::DisableObject, 0, 1, "n", "", "", true},
        {"<SpawnInlineEffect Name='a' Position='' Delay='x'/>", EventType::SpawnInlineEffect, 0, 0, "a", "", "", false},
    };
    for (const EventCase& c : cases) {
        // Adds the element to failure messages, as the expectations below look the same for each
        // row.
        SCOPED_TRACE(c.element);
        // A fresh action for each row keeps values of an earlier kind out of the slots that this
        // kind leaves alone.
        EventAction action;
        ParseEventAction(action, XmlText(c.element).Root());
        // All slots are compared, including those the kind does not use, so a value written to the
        // wrong slot is noticed.
        EXPECT_EQ(action.type, c.type);
        EXPECT_FLOAT_EQ(action.number, c.number);
        EXPECT_EQ(action.integer, c.integer);
        EXPECT_EQ(action.text1, Name(c.text1));
        EXPECT_EQ(action.text2, Name(c.text2));
        EXPECT_EQ(action.text3, Name(c.text3));
        EXPECT_EQ(action.instant, c.instant);
    }
}

// Both failures are exceptions, and the message has to tell a misspelled kind from an incomplete
// one.
TEST(EventAction, RejectsUnknownKindsAndMissingAttributes)
{
    struct Case
    {
        const char* element;
        const char* message;
    };
    // Kinds match by whole name and by case, so activate and Disabl are unknown although Activate
    // and Disable exist. The missing attribute is reported by its own path, even when it sits
    // between two that are given, as with Message.
    const std::vector<Case> cases = {
        {"<activate Name='n'/>", "Unknown event type: activate"},
        {"<Disabl Name='n'/>", "Unknown event type: Disabl"},
        {"<SpawnReinforcements Tier='2'/>", "Missing attribute: /SpawnReinforcements/@Value"},
        {"<ShowMessage Title='a' Reply='c'/>", "Missing attribute: /ShowMessage/@Message"},
        {"<SetCustomData Actor='a' Data='d'/>", "Missing attribute: /SetCustomData/@Value"},
        {"<SpawnObject Name='a' Position='p'/>", "Missing attribute: /SpawnObject/@Effect"},
        {"<Teleport Action='b'/>", "Missing attribute: /Teleport/@Actor"},
    };
    for (const Case& c : cases) {
        EventAction action;
        try {
            ParseEventAction(action, XmlText(c.element).Root());
            // Parsing without an exception is a failure in this test.
            ADD_FAILURE() << "no error for " << c.element;
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// Every required attribute, left out of an otherwise complete element, fails
// with its own path; the optional ones may all be left out.
TEST(EventAction, EachRequiredAttributeIsChecked)
{
    // A kind and the attributes it cannot do without.
    struct Kind
    {
        const char* name;
        std::vector<const char*> required;
    };
    // An empty list means that the bare element must parse. A kind that gains a required attribute
    // needs it added here, or the complete element below will throw.
    const std::vector<Kind> kinds = {
        {"SpawnReinforcements", {"Value"}},
        {"StartConversation", {"Name"}},
        {"PlaySound", {"Name"}},
        {"ShowMessage", {"Title", "Message", "Reply"}},
        {"ShowBanner", {"Banner", "Header", "Text"}},
        {"OverrideMusic", {"Name"}},
        {"SpawnActor", {"Name", "Position"}},
        {"SpawnObject", {"Name", "Position", "Effect"}},
        {"SpawnEffect", {"Name", "Position"}},
        {"SpawnInlineEffect", {"Name", "Position"}},
        {"SpawnChildObjects", {"Actor"}},
        {"RemoveObject", {"Actor", "Effect"}},
        {"Activate", {"Name"}},
        {"Disable", {"Name"}},
        {"DisableObject", {"Name"}},
        {"DisableAction", {"Actor", "Action"}},
        {"EnableAction", {"Actor", "Action"}},
        {"SetCooldown", {"Actor", "Action"}},
        {"Teleport", {"Actor", "Action"}},
        {"CompleteObjective", {"Name"}},
        {"SetCustomData", {"Actor", "Data", "Value"}},
        {"SetAlarmLevel", {"Label"}},
        {"AimAtClosest", {"Actor"}},
        {"SetAlarmTimer", {}},
        {"ChangeAlarmTimer", {}},
        {"Wait", {}},
        {"KillAll", {}},
    };
    for (const Kind& kind : kinds) {
        // Builds the complete element first. If that one threw, the errors checked afterwards
        // would prove nothing about the attribute left out.
        std::string all;
        for (const char* attribute : kind.required)
            all += std::string(" ") + attribute + "='1'";
        EventAction complete;
        // The value 1 serves for all attributes because it can be read as a number as well as a
        // text.
        EXPECT_NO_THROW(ParseEventAction(complete, XmlText("<" + std::string(kind.name) + all + "/>").Root()))
            << kind.name;
        // Leaves out one attribute at a time. Kinds with an empty list skip this loop and are
        // covered by the complete element alone.
        for (const char* left : kind.required) {
            std::string others;
            for (const char* attribute : kind.required) {
                // Comparing pointers is enough, since both come from the same list. With Message
                // left out of ShowMessage, the text becomes Title='1' Reply='1'.
                if (attribute != left)
                    others += std::string(" ") + attribute + "='1'";
            }
            EventAction action;
            try {
                ParseEventAction(action, XmlText("<" + std::string(kind.name) + others + "/>").Root());
                ADD_FAILURE() << kind.name << " without " << left;
            } catch (const std::runtime_error& error) {
                // The error must name the attribute left out and not one of the others. For the
                // example above it ends in /ShowMessage/@Message.
                EXPECT_EQ(std::string(error.what()), "Missing attribute: /" + std::string(kind.name) + "/@" + left);
            }
        }
    }
}

TEST(CameraShakeInfo, ChangesOnlyWhatTheElementGives)
{
    // The starting values differ from those in the elements below, so a kept value can be told
    // from a read one.
    CameraShakeInfo shake{5.0f, 0.5f, EasingType::Linear};
    // Only the interpolation is given, so distance and time must stay as they were.
    ReadCameraShakeInfo(XmlText("<CameraShake Interpolation='Cubic'/>").Root(), shake);
    EXPECT_EQ(shake.Interpolation, EasingType::Cubic);
    EXPECT_FLOAT_EQ(shake.Distance, 5.0f);
    EXPECT_FLOAT_EQ(shake.Time, 0.5f);
    ReadCameraShakeInfo(XmlText("<CameraShake Distance='12' Time='0.25' Interpolation='cubic'/>").Root(), shake);
    EXPECT_FLOAT_EQ(shake.Distance, 12.0f);
    EXPECT_FLOAT_EQ(shake.Time, 0.25f);
    // The names are case-sensitive: cubic is not recognised and gives Zero. It does not keep the
    // Cubic left by the read before.
    EXPECT_EQ(shake.Interpolation, EasingType::Zero);
}

TEST(AnchorCorner, ParsesWholeNamesWithCase)
{
    // A name that does not match exactly falls back to BottomRight, be it in the wrong case, with
    // an extra letter or empty. The result alone therefore cannot tell a valid BottomRight from a
    // misspelling.
    const std::vector<std::pair<const char*, AnchorCorner>> cases = {
        {"BottomLeft", AnchorCorner::BottomLeft},  {"TopRight", AnchorCorner::TopRight},
        {"TopLeft", AnchorCorner::TopLeft},        {"BottomRight", AnchorCorner::BottomRight},
        {"bottomleft", AnchorCorner::BottomRight}, {"TopLeftX", AnchorCorner::BottomRight},
        {"", AnchorCorner::BottomRight},
    };
    for (const auto& [text, corner] : cases)
        EXPECT_EQ(ParseAnchorCorner(text), corner) << text;
}

} // namespace records_test
} // namespace qrn
