// The support actions over a scripted battle: who a heal reaches and by how much, the charge heal's
// step, modifiers and self-inflicted damage, the taunt, a turret switching itself on, the
// self-destruction's blast search and placing new things.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LanguageDefinition.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Game/Actions/ActionActivateTurret.h"
#include "Game/Actions/ActionAddObject.h"
#include "Game/Actions/ActionChargeHeal.h"
#include "Game/Actions/ActionGuard.h"
#include "Game/Actions/ActionHeal.h"
#include "Game/Actions/ActionRegistry.h"
#include "Game/Actions/ActionSelfDestruct.h"
#include "Game/Actions/ActionSetModifier.h"
#include "Game/Actions/ActionTaunt.h"
#include "Game/Actions/SupportActionPort.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/AIOrder.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Game/DefineSupport.h"

namespace qrn {
namespace support_action_test {

using test::ClearTable;
using test::Define;

// A scripted battle that records what the actions ask of it.
class ScriptedSupportPort : public SupportActionPort
{
public:
    // Copies the unit's id instead of pointing at the object, so a record can still be read
    // whatever happens to the unit later. Style and text stay apart because some tests check them
    // together and others look at the unit alone.
    struct Text
    {
        std::uint32_t unit = 0;
        std::string style;
        std::string text;
    };
    // One area request with both of its distances as the action passed them. Nothing here works
    // out which units lie inside, so tests check the request and not its effect.
    struct Area
    {
        std::uint32_t source = 0;
        std::string modifier;
        bool friends = false;
        float range = 0.0f;
        float losRange = 0.0f;
    };
    // Objects and actors share this one record; kind is "object" or "actor" depending on which
    // port method was called. One list is therefore enough to show that exactly one of the two was
    // placed.
    struct Spawn
    {
        std::string kind;
        std::string name;
        fpVector2 position;
    };

    bool ArePerksOff() const override { return perksOff; }
    std::vector<Entity::ID> GetLeaderFollowers(const Actor&) const override { return followers; }
    bool HasChargeBeamPerk(const Actor&) const override { return hasChargeBeam; }
    std::int32_t GetCharges(const Actor&) const override { return charges; }
    std::vector<std::int32_t> GetChargeStepHeal(const Actor&) const override { return stepHeal; }
    // Writes the same field that GetCharges reads, so a charge spent by an action is visible to
    // its later queries. The counter goes up whatever the value is, which lets a test tell "reset
    // to 0" from "was 0 and left alone".
    void SetCharges(Actor&, std::int32_t value) override
    {
        charges = value;
        ++chargeResets;
    }
    void ShowWorldText(GameObject& object, const std::string& style, const std::string& text) override
    {
        texts.push_back({object.id.value, style, text});
    }
    void SpawnAttachedEffect(Actor& unit, const std::string& effect, const std::string& bone) override
    {
        // Flattened to "id effect@bone", for example "7 glow@Chest". With no bone named the entry
        // simply ends after the "@".
        effects.push_back(std::to_string(unit.id.value) + " " + effect + "@" + bone);
    }
    void UpdateAchievementCounter(const std::string& counter, std::int32_t amount) override
    {
        counters.push_back(counter + " " + std::to_string(amount));
    }
    void ApplyModifier(Actor& unit, const std::string& modifier) override
    {
        // The request is recorded and the unit's own modifier list stays unchanged. A test that
        // needs a unit already carrying a modifier has to put it into unit.modifiers by hand.
        applied.push_back(std::to_string(unit.id.value) + " " + modifier);
    }
    void ApplyModifierInRadius(Actor& source, const std::string& modifier, bool friends, float range,
                               float losRange) override
    {
        areas.push_back({source.id.value, modifier, friends, range, losRange});
    }
    void TakeDamage(Actor& unit, std::int32_t amount) override
    {
        // Hit points are not touched here, so a unit that "takes" 10 damage in a test still has
        // its old value afterwards. Check the damages list instead of the unit.
        damages.push_back(std::to_string(unit.id.value) + " " + std::to_string(amount));
    }
    void SetAnimationInput(Actor&, const std::string& input) override
    {
        inputs.push_back(input);
        // The order of the conditions matters: the counter drops only for the "aim" input and only
        // while it is above 0. With framesToAim = 2 the first request leaves 1, the second reaches
        // 0 and sets the animation to "Aim", which GetCurrentAnimation then reports within the
        // same frame. Starting from 0 the pose does not come up this way.
        if (input == "aim" && framesToAim > 0 && --framesToAim == 0)
            animation = "Aim";
    }
    std::string GetCurrentAnimation(const Actor&) const override { return animation; }
    void ActivateTurret(Actor& turret) override { activated.push_back(turret.id.value); }
    bool HasHostileWithin(const ActionContext&, float distance) const override
    {
        distancesAsked.push_back(distance);
        // An unset distance means there is no hostile, so the answer is false for whatever range
        // is asked. The limit itself counts as within: a hostile at 500 is found for 500, one at
        // 501 is not.
        return hostileDistance.has_value() && *hostileDistance <= distance;
    }
    void DestroyEntity(Entity::ID id) override { destroyed.push_back(id.value); }
    void PostProjectile(float linger) override { lingers.push_back(linger); }
    float GetCameraLingerTimeHurt() const override { return 1.75f; }
    std::optional<iVector2> FindFloorNodeBelow(const iVector2& tile, std::int32_t maxRows) const override
    {
        // Remembers where the search began and how many rows it may cover, then hands back the
        // scripted node without looking at either. The records are mutable because this query is
        // const.
        floorAsked = tile;
        rowsAsked = maxRows;
        return floorNode;
    }
    std::vector<Entity::ID> GetObjectsInRect(const fpRect& rect) const override
    {
        // The scripted list is returned as it stands, not filtered by the rectangle. That makes it
        // possible to report a unit lying outside and see whether the action checks the bounds
        // itself.
        rectAsked = rect;
        return inRect;
    }
    bool IsValidTarget(const ActionContext&, Entity::ID target) const override
    {
        return std::find(validTargets.begin(), validTargets.end(), target) != validTargets.end();
    }
    std::optional<iVector2> GetCurrentNode(const Actor&) const override { return node; }
    void SpawnGameObject(const std::string& name, const fpVector2& position) override
    {
        spawns.push_back({"object", name, position});
    }
    void SpawnActor(const std::string& name, const fpVector2& position) override
    {
        spawns.push_back({"actor", name, position});
    }

