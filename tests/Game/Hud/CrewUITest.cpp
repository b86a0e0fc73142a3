// The crew portraits: one per member of the campaign's crew order, with the member's health, the
// icons of its modifiers in turn, the dead look without a unit, the shade of units done for the
// turn, the active unit's highlight, the bracket's dimming, clicks and the row's placement.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Bar.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Hud/BracketIndicator.h"
#include "Game/Hud/CrewIcon.h"
#include "Game/Hud/CrewUI.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/TacticsUI.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

#include "tests/Framework/Effects/Particles/ParticleXml.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/Hud/UserInterfaceFixture.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/PromptContent.h"

namespace qrn::test {
namespace crew_ui_test {

// Powers of two, so that the eased bar and the modifier clock add up exactly.
constexpr float kCrewUIStep = 1.0f / 64.0f;
// Portraits 100 high stand on this row's bottom edge, y = 500 + 200 = 700, so at full scale their
// top is 600. The rectangles expected from the dump rest on these numbers.
const fpRect kCrewUIRow(100.0f, 500.0f, 600.0f, 200.0f);
constexpr float kCrewUIPortraitWidth = 80.0f;
constexpr float kCrewUIPortraitHeight = 100.0f;
// The bottom left corner of the 80 x 100 portrait. Its height of 20 over an icon side of 8 gives
// the scale of 2.5 that the modifier test expects.
const fpRect kCrewUIModifierPanel(0.0f, 80.0f, 20.0f, 20.0f);

// "UI/ui": the row "crewui_crewarea" with its bracket in a 1600 x 900 root, and the portrait
// layout; member pictures of 16 x 16, modifier icons of 8 x 8, "Effects/ui.pe" with the select
// effect.
void WriteCrewUIContent(const std::string& dir)
{
    AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
    LayoutSprites ui;
    ui.AddBox("piece", 20.0f, 20.0f);
    ui.AddBox("frame", 60.0f, 60.0f);
    ui.AddBox("meter", 10.0f, 80.0f);
    // The live frame, the dead frame and the dead overlay share one box and place, so the tests
    // tell the two looks apart by the items' hidden flags and not by position.
    ui.AddBox("portrait_body", kCrewUIPortraitWidth, kCrewUIPortraitHeight,
              {{"panel_frame", "frame", {10.0f, 10.0f}},
               {"panel_frame_dead", "frame", {10.0f, 10.0f}},
               {"bar_health_bar", "meter", {70.0f, 10.0f}},
               {"button_crewui", "frame", {10.0f, 10.0f}},
               {"panel_modifiers", "piece", {kCrewUIModifierPanel.x, kCrewUIModifierPanel.y}},
               {"panel_overlay_dead", "frame", {10.0f, 10.0f}}});
    ui.AddBox("crew_icon_wrapper", kCrewUIPortraitWidth, kCrewUIPortraitHeight,
              {{"crew_icon", "portrait_body", {0.0f, 0.0f}}});
    ui.AddBox("bracket_box", 40.0f, 60.0f, {{"panel_bracket", "piece", {0.0f, 0.0f}}});
    ui.AddBox("crew_box", kCrewUIRow.width, kCrewUIRow.height,
              {{"bracketindicator_default", "bracket_box", {0.0f, 0.0f}}});
    // The boxes nest from the inside out: each AddBox names boxes added before it. Build later
    // looks up "crewui_crewarea" by this child name, and the row's rectangle gives its place in
    // the root.
    ui.AddBox("tactics", 1600.0f, 900.0f, {{"crewui_crewarea", "crew_box", {kCrewUIRow.x, kCrewUIRow.y}}});
    ui.WriteSet(dir, "UI/ui");
    // Writes an opaque white square: four bytes a pixel, all 255, so a side of 16 takes 1024
    // bytes. The tests tell pictures apart by texture identity and side length, not by content.
    const auto writePng = [&dir](const std::string& path, uint32_t side) {
        const std::vector<uint8_t> pixels(side * side * 4, 255);
        const std::vector<uint8_t> png = EncodePngImage(pixels.data(), side, side, {});
        WriteContentFile(dir, path, std::string(png.begin(), png.end()));
    };
    // Ghost gets no picture here, and "Modifiers/unloaded", which the modifier test names, is not
    // written either.
    for (const char* name : {"Portraits/vex.png", "Portraits/tam.png"})
        writePng(name, 16);
    for (const char* name : {"Modifiers/burn.png", "Modifiers/chill.png", "Modifiers/stun.png", "Effects/dot.png"})
        writePng(name, 8);
    // The select test expects the first effect to be still listed when the second one starts, six
    // steps or about 0.09 s later, so the effect must not end within that time.
    const std::string still = Param("Texture", "dot") + Param("EmitterInitialSpeed", "0") + Param("EmitterCount", "1") +
                              Param("EmitterSpawnRate", "40") + Param("ParticleLife", "5");
    WriteContentFile(dir, "Effects/ui.pe", File(Effect("button_crew_select", still)));
}

// Keeps each quad's picture, place and horizontal scale instead of queueing it.
class CrewUIRecordingQuads : public QuadBatch
{
public:
    // The texture is a bare pointer used for comparison; the record does not keep the picture
    // alive. Place and scale come from the quad's matrix: elements 12 and 13 are the translation,
    // element 0 the horizontal scale.
    struct Record
    {
        const PhysicalTexture* texture;
        fpVector2 at;
        float scale;
    };
    // The context points back at this object, so whatever draws through it ends up in AddQuad
    // below. A copy's context would still point at the original, so use the object where it was
    // made.
    CrewUIRecordingQuads() : QuadBatch(64)
    {
        Begin(Matrix4::Identity(), 1);
        context.quadBatch = this;
    }
    // Does not call the base method, so no quad reaches the batch's own queue. A quad without a
    // texture is recorded with a null picture.
    void AddQuad(const QuadDescription& d) override
    {
        records.push_back(Record{d.texture != nullptr ? d.texture->physical.get() : nullptr,
                                 fpVector2(d.matrix.m[12], d.matrix.m[13]), d.matrix.m[0]});
    }
    // Returns the first match in drawing order, or null. The pointer leads into the vector, so a
    // later AddQuad can invalidate it.
    const Record* Find(const PhysicalTexture* texture) const
    {
        for (const Record& record : records)
            if (record.texture == texture)
                return &record;
        return nullptr;
    }
    RenderContext context;
    std::vector<Record> records;
};

// The campaign's crew order "vex", "tam", "ghost"; vex and tam have records with pictures and a unit
// aboard (40 hit points each), ghost has neither. It is the crew's turn and vex's.
class CrewUITest : public ::testing::Test
{
protected:
    // Sets up everything the row reads, but not the row itself: a test can still change units,
    // modifiers or the game state before it calls Build.
    CrewUITest()
    {
        // The global generator is kept so that the destructor can put it back; random_ dies with
        // the fixture and must not stay installed after that.
        savedRandom_ = GetGlobalRandom();
        SetGlobalRandom(&random_);
        // Both registrations come before Build makes the item tree, where the row has to come out
        // as a CrewUI and not as a plain MenuItem.
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        // The definition tables outlive a single test, so they are emptied before use and again in
        // the destructor. menu_ points into the table and is how the column test switches the
        // layout.
        ClearTable<MenuDefinition>();
        menu_ = &Define<MenuDefinition>("default");
        ClearTable<QuestDefinition>();
        Define<QuestDefinition>("first");
        // Pictures are found, not loaded: these are in use already.
        TextureHandler& textures = GetTextureHandler(*content_.assets);
        for (const char* name :
             {"Portraits/vex", "Portraits/tam", "Modifiers/burn", "Modifiers/chill", "Modifiers/stun"})
            loaded_.push_back(textures.GetTexture(name));

        session_.persistent = std::make_shared<Persistent>();
        session_.SetGameState(GameState::Tactics);
        Persistent& campaign = *session_.persistent;
        // The order alone decides which portraits exist. Ghost is entered here and left out of the
        // loop below, which makes it the member without record, picture or unit.
        for (const char* name : {"vex", "tam", "ghost"})
            campaign.Inventory.CrewOrder.push_back(campaign.Inventory.CrewTable.Add(name));
        // The index 0 picks "crew" from the order, which equals the player's faction. Setting it
        // to 1 in a test hands the turn to "raiders".
        world_.playerFactionName = "crew";
        world_.factionOrder = {"crew", "raiders"};
        world_.factionIndex = 0;
        for (const char* name : {"vex", "tam"}) {
            auto persona = std::make_shared<PersonaDefinition>();
            persona->Icon = mapped_const_string_ref::InternString(std::string("Portraits/") + name);
            ExperienceState record;
            // The record is given a bare pointer; personas_ holds the owner for as long as the
            // fixture lives.
            record.Persona = persona.get();
            campaign.Crew[name] = record;
            personas_.push_back(persona);
            auto definition = std::make_shared<ActorDefinition>();
            definition->Name = mapped_const_string_ref::InternString(name);
            definition->HitPoints = 40;
            // Each unit is allocated on its own, so its address stays the same when units_ grows
            // and the registry keeps referring to the right object.
            auto& unit = units_.emplace_back(std::make_unique<Actor>(definition));
            // The id has to be taken before the unit is registered and before it is copied into
            // the crew and turn lists. Vex is entered first, so turn index 0 is vex and 1 is tam.
            unit->id = world_.TakeEntityId();
            unit->hitPoints = 40;
            world_.registry.Register(*unit);
            world_.crewIds.push_back(static_cast<int32_t>(unit->id.value));
            world_.turnOrder.push_back(static_cast<int32_t>(unit->id.value));
        }
        manager_ = std::make_shared<SpriteManager>();
        manager_->Load("UI/ui", *content_.assets);
    }
    ~CrewUITest() override
    {
        // The item tree goes first, while the world and the units its portraits show still exist.
        root_.reset();
        // units_ is declared after world_ and is therefore destroyed before it; without this the
        // registry would be left with units that are gone.
        for (const auto& unit : units_)
            world_.registry.Unregister(*unit);
        ClearTable<MenuDefinition>();
        ClearTable<QuestDefinition>();
        SetGlobalRandom(savedRandom_);
    }

