// The activation over a scripted battle: it is refused in the middle of a jump or fall unless the
// unit flies, a use goes to the interaction at once, a character is recruited or talked to, and
// before a talk the unit steps two links aside and turns to the character after resting.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Actions/ActionActivate.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Actions/ActivateActionPort.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/MovePath.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Actor.h"
#include "Game/World/Graph.h"
#include "Game/World/World.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {

namespace activate_test {

using test::ClearTable;
using test::Define;

using TileKey = std::pair<std::int32_t, std::int32_t>;

TileKey Key(const iVector2& tile)
{
    return {tile.x, tile.y};
}

// A scripted battle: the target is whatever the test puts there, the tiles two links away on
// either side are listed, and a path to a listed goal is one point (a drop where asked).
class ScriptedActivatePort : public ActivateActionPort
{
public:
    GameObject* FindActivationTarget(Actor&) override { return target; }
    bool CanUse(Actor&, GameObject&) override { return usable; }
    void Use(Actor&, GameObject& object) override { used.push_back(object.id); }

    bool IsAvailableForActor(const Actor&) const override { return available; }
    bool IsDefinitionAvailable(const ExperienceState&) const override { return available; }
    bool CanTalkTo(const Actor&) const override { return false; }
    bool TalkTo(Actor& character) override
    {
        talks.push_back(character.id);
        return conversationStarts;
    }
    void AskToRecruit(Actor& character) override { recruits.push_back(character.id); }

    void ShowPrompt(const ActivatePrompt& prompt, const std::optional<fpVector2>&) override
    {
        prompts.push_back(prompt);
    }

    bool HasActiveConversation() const override { return conversation; }
    void HoldConversation(bool hold) override { held = hold; }

    std::optional<iVector2> FindTileLinksAway(Actor&, const iVector2& tile, std::int32_t dx,
                                              std::int32_t links) override
    {
        EXPECT_EQ(links, ActionActivate::kStepAsideLinks);
        const iVector2 goal{tile.x + dx * links, tile.y};
        if (!sides.contains(dx))
            return std::nullopt;
        return goal;
    }
    void FindPathForActor(Actor&, const iVector2& goal, MovePath& out) override
    {
        out.Clear();
        requests.push_back(goal);
        const auto found = paths.find(Key(goal));
        if (found == paths.end())
            return;
        dropLink.type = TypeNumber(found->second ? LinkType::Drop : LinkType::Walk);
        dropLink.from = &from;
        from.links = {dropLink};
        out.links.push_back({&from, 0});
        out.points.push_back({&node, 0, 0});
    }
    void StopMovement(Actor& unit) override
    {
        ++stops;
        unit.locomotion.path.Clear();
    }

    GameObject* target = nullptr;
    bool usable = true;
    bool available = false;
    bool conversationStarts = false;
    bool conversation = false;
    bool held = false;
    // The directions (dx) whose two links exist.
    std::map<std::int32_t, bool> sides;
    // Goals with a path: true when the path drops.
    std::map<TileKey, bool> paths;

    std::vector<Entity::ID> used;
    std::vector<Entity::ID> talks;
    std::vector<Entity::ID> recruits;
    std::vector<ActivatePrompt> prompts;
    std::vector<iVector2> requests;
    int stops = 0;

private:
    GraphNode from;
    GraphNode node;
    Link dropLink;
};

class ActivateTest : public ::testing::Test
{
protected:
    ActivateTest()
    {
        activateDefinition = &Define<ActionDefinition>("activate");
        activateDefinition->Class = mapped_const_string_ref::Intern("Activate");
        activateDefinition->GameState = GameStateMask::Any;
        session.gameState = GameState::Roaming;
        unitDefinition = std::make_shared<ActorDefinition>();
        unitDefinition->Name = mapped_const_string_ref::Intern("captain");
        objectDefinition = std::make_shared<GameObjectDefinition>();
        objectDefinition->Name = mapped_const_string_ref::Intern("button");
    }
    ~ActivateTest() override { ClearTable<ActionDefinition>(); }