    // Answers.
    bool perksOff = false;
    std::vector<Entity::ID> followers;
    bool hasChargeBeam = false;
    std::int32_t charges = 0;
    std::vector<std::int32_t> stepHeal;
    std::string animation;
    // The "aim" input raises the aim pose after that many frames; 0 never.
    int framesToAim = 0;
    // Empty stands for no hostile at all, which differs from a hostile at distance 0: the latter
    // would be within any range from 0 upwards.
    std::optional<float> hostileDistance;
    std::optional<iVector2> floorNode;
    std::vector<Entity::ID> inRect;
    std::vector<Entity::ID> validTargets;
    std::optional<iVector2> node;

    // Records.
    int chargeResets = 0;
    std::vector<Text> texts;
    std::vector<std::string> effects;
    std::vector<std::string> counters;
    std::vector<std::string> applied;
    std::vector<Area> areas;
    std::vector<std::string> damages;
    std::vector<std::string> inputs;
    std::vector<std::uint32_t> activated;
    mutable std::vector<float> distancesAsked;
    std::vector<std::uint32_t> destroyed;
    std::vector<float> lingers;
    mutable std::optional<iVector2> floorAsked;
    mutable std::int32_t rowsAsked = 0;
    mutable std::optional<fpRect> rectAsked;
    std::vector<Spawn> spawns;
};

// Fixture that gives each test its own World, port and loaded English texts. Tests build units
// with AddUnit and an action with Make, run it through Perform or a context, then read the units'
// hit points and the port's records. Table-driven tests assign a new port per case; since that
// assigns in place, the address handed out as &port stays the same.
class SupportActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordMainThread();
        // Drops whatever file handler and language table an earlier test may have left before the
        // new ones are set up. Both are process-wide, not members of the fixture.
        FileHandler::Shutdown();
        LanguageDefinition::Table().Clear();
        CreateWorkQueues();
        // The files have to exist before the definitions and the language are loaded from them
        // further down. The csv pairs a text key with its English text, separated by a tab; the
        // refusal tests compare an action's reason with those short texts, such as "nobody hurt",
        // so changing one here means changing it there.
        TempEnvironment::WriteFile(env.ContentDir() + "/Definitions/languages.xml",
                                   "<LanguageDefinitions><Language><File>en</File></Language></LanguageDefinitions>");
        TempEnvironment::WriteFile(env.ContentDir() + "/Language/en.csv",
                                   "action_disabled_no_injured_feedback\tnobody hurt\n"
                                   "action_disabled_no_charges\tno charges\n"
                                   "action_disabled_already_active_feedback\talready on\n");
        FileHandler::Initialize(env.ContentDir());
        DefinitionLoader::LoadFile(&LanguageDefinition::Table(), "Definitions/languages.xml");
        // The two language settings are declared before the localization handler is created and
        // told to use the "Language" group, whose name is the prefix of both settings.
        settings = std::make_unique<SettingsHandler>();
        settings->Declare("Language.Custom", "", Variant("en"), SettingPersistence::Persistent,
                          SettingVisibility::Public);
        settings->Declare("Language.Fallback", "", Variant("en"), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
        localization = std::make_unique<LocalizationHandler>();
        localization->SelectLanguage("Language");
        PumpedWorkQueue queue;
        // A fatal failure here leaves SetUp at once, so the definition and faction below are not
        // set. GoogleTest then skips the test body but still runs TearDown, which therefore has to
        // cope with a half-built fixture.
        ASSERT_TRUE(localization->LoadLanguage("en", {}, queue));

        medicDefinition = MakeDefinition("medic", 10);
        // Units of "crew" belong to the player and the others to opponents; the area-heal counter
        // depends on this name.
        world.playerFactionName = "crew";
        session.gameState = GameState::Tactics;
    }
    void TearDown() override
    {
        ClearTable<AIDefinition>();
        // Undoes SetUp roughly in reverse: the localization goes before the settings it was
        // created after, and both go before the work queues and the file handler are shut down.
        // The definition tables are process-wide too, so "support_ai" and "act" are cleared here
        // to keep them out of the next test.
        localization.reset();
        settings.reset();
        DestroyWorkQueues();
        LanguageDefinition::Table().Clear();
        FileHandler::Shutdown();
        ClearTable<ActionDefinition>();
    }