    // The layout with the row, then one step.
    CrewUI& Build()
    {
        MenuItemDescription description;
        description.Parse("tactics");
        root_ = std::make_shared<MenuItem>(&components_, nullptr, description,
                                           SpriteRef(manager_->CreateSprite("tactics")));
        // A borrowed pointer into the tree that root_ owns; it is valid until root_ is reset.
        row_ = dynamic_cast<CrewUI*>(root_->FindChild("crewui_crewarea"));
        EXPECT_NE(row_, nullptr);
        // Fixes the input device, so the bracket's visibility does not depend on what is plugged
        // into the machine running the test.
        row_->deviceSource = [] { return DeviceKind::GamepadXbox; };
        // The action bar's place, right of the bracket's prompt.
        row_->keepClearRect = fpRect(1200.0f, 800.0f, 400.0f, 100.0f);
        Step();
        return *row_;
    }
    // Updates the row directly, not the root. The braces evaluate from left to right, so the row
    // gets the clock's value after this step has been added.
    void Step(float dt = kCrewUIStep) { row_->Update(FrameParams{dt, time_ += dt, false}); }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Step();
    }
    // Index 0 is vex and 1 is tam, the same as for Icon. Ghost has a portrait at index 2 but no
    // unit, so Unit(2) is out of range.
    Actor& Unit(size_t index) { return *units_[index]; }
    // Portraits exist only after a step in the tactics state; before that, at() throws. A rebuild
    // destroys them, so fetch the reference again after leaving and re-entering that state.
    CrewIcon& Icon(size_t index) { return *row_->icons.at(index); }
    // The vector holds shared pointers, so references returned earlier stay good when further
    // definitions are added.
    ModifierDefinition& ModifierWithIcon(const char* icon)
    {
        auto& definition = modifiers_.emplace_back(std::make_shared<ModifierDefinition>());
        definition->Icon = mapped_const_string_ref::InternString(icon);
        return *definition;
    }
    // The instance points at the definition without owning it, which is why definitions come from
    // ModifierWithIcon. Giving the same name twice adds a second instance under that name.
    void Give(Actor& unit, const char* name, const ModifierDefinition& definition, bool active = true)
    {
        ModifierInstance instance;
        instance.definition = &definition;
        instance.active = active;
        unit.modifiers[name].push_back(instance);
    }