    template <class T>
    T& Add(std::unique_ptr<T> entity, const iVector2& tile)
    {
        entity->id = world.TakeEntityId();
        entity->SetPosition({static_cast<float>(tile.x) * 120.0f + 60.0f, static_cast<float>(tile.y) * 60.0f + 30.0f});
        world.registry.Register(*entity);
        T& added = *entity;
        owned.push_back(std::move(entity));
        return added;
    }
    // A unit on the graph node of the tile.
    Actor& AddUnit(const iVector2& tile, const std::shared_ptr<ActorDefinition>& definition)
    {
        Actor& unit = Add(std::make_unique<Actor>(definition), tile);
        GraphNode& node = nodes[Key(tile)];
        node.tileX = tile.x;
        node.tileY = tile.y;
        unit.locomotion.node = &node;
        return unit;
    }
    ActionContext Context(Actor& unit)
    {
        ActionContext context(nullptr, &world, &unit);
        context.actionPoints = 1;
        context.activate = &port;
        return context;
    }
    ActionStep Step(Actor& unit)
    {
        ActionStep step;
        step.world = &world;
        step.unit = &unit;
        step.activate = &port;
        return step;
    }
    static std::shared_ptr<const ActionDefinition> Shared(const ActionDefinition* definition)
    {
        return std::shared_ptr<const ActionDefinition>(std::shared_ptr<const ActionDefinition>(), definition);
    }
    // Selects the activation on the unit and runs its first perform frame with the input frozen, as
    // a starting conversation does.
    ActionActivate& StartTalk(Actor& unit, Actor& character)
    {
        activation = std::make_unique<ActionActivate>(Shared(activateDefinition));
        port.target = &character;
        port.conversationStarts = true;
        port.conversation = true;
        ActionStep step = Step(unit);
        activation->OnSelected(step);
        world.inputFreezeMode = 1;
        activation->UpdatePerform(0.0f, step);
        return *activation;
    }

    GameSession session;
    World world{&session};
    ScriptedActivatePort port;
    ActionDefinition* activateDefinition = nullptr;
    std::shared_ptr<ActorDefinition> unitDefinition;
    std::shared_ptr<GameObjectDefinition> objectDefinition;
    std::map<TileKey, GraphNode> nodes;
    std::vector<std::unique_ptr<Entity>> owned;
    std::unique_ptr<ActionActivate> activation;
};

// A unit in the middle of a jump or fall cannot activate unless it flies; a climb blocks even a
// flier, and a unit standing still may.
TEST_F(ActivateTest, JumpingOrFallingBlocksActivationUnlessFlying)
{
    struct Case
    {
        const char* name;
        std::optional<LinkType> link;
        bool flying;
        bool available;
    };
    const Case cases[] = {
        {"standing", std::nullopt, false, true},       {"falling", LinkType::Drop, false, false},
        {"jumping", LinkType::JumpUp, false, false},   {"in the air", LinkType::Air, false, false},
        {"falling flier", LinkType::Drop, true, true}, {"flier in the air", LinkType::Air, true, true},
        {"walking", LinkType::Walk, false, true},      {"climbing flier", LinkType::Ladder, true, false},
    };
    GameObject& button = Add(std::make_unique<GameObject>(0, objectDefinition), {3, 1});
    port.target = &button;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto definition = std::make_shared<ActorDefinition>(*unitDefinition);
        definition->IsFlying = c.flying;
        Actor& unit = AddUnit({3, 1}, definition);
        GraphNode& node = *unit.locomotion.node;
        node.links.clear();
        if (c.link) {
            Link link;
            link.from = &node;
            link.to = &node;
            link.type = TypeNumber(*c.link);
            node.links.push_back(link);
            unit.locomotion.link = {&node, 0};
        }
        ActionActivate activation(Shared(activateDefinition));
        port.prompts.clear();
        EXPECT_EQ(activation.CanPerform(Context(unit)), c.available);
        EXPECT_EQ(port.prompts.size(), c.available ? 1u : 0u);
    }
}

// Without a target, or with an object the unit may not use, nothing is offered and no prompt shows.
TEST_F(ActivateTest, NothingToUseOffersNothing)
{
    Actor& unit = AddUnit({3, 1}, unitDefinition);
    ActionActivate activation(Shared(activateDefinition));
    EXPECT_FALSE(activation.CanPerform(Context(unit)));
    GameObject& button = Add(std::make_unique<GameObject>(0, objectDefinition), {3, 1});
    port.target = &button;
    port.usable = false;
    EXPECT_FALSE(activation.CanPerform(Context(unit)));
    EXPECT_TRUE(port.prompts.empty());
}