    static std::shared_ptr<ActorDefinition> MakeDefinition(const char* name, std::int32_t hitPoints)
    {
        auto made = std::make_shared<ActorDefinition>();
        made->Name = mapped_const_string_ref::Intern(name);
        made->HitPoints = hitPoints;
        return made;
    }
    // One AI ability entry with its base weight, so the AI may order the action.
    static void GiveAbility(ActorDefinition& unit)
    {
        // Clearing first lets a table-driven test call this once per case without defining
        // "support_ai" twice. The unit definition refers to the entry by name, so the same name
        // must be used in both places below.
        ClearTable<AIDefinition>();
        AIAbility ability;
        ability.Weights[kAbilityBaseWeight].Constant = 1.0f;
        Define<AIDefinition>("support_ai").Abilities = {ability};
        unit.AI = mapped_const_string_ref::Intern("support_ai");
    }
    // A registered unit of the faction with that many hit points of its definition's 10.
    Actor& AddUnit(const char* faction, std::int32_t hitPoints, const iVector2& tile = {0, 0})
    {
        // The units share one definition with 10 hit points, so that is the full health the heal
        // tests count up to; the hitPoints argument sets the current value alone. With 7 given, 3
        // are missing.
        auto unit = std::make_unique<Actor>(medicDefinition);
        unit->id = world.TakeEntityId();
        unit->faction = mapped_const_string_ref::Intern(faction);
        unit->hitPoints = hitPoints;
        // The position is the middle of the tile's bottom edge. The bounds reach 40 units to
        // either side of it and 60 units up, so they sit on top of that point. The blast test
        // depends on this box for its overlap, so changing offset or size can change which units
        // are hit.
        unit->SetPosition({(tile.x + 0.5f) * kTileWidthUnits, (tile.y + 1.0f) * kTileHeightUnits});
        unit->boundsOffset = {-40.0f, -60.0f};
        unit->boundsSize = {80.0f, 60.0f};
        unit->actionPoints = 1;
        world.registry.Register(*unit);
        // The reference is taken before the pointer is moved, as the pointer is null afterwards.
        // It stays valid while more units are added, because the vector moves pointers around and
        // not the actors themselves. Units made in earlier cases of a loop stay registered until
        // the test ends.
        Actor& added = *unit;
        owned.push_back(std::move(unit));
        return added;
    }
    // The action of the class over a fresh definition "act" with the properties.
    template <class Kind>
    Kind Make(const char* className, const std::vector<std::pair<const char*, Variant>>& properties = {})
    {
        // Only one "act" exists at a time, so each call replaces the one before. Actions made
        // earlier must keep working with their own settings: HealIsRefusedWhenNobodyNeedsIt still
        // uses its first heal after making a second one.
        ClearTable<ActionDefinition>();
        ActionDefinition& definition = Define<ActionDefinition>("act");
        definition.Class = mapped_const_string_ref::Intern(className);
        for (const auto& [name, value] : properties)
            definition.Properties[name] = value;
        // The action is returned as a temporary, which C++17 builds directly in the caller's
        // variable, so an action class needs no copy or move constructor to be used here.
        return Kind(ActionDefinition::GetShared("act"));
    }
    ActionStep MakeStep(Actor& unit)
    {
        ActionStep step;
        step.world = &world;
        step.unit = &unit;
        step.support = &port;
        return step;
    }
    ActionContext MakeContext(Actor& unit)
    {
        ActionContext context(nullptr, &world, &unit);
        context.support = &port;
        return context;
    }
    // One perform frame; the step's done answer.
    bool Perform(Action& action, Actor& unit)
    {
        // The step is new on each call, so nothing is carried over in it. Whatever an action must
        // remember between frames lives in the action, the unit or the port, which is what the
        // turret test relies on when it calls this in a loop.
        ActionStep step = MakeStep(unit);
        action.UpdatePerform(0.1f, step);
        return step.done;
    }
    std::vector<std::string> Texts() const
    {
        // Turns the records into lines such as "7 modifier_positive + 3", so one comparison covers
        // unit, style, wording and the number of texts.
        std::vector<std::string> shown;
        for (const ScriptedSupportPort::Text& text : port.texts)
            shown.push_back(std::to_string(text.unit) + " " + text.style + " " + text.text);
        return shown;
    }
    void MakeActive(const Actor& unit)
    {
        // Replaces the whole turn order with this single unit, stored as a signed number, and
        // points the index at it. A test that wants no active unit clears the order again.
        world.turnOrder = {static_cast<std::int32_t>(unit.id.value)};
        world.turnIndex = 0;
    }