    Random random_;
    Random* savedRandom_ = nullptr;
    // Members are built in declaration order: components_ takes pointers into content_ and to
    // world_, and world_ takes one to session_, so these must stay above their users.
    PromptContent content_{&WriteCrewUIContent};
    MenuDefinition* menu_ = nullptr;
    // Holding these handles keeps the pictures in use for the whole test, so that a lookup by name
    // finds them.
    std::vector<Texture> loaded_;
    GameSession session_;
    World world_{&session_};
    GameUIComponents components_{content_.assets.get(), &content_.input, nullptr, nullptr, &world_, nullptr, nullptr};
    std::vector<std::shared_ptr<PersonaDefinition>> personas_;
    std::vector<std::shared_ptr<ModifierDefinition>> modifiers_;
    std::vector<std::unique_ptr<Actor>> units_;
    std::shared_ptr<SpriteManager> manager_;
    std::shared_ptr<MenuItem> root_;
    CrewUI* row_ = nullptr;
    double time_ = 0.0;
};

TEST_F(CrewUITest, EveryMemberGetsAPortraitAndOneWithoutAUnitShowsTheDeadLook)
{
    CrewUI& row = Build();
    ASSERT_EQ(row.icons.size(), 3u);
    struct Case
    {
        const char* name;
        bool dead;
        bool picture;
        float bar;
        uint8_t shade;
    };
    // Ghost differs in every column for two reasons: no record means no picture, no unit means the
    // dead look, an empty bar and the absent shade.
    const Case cases[] = {
        {"vex", false, true, 1.0f, 255},
        {"tam", false, true, 1.0f, 255},
        {"ghost", true, false, 0.0f, CrewUI::kAbsentShade},
    };
    for (size_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        CrewIcon& icon = Icon(i);
        ASSERT_NE(icon.framePanel, nullptr);
        ASSERT_NE(icon.healthBar, nullptr);
        EXPECT_EQ(icon.parent, &row);
        EXPECT_EQ(icon.framePanel->hidden, c.dead);
        EXPECT_EQ(icon.deadFramePanel->hidden, !c.dead);
        EXPECT_EQ(icon.deadOverlay->hidden, !c.dead);
        EXPECT_EQ(icon.portrait.physical != nullptr, c.picture);
        EXPECT_FLOAT_EQ(icon.healthBar->GetValue(), c.bar);
        EXPECT_EQ(icon.shade, c.shade);
        // The frame and the bar take the shade as tint.
        EXPECT_EQ(icon.shadeColor, PackedColor(c.shade, c.shade, c.shade, c.shade));
        // The sprite's colour is a float per channel, so a shade of 255 reads as 1.0. Red on the
        // frame and alpha on the bar stand for the whole tint, whose four channels are equal.
        EXPECT_FLOAT_EQ(icon.framePanel->sprite.sprite->color.r, c.shade / 255.0f);
        EXPECT_FLOAT_EQ(icon.healthBar->sprite.sprite->color.a, c.shade / 255.0f);
    }
    EXPECT_TRUE(Icon(0).selected);
    EXPECT_FALSE(Icon(2).selected);
}

TEST_F(CrewUITest, TheBarEasesTowardTheHealthAtHalfABarPerSecondButShowsItAtOnceAfterARebuild)
{
    Build();
    Unit(0).hitPoints = 10;
    Steps(32);
    // The target jumps at once, 10 of 40 being 0.25, while the bar follows: 32 steps are 0.5 s,
    // and at half a bar a second it falls from 1.0 to 0.75.
    EXPECT_FLOAT_EQ(Icon(0).healthTarget, 0.25f);
    EXPECT_FLOAT_EQ(Icon(0).healthBar->GetValue(), 0.75f);
    Steps(32);
    EXPECT_FLOAT_EQ(Icon(0).healthBar->GetValue(), 0.5f);
    // It stops on the target.
    Steps(64);
    // The 64 steps before this are a full second, enough for half a bar; without the stop at the
    // target the value would have gone from 0.5 to 0.
    EXPECT_FLOAT_EQ(Icon(0).healthBar->GetValue(), 0.25f);

    // Leaving the tactics game state and coming back builds new portraits, set at once.
    const std::weak_ptr<MenuItem> before = row_->FindChildShared(CrewUI::kIconSpriteName);
    // The weak pointer watches the old portrait without keeping it alive, so its expiry proves
    // that the portrait was really destroyed.
    ASSERT_FALSE(before.expired());
    session_.SetGameState(GameState::Roaming);
    Step();
    // Leaving the state does not remove the portraits; they go when the row builds new ones on
    // return.
    EXPECT_FALSE(before.expired());
    session_.SetGameState(GameState::Tactics);
    Unit(0).hitPoints = 30;
    Step();
    EXPECT_TRUE(before.expired());
    // 30 of 40 is 0.75. Had the bar eased on from 0.25, one step would have brought it only to
    // about 0.258.
    EXPECT_FLOAT_EQ(Icon(0).healthBar->GetValue(), 0.75f);
}

// A character without hit points gave a NaN fraction that the bar kept and that showed the unit
// alive.
TEST_F(CrewUITest, AMaximumOfNoHitPointsShowsNoHealthAndTheDeadLook)
{
    Build();
    for (const int32_t maximum : {0, -5}) {
        SCOPED_TRACE(maximum);
        // The definition was created as a non-const object, so writing through the cast is
        // allowed. Each unit has its own definition, so vex keeps its 40.
        const_cast<ActorDefinition&>(Unit(1).GetActorDefinition()).HitPoints = maximum;
        // Forces a rebuild, which sets the bar at once. Otherwise it would ease down from 1.0 and
        // need two seconds, 128 steps, to reach 0.
        session_.SetGameState(GameState::Roaming);
        Step();
        session_.SetGameState(GameState::Tactics);
        Step();
        CrewIcon& icon = Icon(1);
        EXPECT_EQ(icon.healthTarget, 0.0f);
        EXPECT_FALSE(std::isnan(icon.healthBar->GetValue()));
        EXPECT_EQ(icon.healthBar->GetValue(), 0.0f);
        EXPECT_TRUE(icon.framePanel->hidden);
        EXPECT_FALSE(icon.deadFramePanel->hidden);
        EXPECT_FALSE(icon.deadOverlay->hidden);
    }
}

TEST_F(CrewUITest, ModifierIconsTakeTurnsOfOneAndAHalfSeconds)
{
    Give(Unit(0), "burn", ModifierWithIcon("Modifiers/burn"));
    Give(Unit(0), "chill", ModifierWithIcon("Modifiers/chill"));
    Give(Unit(0), "stun", ModifierWithIcon("Modifiers/stun"));
    // Neither a picture nobody loaded nor a modifier that is not active shows.
    Give(Unit(0), "unseen", ModifierWithIcon("Modifiers/unloaded"));
    Give(Unit(0), "spent", ModifierWithIcon("Modifiers/burn"), false);
    CrewUI& row = Build();
    CrewIcon& icon = Icon(0);
    // Five modifiers were given and three count: the unloaded picture and the inactive one are
    // left out of the list, so they take up no turn in the cycle either.
    ASSERT_EQ(icon.modifierIcons.size(), 3u);
    EXPECT_TRUE(Icon(1).modifierIcons.empty());
    std::vector<int32_t> shown{icon.modifierIndex};
    // 1.5 s is 96 steps; the building step was the first.
    for (const int steps : {95, 96, 96}) {
        // Stops one step short to show that the icon has not changed too early; the single step
        // after it must then bring the change.
        Steps(steps - 1);
        EXPECT_EQ(icon.modifierIndex, shown.back()) << steps;
        Step();
        shown.push_back(icon.modifierIndex);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 2, 0}));

    // The picture once, and the current icon at the modifier panel's corner, scaled to its height.
    CrewUIRecordingQuads quads;
    // The cycle has just wrapped to index 0, so "burn" is the icon that has to be drawn.
    icon.DrawExtras(quads.context, 1.0f);
    const fpRect& panel = icon.modifierPanel->screenRect;
    const CrewUIRecordingQuads::Record* drawn = quads.Find(icon.modifierIcons[0].physical.get());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->at, fpVector2(panel.x, panel.y));
    EXPECT_FLOAT_EQ(drawn->scale, kCrewUIModifierPanel.height / 8.0f);
    EXPECT_NE(quads.Find(icon.portrait.physical.get()), nullptr);

    // Down to one: the cycling stops on it.
    Steps(96);
    ASSERT_EQ(icon.modifierIndex, 1);
    // The index is 1 here and the list shrinks to one entry, so keeping the index would read past
    // the end; it has to go back to 0.
    Unit(0).modifiers.erase("chill");
    Unit(0).modifiers.erase("stun");
    Step();
    ASSERT_EQ(icon.modifierIcons.size(), 1u);
    EXPECT_EQ(icon.modifierIndex, 0);
    // 200 steps are more than two turns of 96, so a cycle still running would show in the timer.
    Steps(200);
    EXPECT_EQ(icon.modifierIndex, 0);
    EXPECT_EQ(icon.modifierTimer, 0.0f);
    (void)row;
}