// An object is used at once and the action completes in its first perform frame; an available
// character is asked to join; another is talked to and marked talked-to, and when no talk starts
// the action ends without a target.
TEST_F(ActivateTest, SelectingUsesObjectsAndStartsRecruitingOrTalk)
{
    Actor& unit = AddUnit({3, 1}, unitDefinition);
    GameObject& button = Add(std::make_unique<GameObject>(0, objectDefinition), {3, 1});
    ActionActivate activation(Shared(activateDefinition));
    port.target = &button;
    ActionStep step = Step(unit);
    activation.OnSelected(step);
    EXPECT_EQ(port.used, std::vector<Entity::ID>{button.id});
    activation.UpdateSelected(0.1f, step);
    EXPECT_TRUE(step.done);
    step.done = false;
    activation.UpdatePerform(0.1f, step);
    EXPECT_TRUE(step.done);

    Actor& character = AddUnit({4, 1}, unitDefinition);
    port.target = &character;
    port.conversationStarts = false;
    activation.OnSelected(step);
    EXPECT_EQ(port.talks, std::vector<Entity::ID>{character.id});
    EXPECT_FALSE(activation.talkTarget.IsValid());
    EXPECT_FALSE(activation.approachPending);
    EXPECT_FALSE(character.talkedTo) << "no conversation started";
    port.conversationStarts = true;
    activation.OnSelected(step);
    EXPECT_TRUE(character.talkedTo);
    EXPECT_EQ(activation.talkTarget, character.id);
    character.talkedTo = false;
    port.talks.clear();
    // A crew record that is available asks to recruit instead.
    Define<QuestDefinition>("quest");
    session.persistent = std::make_shared<Persistent>();
    session.persistent->Crew["captain"] = ExperienceState();
    port.available = true;
    activation.OnSelected(step);
    EXPECT_EQ(port.recruits, std::vector<Entity::ID>{character.id});
    EXPECT_TRUE(port.talks.empty());
    EXPECT_FALSE(character.talkedTo) << "recruiting is no talk";
    EXPECT_EQ(activation.talkTarget, character.id);
    EXPECT_TRUE(activation.approachPending);
    ClearTable<QuestDefinition>();
}

// The verb of a shown prompt becomes the World's activation text, an empty verb too, so an old one
// does not stay; a refused activation leaves it alone.
TEST_F(ActivateTest, TheShownVerbBecomesTheActivationText)
{
    Actor& unit = AddUnit({3, 1}, unitDefinition);
    objectDefinition->DisplayName = mapped_const_string_ref::Intern("button_name");
    GameObject& button = Add(std::make_unique<GameObject>(0, objectDefinition), {3, 1});
    ActionActivate activation(Shared(activateDefinition));
    port.target = &button;
    ASSERT_TRUE(activation.CanPerform(Context(unit)));
    EXPECT_FALSE(world.activationText.empty());
    EXPECT_EQ(world.activationText, port.prompts.back().verb);

    port.usable = false;
    EXPECT_FALSE(activation.CanPerform(Context(unit)));
    EXPECT_EQ(world.activationText, port.prompts.back().verb);

    port.usable = true;
    ClearTable<MenuDefinition>();
    Define<MenuDefinition>("default").ActionIndicatorShowVerb = false;
    ASSERT_TRUE(activation.CanPerform(Context(unit)));
    EXPECT_TRUE(port.prompts.back().verb.empty());
    EXPECT_FALSE(port.prompts.back().label.empty());
    EXPECT_TRUE(world.activationText.empty());
    ClearTable<MenuDefinition>();
}

