/*
 * Checks the state objects of perks: how a definition's class selects the concrete kind, which
 * bytes each kind saves, and when its state is cleared. A test first puts definitions into the
 * shared definition table, then creates perks from them by name, and finally drives those perks
 * through saving, loading, polling, turn ends or resets. The order matters, because creation looks
 * the name up and takes the step lists from the definition as it stands at that moment. Saved
 * state is mostly compared as raw bytes, so a change to a block's layout shows up here. The last
 * tests cover searching a list of perks and parsing step lists from XML.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Rules/PerkData.h"
#include "Game/Rules/PerkFactory.h"
#include "Game/Rules/PerkKinds.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace perk_data_test {

using Bytes = std::vector<std::uint8_t>;

// Definitions and lookups use interned string references, so literals go through here first.
mapped_const_string_ref Name(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

// The definition table outlives a single test, so it is emptied both before and after each one.
// Otherwise a perk such as "p", defined by several tests with different classes, could leak from
// one into the next.
class PerkDataTest : public ::testing::Test
{
protected:
    PerkDataTest()
    {
        // Runs again for each test in the same process, so it relies on repeated registration
        // being harmless, which the first test checks.
        PerkFactory::RegisterAll();
        test::ClearTable<PerkDefinition>();
    }
    ~PerkDataTest() override { test::ClearTable<PerkDefinition>(); }

    // The returned reference is the table's own entry: a caller can still set step lists through
    // it, as long as it does so before creating the perk.
    static PerkDefinition& DefinePerk(const std::string& name, const char* perkClass)
    {
        PerkDefinition& definition = test::Define<PerkDefinition>(name);
        definition.Class = Name(perkClass);
        return definition;
    }

    // Returns a copy of the bytes because the archive, and its buffer with it, ends with this
    // function.
    static Bytes Written(const PerkData& perk)
    {
        OutputArchive archive(16);
        perk.Write(archive);
        return Bytes(archive.GetData(), archive.GetData() + archive.GetLength());
    }

    // The base block of a perk named "p": version 0, then the name.
    static Bytes BaseBlock() { return {0x00, 0x01, 'p'}; }

    // The first block is taken by value, so it can be extended in place without changing the
    // caller's.
    static Bytes Concat(Bytes first, const Bytes& second)
    {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }
};

TEST_F(PerkDataTest, TheFactoryHoldsElevenKeysInOrderAndKeepsTheFirstCreator)
{
    // The keys are expected in alphabetical order, not in an order of registration.
    const std::vector<std::string> expected = {"",     "berserker", "camper", "chargebeam",  "chargeheal", "flanker",
                                               "guts", "killer",    "leader", "quicklooter", "soaker"};
    EXPECT_EQ(PerkFactory::GetKeys(), expected);

    // Registering every key again changes nothing.
    PerkFactory::RegisterAll();
    EXPECT_EQ(PerkFactory::GetKeys(), expected);
    // The rejected creator would make a plain perk. That "camper" still creates a PerkDataCamper
    // afterwards shows that the first creator stayed in place.
    EXPECT_FALSE(PerkFactory::Register("camper", [] { return new PerkData(); }));
    const std::unique_ptr<PerkData> camper(PerkFactory::Create("camper"));
    EXPECT_NE(dynamic_cast<PerkDataCamper*>(camper.get()), nullptr);

    // Keys are case sensitive, and an unknown key gives null instead of falling back to the plain
    // perk.
    EXPECT_EQ(PerkFactory::Create("Camper"), nullptr);
    EXPECT_EQ(PerkFactory::Create("gunner"), nullptr);
}

TEST_F(PerkDataTest, CreateMakesTheKindOfTheDefinitionsClassAndInitialisesIt)
{
    // The two step lists differ in values and length, so a kind that picked up the other kind's
    // list would be noticed.
    DefinePerk("overcharge", "chargebeam").ChargeStepDamage = {2, 4, 7};
    DefinePerk("mend", "chargeheal").ChargeStepHeal = {1, 3};
    DefinePerk("plain", "");
    DefinePerk("unknown_rule", "gunner");

    const std::shared_ptr<PerkData> beam = PerkData::Create(Name("overcharge"));
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->name, "overcharge");
    const auto* charged = dynamic_cast<const PerkDataChargebeam*>(beam.get());
    ASSERT_NE(charged, nullptr);
    EXPECT_EQ(charged->stepDamage, (std::vector<std::int32_t>{2, 4, 7}));
    EXPECT_EQ(charged->charges, 0);

    const std::shared_ptr<PerkData> heal = PerkData::Create(Name("mend"));
    ASSERT_NE(dynamic_cast<const PerkDataChargeheal*>(heal.get()), nullptr);
    EXPECT_EQ(dynamic_cast<const PerkDataChargeheal&>(*heal).stepHeal, (std::vector<std::int32_t>{1, 3}));

    const std::shared_ptr<PerkData> plain = PerkData::Create(Name("plain"));
    ASSERT_NE(plain, nullptr);
    // Compares the exact type, since a dynamic_cast to the base would succeed for every derived
    // kind too.
    EXPECT_EQ(typeid(*plain), typeid(PerkData));

    // Two different ways to get null: here the definition exists but its class has no creator,
    // while in the next line there is no definition at all.
    EXPECT_EQ(PerkData::Create(Name("unknown_rule")), nullptr);
    EXPECT_EQ(PerkData::Create(Name("no_such_perk")), nullptr);
}

// Each kind writes the base block and then its own; reading the bytes back gives the same state
// and the same bytes.
TEST_F(PerkDataTest, SaveBlocksAreByteExactPerKindAndReadBack)
{
    struct Case
    {
        const char* perkClass;
        std::function<void(PerkData&)> fill;
        Bytes after; // the bytes after the base block
    };
    // After the base block comes the kind's own version byte, then its fields, with integers as
    // four bytes, lowest first: a count of 0x0102 becomes 02 01 00 00 and -1 becomes ff ff ff ff.
    // A leader with followers 5 and 0x0300 writes version 00, the number 02, then 05 00 00 00 and
    // 00 03 00 00. Berserker, flanker and guts are filled but expect nothing after the base block,
    // because their state is not saved.
    const std::vector<Case> cases = {
        {"", {}, {}},
        {"berserker", [](PerkData& p) { static_cast<PerkDataBerserker&>(p).lastHitPoints = 9; }, {}},
        {"chargeheal", {}, {}},
        {"flanker",
         [](PerkData& p) {
             auto& f = static_cast<PerkDataFlanker&>(p);
             f.bonusPerProjectile = 2;
             f.remainder = 1;
             f.previewRemainder = 1;
         },
         {}},
        {"guts",
         [](PerkData& p) {
             auto& g = static_cast<PerkDataGuts&>(p);
             g.lastAttackerId = 7;
             g.armed = true;
         },
         {}},
        {"camper", [](PerkData& p) { static_cast<PerkDataCamper&>(p).active = true; }, {0x00, 0x01}},
        {"chargebeam", [](PerkData& p) { static_cast<PerkDataChargebeam&>(p).charges = 3; }, {0x00, 3, 0, 0, 0}},
        {"killer",
         [](PerkData& p) {
             auto& k = static_cast<PerkDataKiller&>(p);
             // Two different non-zero bytes make the byte order visible; the flag set next must
             // leave no trace in the block.
             k.count = 0x0102;
             k.firedThisAction = true;
         },
         {0x00, 0x02, 0x01, 0, 0}},
        {"quicklooter",
         [](PerkData& p) { static_cast<PerkDataQuicklooter&>(p).count = -1; },
         {0x00, 0xff, 0xff, 0xff, 0xff}},
        {"leader", {}, {0x00, 0x00}},
        {"leader",
         [](PerkData& p) {
             static_cast<PerkDataLeader&>(p).followerIds = {5, 0x0300};
         },
         {0x00, 0x02, 5, 0, 0, 0, 0x00, 0x03, 0, 0}},
        {"soaker",
         [](PerkData& p) {
             auto& s = static_cast<PerkDataSoaker&>(p);
             s.lastAttackerId = 4;
             s.shieldAttackerId = 9;
         },
         {0x01, 4, 0, 0, 0, 9, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perkClass);
        // Each row defines "p" anew with another class, since the base block expected below holds
        // that name.
        test::ClearTable<PerkDefinition>();
        DefinePerk("p", c.perkClass);
        const std::shared_ptr<PerkData> perk = PerkData::Create(Name("p"));
        ASSERT_NE(perk, nullptr);
        // Rows without a fill carry an empty std::function, and calling that would throw.
        if (c.fill)
            c.fill(*perk);
        const Bytes bytes = Written(*perk);
        EXPECT_EQ(bytes, Concat(BaseBlock(), c.after));

        // Reads into a second perk of the same definition, so the values can only come from the
        // bytes and not from the object that wrote them.
        const std::shared_ptr<PerkData> read = PerkData::Create(Name("p"));
        InputArchive archive(bytes);
        read->Read(archive);
        // Nothing may be left over: a kind that read less than it wrote would shift whatever
        // follows it in a save.
        EXPECT_EQ(archive.GetRemaining(), 0u);
        EXPECT_EQ(read->name, "p");
        EXPECT_EQ(Written(*read), bytes);
    }
}

TEST_F(PerkDataTest, StateThatIsNotSavedStartsAtZeroAfterLoading)
{
    DefinePerk("k", "killer");
    DefinePerk("g", "guts");
    const std::shared_ptr<PerkData> killer = PerkData::Create(Name("k"));
    static_cast<PerkDataKiller&>(*killer).count = 2;
    static_cast<PerkDataKiller&>(*killer).firedThisAction = true;
    const std::shared_ptr<PerkData> readKiller = PerkData::Create(Name("k"));
    // Set before reading on purpose: the flag has to be cleared by the read itself, not merely be
    // false because the perk is new.
    static_cast<PerkDataKiller&>(*readKiller).firedThisAction = true;
    InputArchive killerArchive(Written(*killer));
    readKiller->Read(killerArchive);
    EXPECT_EQ(static_cast<PerkDataKiller&>(*readKiller).count, 2);
    EXPECT_FALSE(static_cast<PerkDataKiller&>(*readKiller).firedThisAction);

    const std::shared_ptr<PerkData> guts = PerkData::Create(Name("g"));
    // The attacker is never written, so the perk that reads the block must end up with 0 and not
    // 3.
    static_cast<PerkDataGuts&>(*guts).lastAttackerId = 3;
    const std::shared_ptr<PerkData> readGuts = PerkData::Create(Name("g"));
    InputArchive gutsArchive(Written(*guts));
    readGuts->Read(gutsArchive);
    EXPECT_EQ(static_cast<PerkDataGuts&>(*readGuts).lastAttackerId, 0u);
}

TEST_F(PerkDataTest, BlockVersionsAboveTheSupportedOneFailAndAnOldSoakerBlockLoads)
{
    DefinePerk("p", "soaker");
    // Version 0 holds only the last attacker.
    const std::shared_ptr<PerkData> soaker = PerkData::Create(Name("p"));
    // A stale value the old block has no bytes for. Reading must set it to 0 and not leave the 5
    // standing.
    static_cast<PerkDataSoaker&>(*soaker).shieldAttackerId = 5;
    InputArchive old(Concat(BaseBlock(), {0x00, 6, 0, 0, 0}));
    soaker->Read(old);
    EXPECT_EQ(old.GetRemaining(), 0u);
    EXPECT_EQ(static_cast<PerkDataSoaker&>(*soaker).lastAttackerId, 6);
    EXPECT_EQ(static_cast<PerkDataSoaker&>(*soaker).shieldAttackerId, 0);

    struct Case
    {
        const char* perkClass;
        Bytes after;
    };
    // Each block is one version above what its kind supports, 2 for the soaker and 1 for the
    // others, and otherwise has the fields of the current layout, so the version alone is the
    // reason to fail.
    const std::vector<Case> cases = {
        {"soaker", {0x02, 6, 0, 0, 0, 7, 0, 0, 0}},
        {"camper", {0x01, 0x01}},
        {"chargebeam", {0x01, 1, 0, 0, 0}},
        {"killer", {0x01, 1, 0, 0, 0}},
        {"quicklooter", {0x01, 1, 0, 0, 0}},
        {"leader", {0x01, 0x00}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perkClass);
        test::ClearTable<PerkDefinition>();
        DefinePerk("p", c.perkClass);
        const std::shared_ptr<PerkData> perk = PerkData::Create(Name("p"));
        // The plain perk's own block has the version that fails.
        Bytes bytes = Concat(BaseBlock(), c.after);
        // The plain perk has no block of its own, so the version byte of the base block is raised
        // from 0 to 1.
        if (c.after.empty())
            bytes[0] = 0x01;
        InputArchive archive(bytes);
        try {
            perk->Read(archive);
            // Reached only when the read returns normally. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "no failure";
        } catch (const InputArchive::CorruptData& error) {
            EXPECT_STREQ(error.what(), "Invalid version");
        }
    }
}

TEST_F(PerkDataTest, TheBerserkerReportsCrossingHalfItsHitPoints)
{
    DefinePerk("rage", "berserker");
    const std::shared_ptr<PerkData> perk = PerkData::Create(Name("rage"));
    struct Step
    {
        std::int32_t hitPoints;
        bool apply;
        bool remove;
    };
    // The first poll of a healthy unit reports a removal once.
    const std::vector<Step> steps = {{10, false, true}, {10, false, false}, {5, true, false}, {3, false, false},
                                     {6, false, true},  {6, false, false},  {5, true, false}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // Fresh flags for each poll, so that a report from the step before cannot be taken for a
        // new one.
        bool apply = false;
        bool remove = false;
        perk->Poll(steps[i].hitPoints, 10, apply, remove);
        EXPECT_EQ(apply, steps[i].apply);
        EXPECT_EQ(remove, steps[i].remove);
    }

    // The threshold is half the maximum rounded half away from zero: 7 gives 4, 9 gives 5.
    struct Threshold
    {
        std::int32_t maxHitPoints;
        std::int32_t atThreshold;
    };
    // The odd maxima tell the rounding rules apart: 7 / 2 = 3.5 gives 4 where truncation would
    // give 3, and 9 / 2 = 4.5 gives 5 where rounding to even would give 4.
    for (const Threshold& t : {Threshold{7, 4}, Threshold{9, 5}, Threshold{10, 5}}) {
        SCOPED_TRACE(t.maxHitPoints);
        // Forgets the hit points of the previous round; the poll at full health then puts the perk
        // above the threshold, and its removal report is discarded before the real checks.
        perk->Reset();
        bool apply = false;
        bool remove = false;
        perk->Poll(t.maxHitPoints, t.maxHitPoints, apply, remove);
        apply = remove = false;
        // One point above must not apply yet, for instance 5 of 7, while the following poll at 4
        // of 7 must.
        perk->Poll(t.atThreshold + 1, t.maxHitPoints, apply, remove);
        EXPECT_FALSE(apply);
        perk->Poll(t.atThreshold, t.maxHitPoints, apply, remove);
        EXPECT_TRUE(apply);
        EXPECT_FALSE(remove);
    }
}

// Turn ends clear the per-turn state of five kinds; a reset clears every kind's state but the
// soaker's shield attacker.
TEST_F(PerkDataTest, TurnEndsAndResetsClearTheirKindsState)
{
    struct Case
    {
        const char* perkClass;
        std::function<void(PerkData&)> fill;
        // When false, the turn end must leave the filled state exactly as it was, not just keep it
        // from being empty.
        bool clearedByTurnEnd;
    };
    const std::vector<Case> cases = {
        {"berserker", [](PerkData& p) { static_cast<PerkDataBerserker&>(p).lastHitPoints = 4; }, false},
        {"camper", [](PerkData& p) { static_cast<PerkDataCamper&>(p).active = true; }, false},
        {"chargebeam", [](PerkData& p) { static_cast<PerkDataChargebeam&>(p).charges = 2; }, false},
        {"leader", [](PerkData& p) { static_cast<PerkDataLeader&>(p).followerIds = {3}; }, false},
        {"flanker",
         [](PerkData& p) {
             auto& f = static_cast<PerkDataFlanker&>(p);
             f.bonusPerProjectile = f.remainder = f.previewRemainder = 1;
         },
         true},
        {"guts",
         [](PerkData& p) {
             auto& g = static_cast<PerkDataGuts&>(p);
             g.lastAttackerId = 2;
             g.armed = g.triggered = true;
         },
         true},
        {"killer",
         [](PerkData& p) {
             auto& k = static_cast<PerkDataKiller&>(p);
             k.count = 1;
             k.firedThisAction = true;
         },
         true},
        {"quicklooter", [](PerkData& p) { static_cast<PerkDataQuicklooter&>(p).count = 1; }, true},
        {"soaker", [](PerkData& p) { static_cast<PerkDataSoaker&>(p).lastAttackerId = 2; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perkClass);
        test::ClearTable<PerkDefinition>();
        DefinePerk("p", c.perkClass);
        // Three perks of one definition: an untouched one as the cleared state, the one under
        // test, and below a filled one that sees no turn end, as the kept state.
        const std::shared_ptr<PerkData> fresh = PerkData::Create(Name("p"));
        const std::shared_ptr<PerkData> perk = PerkData::Create(Name("p"));
        c.fill(*perk);
        perk->OnTurnEnd();
        const std::shared_ptr<PerkData> filled = PerkData::Create(Name("p"));
        c.fill(*filled);
        // Expects both perks to be of the same kind: the casts of the second are to references and
        // throw std::bad_cast on a mismatch.
        const auto same = [](const PerkData& a, const PerkData& b) {
            // Berserker, flanker and guts state is not saved; compare it field by field.
            if (const auto* x = dynamic_cast<const PerkDataBerserker*>(&a))
                return x->lastHitPoints == dynamic_cast<const PerkDataBerserker&>(b).lastHitPoints;
            if (const auto* x = dynamic_cast<const PerkDataFlanker*>(&a)) {
                const auto& y = dynamic_cast<const PerkDataFlanker&>(b);
                return x->bonusPerProjectile == y.bonusPerProjectile && x->remainder == y.remainder &&
                       x->previewRemainder == y.previewRemainder;
            }
            if (const auto* x = dynamic_cast<const PerkDataGuts*>(&a)) {
                const auto& y = dynamic_cast<const PerkDataGuts&>(b);
                return x->lastAttackerId == y.lastAttackerId && x->armed == y.armed && x->triggered == y.triggered;
            }
            // The killer's count is saved but its flag is not, so comparing bytes alone would miss
            // a flag that was left set.
            if (const auto* x = dynamic_cast<const PerkDataKiller*>(&a)) {
                const auto& y = dynamic_cast<const PerkDataKiller&>(b);
                return x->count == y.count && x->firedThisAction == y.firedThisAction;
            }
            // For the remaining kinds in the table, the saved bytes cover the state that was
            // filled in.
            return Written(a) == Written(b);
        };
        EXPECT_TRUE(same(*perk, c.clearedByTurnEnd ? *fresh : *filled));
        // For the kinds that a turn end does not clear, this is where their state has to go.
        perk->Reset();
        filled->Reset();
        EXPECT_TRUE(same(*perk, *fresh));
    }

    // The soaker keeps the attacker of its shield through both.
    DefinePerk("s", "soaker");
    const std::shared_ptr<PerkData> soaker = PerkData::Create(Name("s"));
    // Tested apart from the table: there a reset perk must equal a new one, which a kept shield
    // attacker would prevent.
    static_cast<PerkDataSoaker&>(*soaker).shieldAttackerId = 8;
    soaker->OnTurnEnd();
    soaker->Reset();
    EXPECT_EQ(static_cast<PerkDataSoaker&>(*soaker).shieldAttackerId, 8);
}

TEST_F(PerkDataTest, LookupsByClassAndByNameFollowListOrder)
{
    DefinePerk("sniper", "");
    DefinePerk("vampire", "");
    DefinePerk("killer_a", "killer");
    DefinePerk("killer_b", "killer");
    PerkList perks = {PerkData::Create(Name("sniper")), PerkData::Create(Name("killer_a")),
                      PerkData::Create(Name("vampire")), PerkData::Create(Name("killer_b"))};

    // Both killers match, and the first in the list wins.
    EXPECT_EQ(FindPerk<PerkDataKiller>(perks, "killer"), perks[1].get());
    EXPECT_EQ(FindPerk<PerkDataSoaker>(perks, "soaker"), nullptr);
    EXPECT_EQ(FindPerk<PerkData>(perks, ""), perks[0].get());

    // Starts with a perk that does not match, to show that collecting replaces the old contents
    // instead of adding to them.
    PerkList found = {perks[0]};
    CollectPerksOfClass(perks, "killer", found);
    EXPECT_EQ(found, (PerkList{perks[1], perks[3]}));
    // No match must also empty the list, which still holds the two killers here.
    CollectPerksOfClass(perks, "guts", found);
    EXPECT_TRUE(found.empty());

    EXPECT_EQ(FindPerkByName(perks, "vampire"), perks[2].get());
    // Names must match in full: neither a shortened nor a lengthened name finds the vampire.
    EXPECT_EQ(FindPerkByName(perks, "vamp"), nullptr);
    EXPECT_EQ(FindPerkByName(perks, "vampires"), nullptr);
}

// Step lists are checked when the definitions are read, so a rebuild in battle only copies them.
TEST_F(PerkDataTest, StepListsAreParsedAndCheckedWhenTheDefinitionIsRead)
{
    struct Good
    {
        const char* text;
        std::vector<std::int32_t> steps;
    };
    // A leading plus or minus is accepted, and both ends of the 32-bit range fit. The lowest value
    // is written as a subtraction because 2147483648 on its own is too large for a 32-bit int.
    for (const Good& c : {Good{"2;4;7", {2, 4, 7}}, Good{"", {}}, Good{"+3;-1", {3, -1}},
                          Good{"2147483647;-2147483648", {2147483647, -2147483647 - 1}}}) {
        SCOPED_TRACE(c.text);
        // The same text goes into both properties, so the two lists are held to the same rules.
        const std::string body = std::string("<Class>chargebeam</Class><Property ChargeStepDamage=\"") + c.text +
                                 "\" ChargeStepHeal=\"" + c.text + "\"/>";
        const PerkDefinition& perk = test::LoadTarget<PerkDefinition>(test::Element<PerkDefinition>("T", body));
        EXPECT_EQ(perk.ChargeStepDamage, c.steps);
        EXPECT_EQ(perk.ChargeStepHeal, c.steps);
    }

    for (const char* property : {"ChargeStepDamage", "ChargeStepHeal"}) {
        // Rejected are items that are not numbers, empty items in the middle or at the end,
        // fractions, doubled signs, leading blanks, hexadecimal, and 2147483648, which is one
        // above the largest value.
        for (const char* text : {"2;x", "2;;3", "2;", "4.5", "+-1", " 2", "2147483648", "0x10", "--1"}) {
            SCOPED_TRACE(std::string(property) + " " + text);
            const std::string body = std::string("<Property ") + property + "=\"" + text + "\"/>";
            test::ClearTable<PerkDefinition>();
            try {
                test::LoadElements<PerkDefinition>(test::Element<PerkDefinition>("broken_beam", body));
                ADD_FAILURE() << "no error";
            } catch (const AssertReleaseError& error) {
                const std::string message = error.what();
                // The message must name both the element and the property, so that the broken
                // entry can be found in the data.
                EXPECT_NE(message.find("broken_beam"), std::string::npos) << message;
                EXPECT_NE(message.find(property), std::string::npos) << message;
            }
        }
    }
}

} // namespace perk_data_test
} // namespace qrn