TEST_F(CrewUITest, UnitsDoneForTheTurnDarkenAndTheBracketLightsOnlyWithTwoReady)
{
    CrewUI& row = Build();
    ASSERT_NE(row.bracket, nullptr);
    Unit(1).grayedOutAmount = 0.5f;
    Step();
    // Half of 255 is 127.5, and the fraction is cut off rather than rounded.
    EXPECT_EQ(Icon(1).shade, 127);
    EXPECT_EQ(Icon(1).shadeColor, PackedColor(127, 127, 127, 127));
    // Only vex is ready.
    EXPECT_TRUE(row.bracket->IsDimmed());
    Unit(1).grayedOutAmount = 0.0f;
    Step();
    EXPECT_EQ(Icon(1).shade, 255);
    // Vex and tam make the two that are needed. Ghost has no unit and does not count, or the
    // bracket would have been lit with vex alone.
    EXPECT_FALSE(row.bracket->IsDimmed());
    EXPECT_FALSE(row.bracket->hidden);

    // On the enemies' turn the shades stay and the bracket dims.
    world_.factionIndex = 1;
    // Vex is fully greyed out, yet its portrait must keep 255: the shade is not taken from the
    // units while another faction has the turn.
    Unit(0).grayedOutAmount = 1.0f;
    Step();
    EXPECT_EQ(Icon(0).shade, 255);
    EXPECT_TRUE(row.bracket->IsDimmed());

    // No bracket on a touchscreen, nor when its prompt would reach into the action bar.
    world_.factionIndex = 0;
    row.deviceSource = [] { return DeviceKind::Touchscreen; };
    Step();
    EXPECT_TRUE(row.bracket->hidden);
    row.deviceSource = [] { return DeviceKind::GamepadXbox; };
    Step();
    EXPECT_FALSE(row.bracket->hidden);
    const fpRect prompt = row.bracket->GetPromptBounds();
    // Makes sure that the left edge set next stays positive.
    ASSERT_GT(prompt.x + prompt.width, 1.0f);
    // Moves the action bar's left edge one unit into the prompt, the smallest overlap in whole
    // units. The new rectangle is followed by Relayout and a step before the result is read.
    row.keepClearRect.x = prompt.x + prompt.width - 1.0f;
    row.Relayout();
    Step();
    EXPECT_TRUE(row.bracket->hidden);
}