    TempEnvironment env;
    std::unique_ptr<SettingsHandler> settings;
    std::unique_ptr<LocalizationHandler> localization;
    GameSession session;
    // Takes the session's address, so the session must be declared above it. Members are destroyed
    // in reverse order, which means the units in the list below go while the World they were
    // registered with still exists.
    World world{&session};
    std::vector<std::unique_ptr<Entity>> owned;
    std::shared_ptr<ActorDefinition> medicDefinition;
    ScriptedSupportPort port;
};

// Lets tests compare who was chosen without depending on the order. Duplicates are kept, so a unit
// listed twice still shows up as two entries.
std::vector<std::uint32_t> Sorted(const std::vector<Entity::ID>& ids)
{
    std::vector<std::uint32_t> values;
    for (const Entity::ID id : ids)
        values.push_back(id.value);
    std::sort(values.begin(), values.end());
    return values;
}

// Ids are handed out by the World as units are added, so expected strings are built at run time
// instead of being written out.
std::string Id(const Actor& unit)
{
    return std::to_string(unit.id.value);
}

// Each support class name makes its own kind.
TEST_F(SupportActionTest, RegistryMakesEachSupportKindByItsClassName)
{
    // Fills the registry that Action::Create looks classes up in. The other tests construct their
    // action types directly through Make and need no registration.
    ActionRegistry::RegisterAll();
    struct Case
    {
        const char* className;
        std::function<bool(Action*)> isKind;
    };
    const Case cases[] = {
        {"Heal", [](Action* a) { return dynamic_cast<ActionHeal*>(a) != nullptr; }},
        {"ChargeHeal", [](Action* a) { return dynamic_cast<ActionChargeHeal*>(a) != nullptr; }},
        {"SetModifier", [](Action* a) { return dynamic_cast<ActionSetModifier*>(a) != nullptr; }},
        {"Taunt", [](Action* a) { return dynamic_cast<ActionTaunt*>(a) != nullptr; }},
        {"Guard", [](Action* a) { return dynamic_cast<ActionGuard*>(a) != nullptr; }},
        {"ActivateTurret", [](Action* a) { return dynamic_cast<ActionActivateTurret*>(a) != nullptr; }},
        {"SelfDestruct", [](Action* a) { return dynamic_cast<ActionSelfDestruct*>(a) != nullptr; }},
        {"AddObject", [](Action* a) { return dynamic_cast<ActionAddObject*>(a) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        ClearTable<ActionDefinition>();
        Define<ActionDefinition>("act").Class = mapped_const_string_ref::Intern(c.className);
        const ActionPtr made = Action::Create(mapped_const_string_ref::Intern("act"));
        // The check below uses the pointer, so a null result must stop here. This ends the whole
        // test, not just the current case; the trace above names the class that failed.
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(c.isKind(made.get()));
    }
}

// A heal gives at most the amount and never more than is missing; "HealMax" fills up whatever is
// missing; a unit at full health is left alone, with no text. The amount shows as "+ n" above it.
TEST_F(SupportActionTest, HealGivesWhatIsMissingUpToTheAmount)
{
    struct Case
    {
        const char* name;
        std::int32_t hitPoints;
        std::int32_t amount;
        bool toFull;
        std::int32_t expected;
        const char* text;
    };
    // The gain is the smaller of the amount and what is missing from 10. At 7 hit points 3 are
    // missing, so an amount of 5 gives 3; at 4 there are 6 missing and the full 5 are given. With
    // toFull the amount is ignored: 2 hit points and an amount of 1 still end at 10. A null text
    // marks the cases where nothing is healed.
    const Case cases[] = {
        {"5 on 3 missing", 7, 5, false, 10, "+ 3"},           {"5 on 6 missing", 4, 5, false, 9, "+ 5"},
        {"to full on 8 missing", 2, 1, true, 10, "+ 8"},      {"full health", 10, 5, false, 10, nullptr},
        {"to full at full health", 10, 0, true, 10, nullptr}, {"amount 0", 3, 0, false, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port = ScriptedSupportPort();
        Actor& medic = AddUnit("crew", c.hitPoints);
        ActionHeal heal = Make<ActionHeal>("Heal", {{"HealAmount", Variant(c.amount)},
                                                    {"HealMax", Variant(c.toFull)},
                                                    {"HealEffect", Variant("glow")},
                                                    {"HealEffectBone", Variant("Chest")}});
        EXPECT_TRUE(Perform(heal, medic));
        EXPECT_EQ(medic.hitPoints, c.expected);
        if (c.text != nullptr) {
            EXPECT_EQ(Texts(), std::vector<std::string>{Id(medic) + " modifier_positive " + c.text});
            EXPECT_EQ(port.effects, std::vector<std::string>{Id(medic) + " glow@Chest"});
        } else {
            // A heal that gives nothing must also show nothing, yet the action has reported itself
            // done above. Otherwise a healthy unit would hold up the turn or display "+ 0".
            EXPECT_TRUE(port.texts.empty());
            EXPECT_TRUE(port.effects.empty());
        }
    }
}

// "FullTeam" heals every unit of the healer's faction once, the healer included, and nobody else.
// With "UseLeader" the leader's listed units come first: a listed team mate is healed twice, and
// each healing of another unit of the player's active healer counts an area heal.
TEST_F(SupportActionTest, FullTeamHealsTheFactionAndTheLeaderListComesFirst)
{
    Actor& medic = AddUnit("crew", 5);
    Actor& mate = AddUnit("crew", 1);
    Actor& enemy = AddUnit("pirates", 1);
    MakeActive(medic);

    ActionHeal team = Make<ActionHeal>("Heal", {{"HealAmount", Variant(2)}, {"FullTeam", Variant(true)}});
    // The team comes in the World's order.
    EXPECT_EQ(Sorted(team.CollectHealTargets(medic, world, &port).ids), Sorted({medic.id, mate.id}));
    EXPECT_TRUE(Perform(team, medic));
    EXPECT_EQ(medic.hitPoints, 7);
    EXPECT_EQ(mate.hitPoints, 3);
    EXPECT_EQ(enemy.hitPoints, 1);
    EXPECT_EQ(port.texts.size(), 2u);
    EXPECT_TRUE(port.counters.empty());

    port = ScriptedSupportPort();
    port.followers = {mate.id};
    ActionHeal led = Make<ActionHeal>(
        "Heal", {{"HealAmount", Variant(2)}, {"FullTeam", Variant(true)}, {"UseLeader", Variant(true)}});
    const ActionHeal::Targets targets = led.CollectHealTargets(medic, world, &port);
    EXPECT_TRUE(targets.leaderListUsed);
    // Three entries for two units: the mate from the leader's list, then the medic and the mate
    // again from the team. Only the first place is fixed, so the other two are compared sorted.
    ASSERT_EQ(targets.ids.size(), 3u);
    EXPECT_EQ(targets.ids[0], mate.id);
    EXPECT_EQ(Sorted({targets.ids[1], targets.ids[2]}), Sorted({medic.id, mate.id}));
    EXPECT_TRUE(Perform(led, medic));
    // The second action starts from the values the first one left. The mate goes 3 + 2 + 2 = 7 and
    // the medic 7 + 2 = 9, both still below 10, so no healing is cut short and each text reads "+
    // 2".
    EXPECT_EQ(mate.hitPoints, 7);
    EXPECT_EQ(medic.hitPoints, 9);
    ASSERT_EQ(port.texts.size(), 3u);
    EXPECT_EQ(port.texts[0].unit, mate.id.value);
    for (const ScriptedSupportPort::Text& text : port.texts)
        EXPECT_EQ(text.style + " " + text.text, "modifier_positive + 2");
    // Both healings of the mate count; the healer's own does not.
    EXPECT_EQ(port.counters, (std::vector<std::string>{"cntr_area_heal 1", "cntr_area_heal 1"}));

    // With perks off the leader list is not used: the team only, no area heal.
    port = ScriptedSupportPort();
    port.followers = {mate.id};
    // The followers are still scripted here, so their absence from the result comes from the perk
    // switch and not from an empty list.
    port.perksOff = true;
    const ActionHeal::Targets off = led.CollectHealTargets(medic, world, &port);
    EXPECT_FALSE(off.leaderListUsed);
    EXPECT_EQ(Sorted(off.ids), Sorted({medic.id, mate.id}));
}

// The area-heal counter needs the leader list, the player's faction, the active healer and another
// unit; a listed id that names no unit any more is skipped.
TEST_F(SupportActionTest, AreaHealCountsOnlyThePlayersActiveLeaderHealingOthers)
{
    struct Case
    {
        const char* name;
        const char* faction;
        bool active;
        std::int32_t counted;
    };
    // Each of the last two cases breaks one condition and keeps the rest: the second has no active
    // unit, the third has an active leader outside the player's faction. The follower is healed
    // all the same; only the counter differs.
    const Case cases[] = {
        {"player's active leader", "crew", true, 1},
        {"not the active unit", "crew", false, 0},
        {"another faction", "pirates", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port = ScriptedSupportPort();
        Actor& leader = AddUnit(c.faction, 10);
        Actor& follower = AddUnit(c.faction, 4);
        if (c.active)
            MakeActive(leader);
        else
            world.turnOrder.clear();
        // The list holds an id that no unit has, a hurt follower and the leader itself. The
        // follower goes from 4 to 7; the leader is already at 10, so it gets nothing. The test
        // assumes the World does not hand out 9999 for the few units added here.
        port.followers = {Entity::ID(9999), follower.id, leader.id};
        ActionHeal heal = Make<ActionHeal>("Heal", {{"HealAmount", Variant(3)}, {"UseLeader", Variant(true)}});
        EXPECT_TRUE(Perform(heal, leader));
        EXPECT_EQ(follower.hitPoints, 7);
        EXPECT_EQ(static_cast<std::int32_t>(port.counters.size()), c.counted);
    }
}

// A heal is refused when none of its targets is hurt, with the localized reason; one hurt target
// anywhere in the list is enough.
TEST_F(SupportActionTest, HealIsRefusedWhenNobodyNeedsIt)
{
    Actor& medic = AddUnit("crew", 10);
    Actor& mate = AddUnit("crew", 10);
    ActionHeal self = Make<ActionHeal>("Heal", {{"HealAmount", Variant(5)}});
    EXPECT_FALSE(self.CanPerform(MakeContext(medic)));
    EXPECT_EQ(self.reason, "nobody hurt");

    ActionHeal team = Make<ActionHeal>("Heal", {{"HealAmount", Variant(5)}, {"FullTeam", Variant(true)}});
    EXPECT_FALSE(team.CanPerform(MakeContext(medic)));
    mate.hitPoints = 9;
    // One missing hit point on the mate turns the same action from refused to allowed, so the
    // answer is worked out again on each call and not remembered from the refusal before.
    EXPECT_TRUE(team.CanPerform(MakeContext(medic)));
    // The healer alone still has nobody to heal.
    EXPECT_FALSE(self.CanPerform(MakeContext(medic)));
}

// The charge heal takes the step its charges reach (the last step beyond the list), heals at most
// what is missing and spends every charge; with perks off, no charges or no steps it heals nothing.
TEST_F(SupportActionTest, ChargeHealUsesTheStepOfItsChargesAndSpendsThem)
{
    struct Case
    {
        const char* name;
        std::int32_t charges;
        std::vector<std::int32_t> steps;
        bool perksOff;
        std::int32_t hitPoints;
        std::int32_t expected;
        bool spent;
    };
    // The step is the entry at charges minus one, held at the last entry: 2 charges give 4, and 5
    // charges on three steps give 6, so 1 becomes 7. With 3 charges at 8 hit points the step of 6
    // is cut to the 2 missing. An empty step list heals nothing but still spends the charges,
    // while no charges or perks off leave them untouched.
    const Case cases[] = {
        {"one charge", 1, {2, 4, 6}, false, 1, 3, true},
        {"two charges", 2, {2, 4, 6}, false, 1, 5, true},
        {"more charges than steps", 5, {2, 4, 6}, false, 1, 7, true},
        {"capped by what is missing", 3, {2, 4, 6}, false, 8, 10, true},
        {"no steps", 2, {}, false, 1, 1, true},
        {"no charges", 0, {2, 4, 6}, false, 1, 1, false},
        {"perks off", 2, {2, 4, 6}, true, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port = ScriptedSupportPort();
        port.hasChargeBeam = true;
        port.charges = c.charges;
        port.stepHeal = c.steps;
        port.perksOff = c.perksOff;
        Actor& unit = AddUnit("crew", c.hitPoints);
        ActionChargeHeal heal = Make<ActionChargeHeal>("ChargeHeal", {{"HealEffect", Variant("spark")}});
        EXPECT_TRUE(Perform(heal, unit));
        EXPECT_EQ(unit.hitPoints, c.expected);
        // Counts the calls as well as the value: in the "no charges" case the charges are 0 both
        // before and after, so the value alone could not show that no reset was made.
        EXPECT_EQ(port.chargeResets, c.spent ? 1 : 0);
        if (c.spent)
            EXPECT_EQ(port.charges, 0);
        if (c.expected > c.hitPoints) {
            EXPECT_EQ(Texts(), std::vector<std::string>{Id(unit) + " modifier_positive + " +
                                                        std::to_string(c.expected - c.hitPoints)});
            EXPECT_EQ(port.effects, std::vector<std::string>{Id(unit) + " spark@"});
        }
    }
}

TEST_F(SupportActionTest, ChargeHealRefusesAFullUnitAndAnEmptyChargeBeam)
{
    struct Case
    {
        const char* name;
        std::int32_t hitPoints;
        bool hasChargeBeam;
        std::int32_t charges;
        bool expected;
        const char* reason;
    };
    // At full health the reason is about health even though charges are left. Zero charges refuse
    // the action only for a unit with the charge beam perk; without it the count does not matter.
    // A new action per case keeps the reason of one case out of the next.
    const Case cases[] = {
        {"full health", 10, true, 3, false, "nobody hurt"},
        {"no charge beam perk", 4, false, 0, true, ""},
        {"charges left", 4, true, 1, true, ""},
        {"no charges", 4, true, 0, false, "no charges"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port.hasChargeBeam = c.hasChargeBeam;
        port.charges = c.charges;
        Actor& unit = AddUnit("crew", c.hitPoints);
        ActionChargeHeal heal = Make<ActionChargeHeal>("ChargeHeal");
        EXPECT_EQ(heal.CanPerform(MakeContext(unit)), c.expected);
        EXPECT_EQ(heal.reason, c.reason);
    }
}

// The modifier goes on the unit, the area modifier around it with its settings, and "TakeDamage"
// hurts the unit itself; a modifier the unit already carries refuses the action.
TEST_F(SupportActionTest, SetModifierAppliesItsPartsAndRefusesAnActiveModifier)
{
    Actor& unit = AddUnit("crew", 10);
    ActionSetModifier set = Make<ActionSetModifier>("SetModifier", {{"Modifier", Variant("stim")},
                                                                    {"AreaModifier", Variant("rally")},
                                                                    {"AreaModifierRange", Variant(240.0f)},
                                                                    {"AreaModifierLosRange", Variant(600.0f)},
                                                                    {"AreaModifierFriends", Variant(true)},
                                                                    {"TakeDamage", Variant(10)}});
    EXPECT_TRUE(set.CanPerform(MakeContext(unit)));
    EXPECT_TRUE(Perform(set, unit));
    // The damage of 10 equals the unit's full health, but the port just records it, so the unit
    // stays usable for the checks that follow.
    EXPECT_EQ(port.applied, std::vector<std::string>{Id(unit) + " stim"});
    ASSERT_EQ(port.areas.size(), 1u);
    EXPECT_EQ(port.areas[0].modifier, "rally");
    EXPECT_TRUE(port.areas[0].friends);
    EXPECT_EQ(port.areas[0].range, 240.0f);
    EXPECT_EQ(port.areas[0].losRange, 600.0f);
    EXPECT_EQ(port.damages, std::vector<std::string>{Id(unit) + " 10"});

    // Adds one entry under the modifier's name, which is enough to count as active. The unit keeps
    // it for the rest of the test, so the empty action below shows that a carried modifier does
    // not block an action that names none.
    unit.modifiers["stim"].emplace_back();
    EXPECT_FALSE(set.CanPerform(MakeContext(unit)));
    EXPECT_EQ(set.reason, "already on");

    // Empty settings do nothing but complete.
    port = ScriptedSupportPort();
    ActionSetModifier empty = Make<ActionSetModifier>("SetModifier");
    EXPECT_TRUE(empty.CanPerform(MakeContext(unit)));
    EXPECT_TRUE(Perform(empty, unit));
    EXPECT_TRUE(port.applied.empty());
    EXPECT_TRUE(port.areas.empty());
    EXPECT_TRUE(port.damages.empty());
}

// The taunt puts "taunt" on the other factions around the taunter, with its near and search ranges.
TEST_F(SupportActionTest, TauntMarksTheOtherFactionsAroundTheTaunter)
{
    Actor& unit = AddUnit("crew", 10);
    ActionTaunt taunt = Make<ActionTaunt>("Taunt", {{"Range", Variant(180.0f)}, {"LosRange", Variant(720.0f)}});
    EXPECT_TRUE(Perform(taunt, unit));
    ASSERT_EQ(port.areas.size(), 1u);
    EXPECT_EQ(port.areas[0].source, unit.id.value);
    EXPECT_EQ(port.areas[0].modifier, "taunt");
    // The friends flag is what separates the two sides: false aims the modifier at the other
    // factions, where the rally in the SetModifier test passes true.
    EXPECT_FALSE(port.areas[0].friends);
    EXPECT_EQ(port.areas[0].range, 180.0f);
    EXPECT_EQ(port.areas[0].losRange, 720.0f);
}

// The turret asks for its aim pose until it plays, activates itself once, and then waits for its
// aim to arrive when the AI has set one; without one it is done at once.
TEST_F(SupportActionTest, TurretActivatesOnceInItsAimPoseAndWaitsForItsAim)
{
    struct Case
    {
        const char* name;
        bool aiAimSet;
        int framesToAim;
    };
    // Without an aim from the AI the turret is done in the frame its pose arrives, here frame 2,
    // although its two angles differ. With an aim set the pose arrives in frame 1, and the
    // remaining frames are spent waiting for the angle.
    const Case cases[] = {{"no aim set", false, 2}, {"aim set", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port = ScriptedSupportPort();
        port.framesToAim = c.framesToAim;
        Actor& turret = AddUnit("pirates", 10);
        turret.aiAimSet = c.aiAimSet;
        turret.aimAngle = 0.0f;
        turret.targetAimAngle = 1.0f;
        ActionActivateTurret activate = Make<ActionActivateTurret>("ActivateTurret");
        // Set to true beforehand so that the check after OnSelected proves the selection clears
        // it. A leftover value from an earlier use must not carry into a new one.
        activate.turning = true;
        ActionStep selected = MakeStep(turret);
        activate.OnSelected(selected);
        EXPECT_FALSE(activate.turning);

        int frames = 0;
        bool done = false;
        // The limit of 10 frames turns an action that does not finish into a failed check instead
        // of an endless loop. The angle is moved by hand after frame 4, which the first case does
        // not reach.
        while (!done && frames < 10) {
            done = Perform(activate, turret);
            ++frames;
            if (frames == 4)
                turret.aimAngle = 1.0f;
        }
        EXPECT_TRUE(done);
        EXPECT_EQ(port.activated, std::vector<std::uint32_t>{turret.id.value});
        // One "aim" request per frame until the pose plays and none afterwards. In the second case
        // that is a single request over five frames, so the waiting frames neither ask again nor
        // activate the turret a second time.
        EXPECT_EQ(port.inputs.size(), static_cast<std::size_t>(c.framesToAim));
        // Set aim: done on the first frame after the aim arrived (after frame 4), not before.
        EXPECT_EQ(frames, c.aiAimSet ? 5 : c.framesToAim);
        EXPECT_FALSE(activate.turning);
    }
}

// The AI orders a turret on only while it is not yet aiming and, with a distance set, only with a
// hostile within that distance.
TEST_F(SupportActionTest, TurretOrdersNeedNoAimPoseAndAHostileWithinItsDistance)
{
    struct Case
    {
        const char* name;
        const char* animation;
        float maxDistance;
        std::optional<float> hostile;
        bool ordered;
    };
    // A distance of 0 switches the hostile check off, so an idle turret is ordered on with no
    // hostile around. The aiming case has a hostile at 100 and is refused for its pose. The 500
    // and 501 cases sit on either side of the limit, which still counts as within.
    const Case cases[] = {
        {"idle, no distance", "Idle", 0.0f, std::nullopt, true}, {"already aiming", "Aim", 0.0f, 100.0f, false},
        {"hostile within", "Idle", 500.0f, 500.0f, true},        {"hostile beyond", "Idle", 500.0f, 501.0f, false},
        {"no hostile", "Idle", 500.0f, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port = ScriptedSupportPort();
        port.animation = c.animation;
        port.hostileDistance = c.hostile;
        GiveAbility(*medicDefinition);
        auto definition = medicDefinition;
        // This turret is neither registered nor given a faction or position. The two answers that
        // decide here, the animation and the hostile distance, come from the port.
        Actor turret(definition);
        ActionActivateTurret activate =
            Make<ActionActivateTurret>("ActivateTurret", {{"MaxEnemyDistance", Variant(c.maxDistance)}});
        std::vector<AIOrder> orders;
        activate.CollectTargets(MakeContext(turret), 0, orders);
        EXPECT_EQ(orders.size(), c.ordered ? 1u : 0u);
    }
}

// Self-destruction asks for the unit's own destruction and posts the lingering projectile step.
TEST_F(SupportActionTest, SelfDestructDestroysTheUnitAndLingersTheCamera)
{
    Actor& unit = AddUnit("pirates", 10);
    ActionSelfDestruct destruct = Make<ActionSelfDestruct>("SelfDestruct");
    EXPECT_TRUE(Perform(destruct, unit));
    // The unit is not removed, since the port just notes the id. The linger time is the one the
    // port answers for the hurt camera, so 1.75 shows that the action asked for it and did not use
    // a number of its own.
    EXPECT_EQ(port.destroyed, std::vector<std::uint32_t>{unit.id.value});
    EXPECT_EQ(port.lingers, std::vector<float>{1.75f});
}

// The AI's blast search: the floor node under the unit anchors a 240 by 180 rectangle; the first
// valid unit whose bounds overlap it gives one order.
TEST_F(SupportActionTest, SelfDestructOrdersOnlyWithAValidUnitInTheBlast)
{
    // The rectangle spans x from 300 to 540 and y from 240 to 420 for node (3, 5). The later cases
    // compare against the same function, so this line is the one that pins its numbers.
    EXPECT_EQ(ActionSelfDestruct::GetBlastRect({3, 5}), fpRect(300.0f, 240.0f, 240.0f, 180.0f));

    GiveAbility(*medicDefinition);
    Actor& bomber = AddUnit("pirates", 10, {3, 4});
    // Tile (4, 5): inside the blast of node (3, 5). Tile (8, 5): far outside it.
    Actor& near = AddUnit("crew", 10, {4, 5});
    Actor& far = AddUnit("crew", 10, {8, 5});
    struct Case
    {
        const char* name;
        std::optional<iVector2> floor;
        std::vector<Entity::ID> inRect;
        std::vector<Entity::ID> valid;
        bool ordered;
    };
    // "reported but outside" lists the far unit as found and as valid, so the action's own overlap
    // check is what rejects it. The case with a gone id shows that an id without a unit is passed
    // over and the search goes on to the next one.
    const Case cases[] = {
        {"valid unit inside", iVector2{3, 5}, {near.id}, {near.id}, true},
        {"no floor", std::nullopt, {near.id}, {near.id}, false},
        {"not a valid target", iVector2{3, 5}, {near.id}, {}, false},
        {"reported but outside", iVector2{3, 5}, {far.id}, {far.id}, false},
        {"nothing found", iVector2{3, 5}, {}, {near.id}, false},
        {"a gone id, then a valid one", iVector2{3, 5}, {Entity::ID(9999), near.id}, {near.id}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port = ScriptedSupportPort();
        port.floorNode = c.floor;
        port.inRect = c.inRect;
        port.validTargets = c.valid;
        ActionSelfDestruct destruct = Make<ActionSelfDestruct>("SelfDestruct");
        std::vector<AIOrder> orders;
        destruct.CollectTargets(MakeContext(bomber), 0, orders);
        EXPECT_EQ(orders.size(), c.ordered ? 1u : 0u);
        // The floor search must start from the bomber's own tile in each case, including the one
        // where no floor is found.
        EXPECT_EQ(port.floorAsked, std::optional<iVector2>(bomber.GetTilePosition()));
        EXPECT_EQ(port.rowsAsked, ActionSelfDestruct::kFloorSearchRows);
        // Without a floor node there is no rectangle to compare, so this is checked just for the
        // cases that have one.
        if (c.floor)
            EXPECT_EQ(port.rectAsked, std::optional<fpRect>(ActionSelfDestruct::GetBlastRect(*c.floor)));
    }
}

// A new object or unit goes on the unit's node (the object wins when both are named); without a
// node or names nothing is placed, and the action still completes.
TEST_F(SupportActionTest, AddObjectPlacesOnTheUnitsNode)
{
    struct Case
    {
        const char* name;
        const char* object;
        const char* actor;
        std::optional<iVector2> node;
        const char* kind;
        const char* spawned;
    };
    // A null kind marks the cases where nothing may be placed. "no node" names both an object and
    // an actor, so the missing node alone is what prevents the placing.
    const Case cases[] = {
        {"object", "crate", "", iVector2{2, 3}, "object", "crate"},
        {"actor", "", "drone", iVector2{2, 3}, "actor", "drone"},
        {"both named", "crate", "drone", iVector2{2, 3}, "object", "crate"},
        {"no node", "crate", "drone", std::nullopt, nullptr, nullptr},
        {"no names", "", "", iVector2{2, 3}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port = ScriptedSupportPort();
        port.node = c.node;
        Actor& unit = AddUnit("crew", 10);
        ActionAddObject add =
            Make<ActionAddObject>("AddObject", {{"GameObject", Variant(c.object)}, {"Actor", Variant(c.actor)}});
        EXPECT_TRUE(Perform(add, unit));
        if (c.kind == nullptr) {
            EXPECT_TRUE(port.spawns.empty());
            continue;
        }
        // Stops before the first entry is read if the list is empty, and with both names given it
        // also proves that the actor was not placed next to the object.
        ASSERT_EQ(port.spawns.size(), 1u);
        EXPECT_EQ(port.spawns[0].kind, c.kind);
        EXPECT_EQ(port.spawns[0].name, c.spawned);
        // The unit was added on the default tile (0, 0) while the port answers node (2, 3), so the
        // expected point follows the node reported by the port and not the unit's own position.
        EXPECT_EQ(port.spawns[0].position, fpVector2(240.0f, 180.0f));
    }
}

} // namespace support_action_test
} // namespace qrn