// The conversation waits for the approach until the input freezes; then the unit steps two links
// aside on its own side, else on the other, else stays; from two tiles away it only turns.
TEST_F(ActivateTest, StepAsideTwoLinksBeforeATalk)
{
    struct Case
    {
        const char* name;
        std::int32_t unitX;
        std::map<std::int32_t, bool> sides;
        std::map<TileKey, bool> paths;
        std::vector<iVector2> requests;
        std::optional<iVector2> walkTo;
        float facing;
    };
    // The character stands on (5, 1).
    const Case cases[] = {
        {"on the left: two links left",
         4,
         {{-1, true}, {1, true}},
         {{{3, 1}, false}, {{7, 1}, false}},
         {{3, 1}},
         iVector2{3, 1},
         1.0f},
        {"on the character's tile, right of nothing: goes right",
         5,
         {{-1, true}, {1, true}},
         {{{3, 1}, false}, {{7, 1}, false}},
         {{7, 1}},
         iVector2{7, 1},
         -1.0f},
        {"own side missing: the other side", 4, {{1, true}}, {{{7, 1}, false}}, {{7, 1}}, iVector2{7, 1}, -1.0f},
        {"own side drops: the other side",
         4,
         {{-1, true}, {1, true}},
         {{{3, 1}, true}, {{7, 1}, false}},
         {{3, 1}, {7, 1}},
         iVector2{7, 1},
         -1.0f},
        {"both drop: stays and faces the character",
         4,
         {{-1, true}, {1, true}},
         {{{3, 1}, true}, {{7, 1}, true}},
         {{3, 1}, {7, 1}},
         std::nullopt,
         1.0f},
        {"other side without a path: stays", 6, {{-1, true}}, {}, {{3, 1}}, std::nullopt, -1.0f},
        {"two tiles away: only turns", 3, {{-1, true}, {1, true}}, {{{1, 1}, false}}, {}, std::nullopt, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port.sides = c.sides;
        port.paths = c.paths;
        port.requests.clear();
        world.inputFreezeMode = 0;
        Actor& character = AddUnit({5, 1}, unitDefinition);
        Actor& unit = AddUnit({c.unitX, 1}, unitDefinition);
        if (c.unitX == 5)
            unit.SetPosition(character.GetPosition() + fpVector2{1.0f, 0.0f});
        ActionActivate& activation = StartTalk(unit, character);
        EXPECT_FALSE(port.held) << "released once the input froze";
        EXPECT_FALSE(activation.approachPending);
        EXPECT_EQ(port.requests, c.requests);
        if (c.walkTo) {
            ASSERT_EQ(unit.locomotion.path.points.size(), 1u);
        } else {
            EXPECT_TRUE(unit.locomotion.path.points.empty());
        }
        EXPECT_EQ(activation.facingGoal, fpVector2(c.facing, 0.0f));
        EXPECT_FLOAT_EQ(activation.facingDelay, ActionActivate::kFacingDelaySeconds);
    }
}

// Before the input freezes the conversation is held and the unit does not move; the facing turns
// only after the unit rested 0.12 s, and the action performs until the conversation leaves.
TEST_F(ActivateTest, FacingWaitsForTheDelayAndTheConversation)
{
    Actor& character = AddUnit({5, 1}, unitDefinition);
    Actor& unit = AddUnit({3, 1}, unitDefinition);
    unit.direction = {-1.0f, 0.0f};
    activation = std::make_unique<ActionActivate>(Shared(activateDefinition));
    port.target = &character;
    port.conversationStarts = true;
    port.conversation = true;
    ActionStep step = Step(unit);
    activation->OnSelected(step);
    activation->UpdatePerform(0.5f, step);
    EXPECT_TRUE(port.held);
    EXPECT_FALSE(step.done);
    EXPECT_TRUE(activation->approachPending);
    EXPECT_EQ(unit.direction, fpVector2(-1.0f, 0.0f));

    world.inputFreezeMode = 1;
    activation->UpdatePerform(0.1f, step);
    EXPECT_FALSE(port.held);
    EXPECT_EQ(unit.direction, fpVector2(-1.0f, 0.0f)) << "0.1 s of 0.12 s";
    activation->UpdatePerform(0.05f, step);
    EXPECT_EQ(unit.direction, fpVector2(1.0f, 0.0f));
    EXPECT_FALSE(step.done);
    port.conversation = false;
    activation->UpdatePerform(0.05f, step);
    EXPECT_TRUE(step.done);
    EXPECT_EQ(activation->facingGoal, fpVector2(0.0f, 0.0f));
}

} // namespace activate_test

} // namespace qrn