TEST_F(CrewUITest, TheActiveUnitsPortraitIsSelectedAndPlaysTheSelectEffectOncePerTurn)
{
    Build();
    EXPECT_TRUE(Icon(0).selected);
    EXPECT_TRUE(Icon(0).button->focused);
    // The step inside Build has already started the effect; the four steps after it must not start
    // another, as the active unit has not changed.
    EXPECT_EQ(Icon(0).effects.effects.size(), 1u);
    EXPECT_TRUE(Icon(0).effects.Contains("button_crew_select"));
    Steps(4);
    EXPECT_EQ(Icon(0).effects.effects.size(), 1u);

    world_.turnIndex = 1;
    Step();
    EXPECT_FALSE(Icon(0).selected);
    EXPECT_FALSE(Icon(0).button->focused);
    EXPECT_TRUE(Icon(1).selected);
    EXPECT_TRUE(Icon(1).effects.Contains("button_crew_select"));
    world_.turnIndex = 0;
    Step();
    // The turn coming back to vex counts as a new one, so a second effect joins the first, which
    // is still playing.
    EXPECT_EQ(Icon(0).effects.effects.size(), 2u);

    // The dump names each portrait with its state and screen rectangle.
    const std::vector<std::string> lines = row_->Dump();
    ASSERT_EQ(lines.size(), 3u);
    // x is 100 plus 80 for each portrait before it, and y is 700 - 100 = 600. A living member
    // whose turn it is not, like tam, gets no state word.
    EXPECT_EQ(lines[0], "crew 0 vex active at=100,600,80,100");
    EXPECT_EQ(lines[1], "crew 1 tam at=180,600,80,100");
    EXPECT_EQ(lines[2], "crew 2 ghost dead at=260,600,80,100");
}

TEST_F(CrewUITest, AClickOnAPortraitAsksForItsMembersUnitUnlessTheBattleIsBusy)
{
    Build();
    std::vector<Entity::ID> asked;
    row_->selectCallback = [&asked](Entity::ID unit) { asked.push_back(unit); };
    ASSERT_NE(Icon(1).button, nullptr);
    // Sets the focus a click would leave behind, so that the check below can show that activating
    // the button puts it back to the active unit's look.
    Icon(1).button->focused = true;
    Icon(1).button->onActivate();
    EXPECT_EQ(asked, std::vector<Entity::ID>{Unit(1).id});
    // The look follows the active unit, not the click.
    EXPECT_FALSE(Icon(1).button->focused);

    auto step = std::make_shared<Sequence>();
    step->key = "wait";
    // A queued sequence is one way for the battle to be busy, a raised input freeze the other.
    // Each is undone before the next click, so that every refusal has a single cause.
    world_.sequenceQueue.push_back(step);
    Icon(1).button->onActivate();
    world_.sequenceQueue.clear();
    world_.inputFreeze = 1;
    Icon(0).button->onActivate();
    world_.inputFreeze = 0;
    // Ghost has no unit.
    Icon(2).button->onActivate();
    // Still the one request from the first click: the three later ones added nothing.
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(CrewUITest, ThePortraitsStandInARowOnTheBottomEdgeOrInAColumn)
{
    CrewUI& row = Build();
    struct Case
    {
        float scale;
        float slack;
    };
    // The slack is the height the scale takes from the portraits (negative: adds).
    for (const Case c : {Case{1.0f, 0.0f}, Case{0.5f, 50.0f}, Case{2.0f, -100.0f}}) {
        SCOPED_TRACE(c.scale);
        row.iconScale = c.scale;
        row.Relayout();
        // The slack is 100 x (1 - scale): 50 at half size and -100 at double size.
        EXPECT_FLOAT_EQ(row.scaleSlack, c.slack);
        for (size_t i = 0; i < row.icons.size(); ++i) {
            const fpRect& r = row.icons[i]->screenRect;
            // At scale 2 the portraits start at x = 100, 260 and 420. Their bottom stays at 700
            // whatever the scale, so they grow upwards.
            EXPECT_FLOAT_EQ(r.x, kCrewUIRow.x + kCrewUIPortraitWidth * c.scale * static_cast<float>(i)) << i;
            EXPECT_FLOAT_EQ(r.y + r.height, kCrewUIRow.y + kCrewUIRow.height) << i;
            EXPECT_FLOAT_EQ(r.width, kCrewUIPortraitWidth * c.scale) << i;
            EXPECT_FLOAT_EQ(row.icons[i]->iconItem->sprite.sprite->scale.x, c.scale) << i;
        }
        // The bounds enclose all three portraits: at scale 0.5 that is x 100, y 650, width 120 and
        // height 50.
        EXPECT_EQ(row.GetIconBounds(),
                  fpRect(kCrewUIRow.x, kCrewUIRow.y + kCrewUIRow.height - kCrewUIPortraitHeight * c.scale,
                         3.0f * kCrewUIPortraitWidth * c.scale, kCrewUIPortraitHeight * c.scale));
    }

    // The column starts at the row's top edge, not its bottom: y is 500, 600 and 700, so the third
    // portrait reaches below the row's own rectangle.
    menu_->CrewUIVertical = true;
    row.iconScale = 1.0f;
    row.Relayout();
    EXPECT_FLOAT_EQ(row.scaleSlack, 0.0f);
    for (size_t i = 0; i < row.icons.size(); ++i) {
        const fpRect& r = row.icons[i]->screenRect;
        EXPECT_FLOAT_EQ(r.x, kCrewUIRow.x) << i;
        EXPECT_FLOAT_EQ(r.y, kCrewUIRow.y + kCrewUIPortraitHeight * static_cast<float>(i)) << i;
    }
}

TEST_F(CrewUITest, OutsideTheTacticsGameStateTheRowNeitherBuildsNorTakesInput)
{
    session_.SetGameState(GameState::Roaming);
    CrewUI& row = Build();
    EXPECT_TRUE(row.icons.empty());
    // Without portraits the bounds are an empty rectangle at the origin, not the row's place.
    EXPECT_EQ(row.GetIconBounds(), fpRect(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(row.Dump().empty());
    UserInput input;
    input.GetAction("menu_accept").Press();
    // The press is reported as not handled, which leaves it for others to use.
    EXPECT_FALSE(row.HandleInput(input));
}

// The HUD root's dump lists each portrait with its screen rectangle and marks the active unit's, so
// that a test of the running program can click one.
TEST(CrewUIDumpTest, TheHudsDumpListsThePortraitsWhereTheyStand)
{
    // Uses the harness's own world and HUD instead of the fixture above, so the crew has to be
    // entered again.
    UserInterfaceHarness harness;
    harness.session_.SetGameState(GameState::Tactics);
    Persistent& campaign = *harness.session_.persistent;
    std::vector<std::unique_ptr<Actor>> units;
    for (const char* name : {"vex", "tam"}) {
        campaign.Inventory.CrewOrder.push_back(campaign.Inventory.CrewTable.Add(name));
        auto definition = std::make_shared<ActorDefinition>();
        definition->Name = mapped_const_string_ref::InternString(name);
        definition->HitPoints = 10;
        auto& unit = units.emplace_back(std::make_unique<Actor>(definition));
        unit->id = harness.world_.TakeEntityId();
        unit->hitPoints = 10;
        harness.world_.registry.Register(*unit);
        harness.world_.crewIds.push_back(static_cast<int32_t>(unit->id.value));
        harness.world_.turnOrder.push_back(static_cast<int32_t>(unit->id.value));
    }
    // Makes tam the active unit, so that the mark cannot pass just because it sits on the first
    // portrait.
    harness.world_.turnIndex = 1;
    harness.Frame();
    std::vector<std::string> crew;
    // rfind with position 0 matches only at the start of the line, which picks the portraits'
    // lines out of the whole HUD's dump.
    for (const std::string& line : harness.Ui().Dump())
        if (line.rfind("crew ", 0) == 0)
            crew.push_back(line);
    const CrewUI* row = harness.Ui().tacticsUI->crewArea;
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->icons.size(), 2u);
    // Builds the expected text from the portrait's own rectangle, rounded to whole numbers, so the
    // test does not depend on where the harness's layout puts the row.
    const auto at = [](const CrewIcon* icon) {
        const fpRect& r = icon->screenRect;
        return " at=" + std::to_string(std::lround(r.x)) + "," + std::to_string(std::lround(r.y)) + "," +
               std::to_string(std::lround(r.width)) + "," + std::to_string(std::lround(r.height));
    };
    EXPECT_EQ(crew,
              (std::vector<std::string>{"crew 0 vex" + at(row->icons[0]), "crew 1 tam active" + at(row->icons[1])}));
    EXPECT_GT(row->icons[1]->screenRect.x, row->icons[0]->screenRect.x);
    // The units are declared after the harness and die before it, so they have to leave its
    // registry here.
    for (const auto& unit : units)
        harness.world_.registry.Unregister(*unit);
}

} // namespace crew_ui_test
} // namespace qrn::test
