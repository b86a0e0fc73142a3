/*
 * Plays a battle without a screen from a script of timed inputs and writes a text trace of what
 * happens in it. The script reader turns lines into entries keyed by frame number; the runner then
 * sets up the services, builds the game around null presentation parts and feeds in each frame's
 * entries before updating by a fixed step. The watch classes compare the world with what they
 * remember from their last look and print the differences, so one instance of each has to live
 * through the whole run. A single frame counter in the runner is read by reference from the user
 * interface, the trace and the event handlers, which stamps their lines with the current frame.
 * The services must be ready before a definition is looked up and must outlive the game.
 */
#include "Tools/BattleSim/BattleSim.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Engine/EngineAssetTypes.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Actions/Action.h"
#include "Game/Actions/ActionRegistry.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/EncounterSimulator.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/GameContext.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/LootList.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/Battle/SequenceTypes.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/WorldTextSimulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/Persistence/QuestLog.h"
#include "Game/Rules/PerkFactory.h"
#include "Game/World/Actor.h"
#include "Game/World/GameObject.h"
#include "Game/World/Projectile.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "Game/World/WorldText.h"

namespace qrn {

namespace {

// The simulated time of one update. It does not depend on the wall clock, so a slow machine plays
// the same steps as a fast one.
constexpr float kStepSeconds = 1.0f / 60.0f;
// The second word of the global generator, mixed from the seed so that seeds 0 and 1 differ.
constexpr std::uint32_t kSeedMix = 0x9e3779b9u;
// The cheat menu's object type of a unit.
constexpr std::int32_t kSpawnUnitType = 1;
constexpr const char* kAudioDisabledSetting = "Audio.Disabled";

// The popups shown, answered from the script in order (0 once it runs out).
class ScriptedUserInterface final : public NullUserInterface
{
public:
    // The answers are copied, but the stream, the frame counter and the world are kept as pointers
    // and must outlive this object. The counter is read at the time of printing, so it always
    // gives the caller's present frame.
    ScriptedUserInterface(World& world, const std::vector<std::int32_t>& answers, std::ostream& out,
                          const std::int32_t& frame)
        : NullUserInterface(world), answers_(answers), out_(&out), frame_(&frame), battleWorld_(&world)
    {}

    void Update(const FrameTime&) override
    {
        // Talk advances first, so that a line it shows now is printed in the same frame by the
        // loop below, which starts where the last one stopped.
        UpdateTalk();
        for (; talkLinesShown_ < talk.shownLines.size(); ++talkLinesShown_)
            *out_ << *frame_ << " talk " << talk.shownLines[talkLinesShown_] << "\n";
        // The popup leaves the list before it is answered. Asking for the oldest again on each
        // pass means that a popup opened by an answer is handled in this same update.
        while (std::shared_ptr<AbstractPopup> oldest = popups.GetOldest()) {
            popups.RemovePopup(oldest);
            auto popup = std::dynamic_pointer_cast<BasicPopup>(oldest);
            // A popup of another kind has no choice to make here: it is closed without a trace
            // line and without using up a scripted answer.
            if (popup == nullptr) {
                oldest->Close();
                continue;
            }
            // With the answers 2 and 1, the first popup gets 2, the second 1 and the third 0. The
            // index keeps counting past the end, which the bounds check allows.
            const std::int32_t answer = next_ < answers_.size() ? answers_[next_] : 0;
            ++next_;
            *out_ << *frame_ << " popup \"" << popup->title << "\" \"" << popup->text << "\" answer " << answer << "\n";
            // When the popup does not take the answer, for instance because it has no such choice,
            // it is closed instead so that it does not linger.
            if (!popup->Choose(answer))
                popup->Close();
            shownPopups.push_back(popup);
        }
    }

    // The briefing of the pending encounter and the crew selection are accepted at once.
    void OpenMissionObjectivesMenu(std::function<void()> accept, std::function<void()>) override
    {
        // The name stays empty when there is no session or no pending encounter, and the briefing
        // is accepted all the same.
        const GameSession* session = battleWorld_->gameSession;
        const std::string encounter = session != nullptr && session->pendingEncounter != nullptr
                                          ? session->pendingEncounter->EncounterName
                                          : std::string();
        *out_ << *frame_ << " briefing " << encounter << "\n";
        // Accepting runs inside the call that opens the menu, so the caller must be ready for its
        // callback before this function returns. The second callback, unnamed here, is not used.
        accept();
    }
    void OpenLoadoutMenu(std::int32_t characterLimit, std::function<void()> confirm, std::function<void()>) override
    {
        *out_ << *frame_ << " loadout limit " << characterLimit << "\n";
        // As with the briefing, the confirmation comes back before the opening call returns. The
        // limit is traced but the crew is left as it stands.
        confirm();
    }

private:
    std::vector<std::int32_t> answers_;
    // Counts the basic popups answered so far, including those past the end of the script.
    std::size_t next_ = 0;
    std::size_t talkLinesShown_ = 0;
    std::ostream* out_;
    // Points at the runner's counter, not at a copy, since the frame changes during this object's
    // life.
    const std::int32_t* frame_;
    World* battleWorld_;
};

// Watches the sequence queue between frames: each step once when posted and once when done.
class SequenceWatch
{
public:
    // Works in two passes: new steps are remembered and printed first, then the remembered ones
    // are checked for their end. A step that is already done when first seen therefore gets both
    // lines, in the right order, from one look.
    void Observe(const SequenceQueue& queue, std::int32_t frame, std::ostream& out)
    {
        for (const std::shared_ptr<Sequence>& step : queue) {
            if (step == nullptr || Known(*step))
                continue;
            // The shared pointer is stored with the step, which keeps the object alive even after
            // the queue lets go of it.
            seen_.push_back({step, false});
            out << frame << " posted " << Describe(*step) << "\n";
        }
        for (auto it = seen_.begin(); it != seen_.end();) {
            // A step ends in one of two ways: its done flag is set, or it has left the queue, with
            // or without the flag. The reported mark keeps a finished step that is still queued
            // from being printed again at the next look.
            const bool queued = std::find(queue.begin(), queue.end(), it->step) != queue.end();
            if (!it->reported && (it->step->done || !queued)) {
                out << frame << " done " << Describe(*it->step) << "\n";
                it->reported = true;
            }
            // An entry is dropped when its step has left the queue, not when it is done. Dropping
            // it earlier would make a finished but still queued step look new and print it as
            // posted again.
            it = queued ? it + 1 : seen_.erase(it);
        }
    }

private:
    struct Seen
    {
        std::shared_ptr<Sequence> step;
        // Set once the "done" line is out, while the entry may stay for as long as the step is
        // queued.
        bool reported = false;
    };

    // Identity is the address, not the key, so two steps with the same key are told apart.
    bool Known(const Sequence& step) const
    {
        return std::any_of(seen_.begin(), seen_.end(), [&](const Seen& held) { return held.step.get() == &step; });
    }
    // Builds the key followed by the parts that are set. A turn step for actor 7 with a delta of
    // -1 reads as its key, its event word in brackets, then "unit 7 by -1"; an invalid actor and a
    // zero delta are left out.
    static std::string Describe(const Sequence& step)
    {
        std::string text = step.key;
        if (const auto* turn = dynamic_cast<const SequenceTurn*>(&step)) {
            text += std::string(" (") + WordOf(turn->event) + ")";
            if (turn->actorId.IsValid())
                text += " unit " + std::to_string(turn->actorId.value);
            if (turn->delta != 0)
                text += " by " + std::to_string(turn->delta);
        }
        if (!step.label.empty())
            text += " \"" + step.label + "\"";
        return text;
    }

    // Held while queued, so that a finished step's address is not taken by a new one meanwhile.
    std::vector<Seen> seen_;
};

// The evacuation: each stage of the leading "evac" step as it begins, with the pause it starts with.
class EvacWatch
{
public:
    // Prints a line when the step or its stage differs from the last look, so a stage that lasts
    // many frames is printed once, with the timer it had when first seen.
    void Observe(const World& world, std::int32_t frame, std::ostream& out)
    {
        const auto* step = dynamic_cast<const SequenceEvac*>(FindUnfinishedStep(world.sequenceQueue, "evac"));
        if (step == nullptr) {
            // Forgetting the step makes the next evacuation print its first stage even if its
            // stage number, or its address, equals the last one seen.
            step_ = nullptr;
            return;
        }
        const std::int32_t stage = ToNumber(step->state);
        if (step != step_ || stage != stage_) {
            step_ = step;
            stage_ = stage;
            out << frame << " evac stage " << stage;
            if (step->timer > 0.0f)
                out << " wait " << step->timer;
            out << "\n";
        }
        // A ship's flight, once it is set: the leaving one's, then the arriving one's.
        if (step->moveTime != flight_) {
            // Kept apart from the stage check because the flight time can change while the stage
            // stays the same. It starts at zero, so a flight time that is not set yet prints
            // nothing.
            flight_ = step->moveTime;
            out << frame << " evac flight " << flight_ << "\n";
        }
    }

private:
    // Used only for comparison with the step found at the next look; it is not dereferenced and
    // does not keep the step alive.
    const SequenceEvac* step_ = nullptr;
    std::int32_t stage_ = -1;
    float flight_ = 0.0f;
};

// The units' action phases and the active unit, each line when it changes.
class ActionWatch
{
public:
    // Prints the round first, then the active unit, then the units, so that a turn change stands
    // above the phases it brings about in the same frame.
    void Observe(const World& world, std::int32_t frame, std::ostream& out)
    {
        if (world.roundCounter != round_ || world.factionIndex != factionIndex_) {
            // Round and faction share one line, so both are stored when either changes. They start
            // at 0 and 0, so a world still in that state prints nothing.
            round_ = world.roundCounter;
            factionIndex_ = world.factionIndex;
            out << frame << " round " << round_ << " faction " << factionIndex_ << " \"" << world.GetActiveFactionName()
                << "\"\n";
        }
        const Actor* active = world.GetActiveActor();
        // Id 0 stands for no active unit. Losing the active unit is therefore a change as well and
        // prints "active unit 0".
        const std::uint32_t activeId = active != nullptr ? active->id.value : 0;
        if (activeId != activeId_) {
            activeId_ = activeId;
            out << frame << " active unit " << activeId << " faction " << world.GetActiveFactionName() << "\n";
        }
        for (const auto& [id, unit] : world.registry.Actors()) {
            const std::string action = unit->currentAction != nullptr ? unit->currentAction->GetName().str() : "";
            // A unit met for the first time gets an entry with phase 0 and no action. An idle unit
            // in that state stays silent until it acts.
            Phase& known = phases_[unit->id.value];
            if (known.phase == unit->actionPhase && known.action == action)
                continue;
            // Phase and action are stored together, since a new action in the same phase must also
            // count as a change.
            known = {unit->actionPhase, action};
            out << frame << " unit " << unit->id.value << " action phase " << unit->actionPhase << " \"" << action
                << "\"\n";
        }
    }

private:
    struct Phase
    {
        std::int32_t phase = 0;
        std::string action;
    };
    std::uint32_t activeId_ = 0;
    std::int32_t round_ = 0;
    std::int32_t factionIndex_ = 0;
    // The last printed state by unit id. Entries of units that have left the world stay, which
    // matters only if an id comes back.
    std::map<std::uint32_t, Phase> phases_;
};

// Shots and their outcome: each projectile event once, the hits taken, kills and world texts,
// read from the flying projectiles, the objects' hit points and the texts in the world.
class ShotWatch
{
public:
    // Called both at the steps of the battle and at the end of a frame. The remembered counts, hit
    // points and text id move forward with each call, so a second look at an unchanged world
    // prints nothing.
    void Observe(const Simulator& simulator, const World& world, std::int32_t frame, std::ostream& out)
    {
        // The projectiles seen in this look, which replace the remembered ones at the end; those
        // missing from it have gone.
        std::map<std::uint32_t, std::size_t> flying;
        for (const auto& [id, entity] : world.registry.View(EntityType::Projectile)) {
            const auto& projectile = *static_cast<const Projectile*>(entity);
            // Aim previews only show the way.
            if (projectile.mode != ProjectileMode::Live)
                continue;
            // How many of this projectile's events are already printed, 0 for a new one. With 3
            // events and a count of 1, the loop prints the second and third and leaves the count
            // at 3. This relies on events being appended and not removed.
            std::size_t& reported = reported_[projectile.id.value];
            for (; reported < projectile.events.size(); ++reported)
                out << frame << " projectile " << projectile.id.value << " "
                    << Describe(world, projectile, projectile.events[reported]) << "\n";
            flying.emplace(projectile.id.value, reported);
        }
        // A projectile gone before its stop was seen still ends once.
        for (const auto& [id, reported] : reported_) {
            // An id that was live at the last look but is not now gets this line once, because the
            // swap below forgets it.
            if (!flying.contains(id))
                out << frame << " projectile " << id << " gone\n";
        }
        // Must come after the loop above, which needs the old set to find the missing ones.
        reported_ = std::move(flying);
        ReportHits(world, frame, out);
        ReportTexts(world, frame, out);
    }

private:
    // The hit points each game object lost since the last look ("hurt"), and the objects brought
    // down to none ("kill", with the definition name).
    void ReportHits(const World& world, std::int32_t frame, std::ostream& out)
    {
        // Built anew in each look, so objects that left the world drop out without a line and new
        // ones enter with their present hit points as the baseline.
        std::map<std::uint32_t, std::int32_t> now;
        for (const auto& [id, entity] : world.registry.View(EntityType::GameObject)) {
            const auto& object = static_cast<const GameObject&>(*entity);
            now.emplace(object.id.value, object.hitPoints);
            // An object without an earlier value, or one that kept or gained hit points, prints
            // nothing; its new value is still stored for the next look.
            const auto before = hitPoints_.find(object.id.value);
            if (before == hitPoints_.end() || object.hitPoints >= before->second)
                continue;
            // The loss is the old value minus the new one, so several hits between two looks add
            // up to one line. From 12 to 5 gives "hurt" with 7.
            out << frame << " hurt unit " << object.id.value << " " << before->second - object.hitPoints << "\n";
            // A kill is the crossing from above zero to zero or below. From 5 to -2 prints a loss
            // of 7 and the kill; a later fall from -2 to -4 prints a loss of 2 and no second kill.
            if (object.hitPoints <= 0 && before->second > 0)
                out << frame << " kill unit " << object.id.value << " \"" << object.GetDefinition().Name.c_str()
                    << "\"\n";
        }
        hitPoints_ = std::move(now);
    }

    // The floating texts spawned since the last look, registered or waiting to join: their look,
    // the unit they follow and their text with its argument.
    void ReportTexts(const World& world, std::int32_t frame, std::ostream& out)
    {
        std::vector<const WorldText*> texts;
        // Texts are told apart as new by their id alone, so this counts on later texts getting
        // higher ids. The type is checked before the cast because the pending queue can hold other
        // entities.
        const auto take = [&](const Entity& entity) {
            if (entity.type == EntityType::WorldText && entity.id.value > lastText_)
                texts.push_back(static_cast<const WorldText*>(&entity));
        };
        for (const auto& [id, entity] : world.registry.View(EntityType::WorldText))
            take(*entity);
        for (const Entity* entity : world.pendingAddQueue)
            take(*entity);
        // The texts come from two sources, so they are put in id order. This gives a steady order
        // of lines and lets the last one printed hold the highest id.
        std::sort(texts.begin(), texts.end(),
                  [](const WorldText* a, const WorldText* b) { return a->id.value < b->id.value; });
        for (const WorldText* text : texts) {
            out << frame << " world text " << text->GetDefinition().Name.c_str();
            if (text->attachedId.IsValid())
                out << " unit " << text->attachedId.value;
            // The argument follows the text after a space. When both are empty the quoted part is
            // left out of the line.
            const std::string shown = text->argument.empty() ? text->text : text->text + " " + text->argument;
            if (!shown.empty())
                out << " \"" << shown << "\"";
            out << "\n";
            // Raised as the texts are printed, and not while they are collected, where a higher id
            // met first would shut out a lower one.
            lastText_ = text->id.value;
        }
    }

    // Turns an event into the tail of its trace line. The spawn names the projectile's definition;
    // the other kinds name what was met.
    static std::string Describe(const World& world, const Projectile& projectile, const ProjectileHitEvent& event)
    {
        switch (event.kind) {
        case ProjectileEventKind::Start:
            return "spawn \"" + std::string(projectile.GetDefinition().Name.c_str()) + "\"";
        case ProjectileEventKind::Bounce:
            return "bounce" + Target(world, event);
        case ProjectileEventKind::Hit:
            return "hit" + Target(world, event);
        case ProjectileEventKind::PassThrough:
            return "pass" + Target(world, event);
        case ProjectileEventKind::Stop:
            return "end" + Target(world, event);
        }
        return "event";
    }
    // An entity takes precedence over a tile map, which is printed just as "wall". With neither,
    // only the event's name is added, if it has one. The text begins with a space so that it can
    // follow the event word directly.
    static std::string Target(const World& world, const ProjectileHitEvent& event)
    {
        std::string text;
        // The id is looked up among the actors in the present world; one not found there is called
        // an object.
        if (event.entity.IsValid())
            text += std::string(world.registry.GetActor(event.entity) != nullptr ? " unit " : " object ") +
                    std::to_string(event.entity.value);
        else if (event.tileMap.IsValid())
            text += " wall";
        if (!event.name.empty())
            text += " \"" + event.name + "\"";
        return text;
    }
    // Projectile id to the number of its events already printed, for those that were live at the
    // last look.
    std::map<std::uint32_t, std::size_t> reported_;
    // Hit points of every game object at the last look.
    std::map<std::uint32_t, std::int32_t> hitPoints_;
    // The highest text id printed so far; texts up to it are taken as known.
    std::uint32_t lastText_ = 0;
};

// Looks at the queue at every step of the battle, since a step may be posted and run in one frame.
class QueueTrace final : public BattleTrace
{
public:
    // The watches are shared with the frame loop rather than owned. What is printed here is then
    // known there, and the loop does not print it a second time.
    QueueTrace(const Simulator& simulator, const World& world, SequenceWatch& watch, ShotWatch& shots,
               std::ostream& out, const std::int32_t& frame)
        : simulator_(&simulator), world_(&world), watch_(&watch), shots_(&shots), out_(&out), frame_(&frame)
    {}
    void MemberCreated(const char*) override {}
    void StepBegins(std::int32_t) override
    {
        // The queue is read before the shots, the same order as at the end of a frame, so steps
        // come before their hits in both places.
        watch_->Observe(world_->sequenceQueue, *frame_, *out_);
        shots_->Observe(*simulator_, *world_, *frame_, *out_);
    }

private:
    const Simulator* simulator_;
    const World* world_;
    SequenceWatch* watch_;
    ShotWatch* shots_;
    std::ostream* out_;
    const std::int32_t* frame_;
    World* battleWorld_;
};

// Watches the encounter between frames: the build, the phases, the enemy ship's docking and the
// objectives' changes.
class EncounterWatch
{
public:
    // Compares the encounter with the last look. While it is building, the method stops after the
    // busy line and leaves the remembered phase, docking and objectives as they were, so changes
    // made by the build are printed once it has ended.
    void Observe(const Game& game, std::int32_t frame, std::ostream& out)
    {
        const World& world = game.GetWorld();
        const bool busy = game.IsEncounterBusy();
        if (busy != busy_)
            out << frame << (busy ? " busy" : " completion") << "\n";
        busy_ = busy;
        if (busy)
            return;
        // The remembered phase starts as Free, so an encounter that is still in that phase prints
        // no line.
        if (world.encounterPhase != phase_) {
            phase_ = world.encounterPhase;
            out << frame << " phase " << static_cast<std::int32_t>(phase_) << "\n";
        }
        const Entity* ship = world.registry.Find(world.enemyShipId);
        // The type is checked before the cast, since the id may lead to another kind of entity. A
        // missing ship counts as not docked, so a later docking is a new change and is printed
        // again.
        const bool docked = ship != nullptr && ship->type == EntityType::TileMap &&
                            static_cast<const TileMap*>(ship)->Docking == DockingState::Docked;
        if (docked && !docked_)
            out << frame << " docked\n";
        docked_ = docked;
        // Each objective becomes one text, such as a name followed by "state 1 2/3", and the texts
        // are compared. A change in name, state, progress or count thus needs no check of its own.
        std::vector<std::string> objectives;
        for (const ObjectiveState& objective : world.objectives)
            objectives.push_back(std::string(objective.Name.c_str()) + " state " +
                                 std::to_string(ToNumber(objective.State)) + " " + std::to_string(objective.Progress) +
                                 "/" + std::to_string(objective.Count));
        // The comparison goes by position: entries past the end of the old list are new. A list
        // that gets shorter prints nothing for the ones removed.
        for (std::size_t i = 0; i < objectives.size(); ++i)
            if (i >= objectives_.size() || objectives_[i] != objectives[i])
                out << frame << " objective " << objectives[i] << "\n";
        objectives_ = std::move(objectives);
        // The end of a mission: the banner, the rewards (the mission lets go of its encounter as they
        // start), the summary, the experience screen.
        const bool rewardsDue = world.missionComplete && world.encounter != nullptr;
        // Uses the value from the last look: the mission was complete with its encounter still
        // set, and now the encounter is gone. The flag must be updated after this test, or the
        // transition would be missed.
        if (rewardsDue_ && world.encounter == nullptr)
            out << frame << " rewards\n";
        rewardsDue_ = rewardsDue;
        ReportMenus(game.GetSimulator().GetTacticsController().GetStandIns().menus, frame, out);
        ReportCompleted(world, frame, out);
    }

private:
    // The banners that joined the headless queue, and the mission menus opened in it, with the
    // loot menu's entries, the summary's earned reputation and the experience screen's total.
    void ReportMenus(const BattleMenus& menus, std::int32_t frame, std::ostream& out)
    {
        // The names queued now, compared with those of the last look. A banner that stays queued
        // is printed once, while one that left and came back is printed again.
        std::set<std::string> queued;
        for (const ShownBanner& banner : menus.banners) {
            queued.insert(banner.name);
            if (!banners_.contains(banner.name))
                out << frame << " banner \"" << banner.name << " " << banner.header << "\"\n";
        }
        banners_ = std::move(queued);
        // The menu lists are read with cursors that move on past what was printed, so they have to
        // be lists that only grow during the run.
        for (; lootMenus_ < menus.lootMenus.size(); ++lootMenus_) {
            const auto& list = menus.lootMenus[lootMenus_];
            out << frame << " loot menu";
            if (list != nullptr && !list->entries.empty())
                out << " " << list->entries.size();
            out << "\n";
        }
        for (; summaries_ < menus.summaries.size(); ++summaries_) {
            out << frame << " summary";
            // A zero is left out, so a bare "summary" means that no reputation was earned.
            if (const std::int32_t earned = menus.summaries[summaries_].earnedReputation; earned != 0)
                out << " " << earned;
            out << "\n";
        }
        for (; experienceScreens_ < menus.experienceScreens.size(); ++experienceScreens_) {
            const ExperienceView& view = menus.experienceScreens[experienceScreens_];
            out << frame << " experience";
            // The total is the sum of three parts: a base of 100, loot of 20 and a bonus of 30
            // print "experience 150". A sum of zero is left out.
            if (const std::int32_t total = view.base + view.loot + view.difficultyBonus; total != 0)
                out << " " << total;
            out << "\n";
        }
    }

    // Each encounter record once when it becomes completed.
    void ReportCompleted(const World& world, std::int32_t frame, std::ostream& out)
    {
        // Without a session or its persistent campaign there are no records to read.
        if (world.gameSession == nullptr || world.gameSession->persistent == nullptr)
            return;
        for (const auto& [name, record] : world.gameSession->persistent->Encounters)
            if (record.Completed && completed_.insert(name).second)
                out << frame << " completed " << name << "\n";
    }

    bool rewardsDue_ = false;
    std::set<std::string> banners_;
    std::size_t lootMenus_ = 0;
    std::size_t summaries_ = 0;
    std::size_t experienceScreens_ = 0;
    // Names stay here for the whole run. The insertion succeeds only the first time, which keeps a
    // record that remains completed from being printed in every frame.
    std::set<std::string> completed_;
    bool busy_ = false;
    bool docked_ = false;
    EncounterState phase_ = EncounterState::Free;
    // The objective texts of the last look, in the order of the world's list.
    std::vector<std::string> objectives_;
};

// The process-wide services a game needs, set up for one run and torn down after it.
class Services
{
public:
    // The order matters throughout: the save folder and file access come first, then the tables
    // and types are registered, then definitions are loaded, and what is built from them comes
    // last. The generator is a member, so it is ready before the body runs.
    explicit Services(const BattleSimOptions& options) : random_(options.seed, options.seed ^ kSeedMix)
    {
        // Saves stay off, but the save folder still must not be the user's.
        saveRoot_ = std::filesystem::temp_directory_path() / ("qrn_battlesim_" + std::to_string(::getpid()));
        // On Linux this variable names the base folder for a user's data. It is replaced for the
        // whole process, and the process id in the path keeps runs going on at the same time
        // apart.
        setenv("XDG_DATA_HOME", saveRoot_.c_str(), 1);
        CreateWorkQueues();
        FileHandler::Initialize(options.bundle);
        DefinitionTableBase::ResetRegistry();
        BindPersistenceTables();
        RegisterDefinitionCatalogue();
        RegisterSequenceTypes();
        ActionRegistry::RegisterAll();
        PerkFactory::RegisterAll();
        // Loads the groups 0 to 3 in rising order, after the tables, sequence types, actions and
        // perks have been registered.
        for (int group = 0; group <= 3; ++group)
            DefinitionLoader::LoadRegistered(group);
        BuildAnimationMachines();
        BuildItemRegistry();
        // The global generator is a pointer to this object's member, so nothing may draw from it
        // after this object is gone; the destructor clears the pointer.
        SetGlobalRandom(&random_);
        // The declarations are loaded before values are set, so that the values chosen for this
        // run are applied on top of them.
        settings.LoadDeclarations("Definitions/settings.xml");
        settings.LoadDeclarations("Definitions/settings_game.xml");
        settings.SetValue(Game::kDisableSavesSetting, Variant(1));
        // Silent: sound starts never draw from the global Random, so the same seed gives the same run.
        settings.SetValue(kAudioDisabledSetting, Variant(true));
        settings.SetValue(Game::kSetEncounterSetting, Variant(options.roam ? std::string() : options.encounter));
        // The units' characters and their effects come from the bundle; textures stay unloaded.
        RegisterEngineAssetTypes();
        // Created after the asset types are registered, and released before they are cleared.
        assets = std::make_unique<AssetHandler>();
    }
    // Takes things down largely in the reverse order: the assets go while their types, the
    // definitions and the work queues still exist, and the work queues go after the file handler.
    ~Services()
    {
        assets.reset();
        AssetHandler::ClearAssetTypes();
        SetGlobalRandom(nullptr);
        ItemRegistry::Clear();
        ResetAnimationMachines();
        DefinitionTableBase::ResetRegistry();
        FileHandler::Shutdown();
        DestroyWorkQueues();
        // With an error code the removal reports a failure instead of throwing, which a destructor
        // must not do. A folder that was not created is no error either.
        std::error_code ignored;
        std::filesystem::remove_all(saveRoot_, ignored);
    }
    // A copy would tear down the process-wide services twice, and the global generator would still
    // point into the first object.
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    SettingsHandler settings;
    std::unique_ptr<AssetHandler> assets;

private:
    Random random_;
    std::filesystem::path saveRoot_;
};

// What the space map counts before a mission starts: the reputation its objectives and its master
// loot can give, so that its end shows the summary.
void CountReputation(Persistent& campaign, const std::string& name)
{
    // Looks the encounter up by name and does nothing when there is none, as may happen in a
    // roaming run.
    const EncounterDefinition* encounter = EncounterDefinition::Find(name);
    if (encounter == nullptr)
        return;
    // Each master loot entry counts as one, and each objective adds the reputation of its
    // definition. Two loot entries and objectives worth 3 and 1 give 6. An objective without a
    // definition adds nothing.
    std::int32_t available = static_cast<std::int32_t>(encounter->MasterLoot.size());
    for (const EncounterObjective& objective : encounter->MissionObjectives)
        if (const MissionObjectiveDefinition* definition = MissionObjectiveDefinition::Find(objective.Name.c_str()))
            available += definition->Reputation;
    // The record is keyed by the shared location name, not by the encounter's own name, so
    // encounters with the same location name write to one record.
    campaign.Encounters[encounter->SharedLocationName.str()].ReputationAvailable = available;
}

// An AI unit's applied order: the planning calls it took, its kind, tile and target.
void ReportDecision(const Actor& unit, std::int32_t calls, std::int32_t frame, std::ostream& out)
{
    // Called from the planner's signal when an order is applied, so the line stands among the
    // trace lines of the same battle step.
    const AIOrder& order = unit.aiOrder;
    out << frame << " decision unit " << unit.id.value << " calls " << calls << " " << AIOrder::GetKindName(order)
        << " tile " << order.targetTile.x << " " << order.targetTile.y << " target " << order.targetId.value << "\n";
}

// The captain's tile whenever it changes, with its current action.
void ReportCaptainTile(const World& world, std::optional<iVector2>& last, std::int32_t frame, std::ostream& out)
{
    // Without a captain in the world the remembered tile is kept, so a captain who returns to the
    // same tile prints no line.
    const Actor* captain = world.registry.GetActor(world.playerActorId);
    if (captain == nullptr)
        return;
    const iVector2 tile = captain->GetTilePosition();
    // The remembered tile is empty at first and an empty optional equals no tile, so the first
    // look at a captain always prints.
    if (last == tile)
        return;
    last = tile;
    out << frame << " captain tile " << tile.x << " " << tile.y << " \"" << captain->GetCurrentActionName().str()
        << "\"\n";
}

// A press and release of the pointer at the world point, or on the active unit's aim marker.
void Click(Game& game, const BattleSimClick& click, std::int32_t frame, std::ostream& out)
{
    // Sends a whole click within one frame, as two inputs at the same place: first down and
    // pressed, then released.
    const World& world = game.GetWorld();
    fpVector2 point{click.x, click.y};
    if (click.onAimMarker) {
        // The aim point is read at the time of the click, so it includes what earlier inputs of
        // this frame did to it. Without an active unit the click stays at its own coordinates.
        const Actor* unit = world.GetActiveActor();
        if (unit != nullptr)
            point = unit->aimPoint;
        out << frame << " fire\n";
    } else {
        out << frame << " aim " << click.x << " " << click.y << "\n";
    }
    // Where the battle camera shows the point: the game reads the pointer back through its view.
    const fpVector2 screen = world.camera.view.TransformPoint(point);
    // One input object serves for both calls, so the position and the active flag carry over and
    // only the button flags change between them.
    UserInput input;
    input.pointerX = screen.x;
    input.pointerY = screen.y;
    input.pointerActive = true;
    input.pointerDown = true;
    input.pointerPressed = true;
    game.HandleInput(input);
    // Down and pressed are cleared before the release is sent, so that the second call is not read
    // as another press.
    input.pointerDown = false;
    input.pointerPressed = false;
    input.pointerReleased = true;
    game.HandleInput(input);
}

} // namespace

// Reads one command per line: "answer" with a number, or a frame number followed by press, spawn,
// select, hold, aim, fire or leave and its arguments. Entries are added to those already in the
// options. At the first line that does not fit, it fills in the error and returns false; entries
// read before that line stay.
bool ReadBattleSimScript(std::istream& in, BattleSimOptions& options, std::string& error)
{
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Cuts a comment off. Without a '#' the search gives the largest position, and the
        // substring is then the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string first;
        // Blank lines and lines holding just a comment are skipped, yet they were counted above,
        // so error messages match the line numbers of the script.
        if (!(words >> first))
            continue;
        std::string word;
        std::int32_t value = 0;
        std::string name;
        BattleSimClick click;
        // True when the line starts with a frame number of at least 0 and has a second word, which
        // is then already taken from the stream. For "answer 2" the number test fails first, so
        // the 2 is still there for the next check.
        const bool framed = std::istringstream(first) >> value && value >= 0 && (words >> word);
        if (first == "answer" && (words >> value)) {
            options.answers.push_back(value);
        } else if (framed && (word == "press" || word == "spawn" || word == "select") && (words >> name)) {
            auto& lines = word == "press" ? options.presses : word == "spawn" ? options.spawns : options.selects;
            // Several entries may share a frame; they are kept side by side and not replaced.
            lines.emplace(value, name);
        } else if (std::int32_t frames = 0; framed && word == "hold" && (words >> name >> frames) && frames > 0) {
            // A hold is written out as one press per frame, because the runner starts each frame
            // with an empty input. "10 hold X 3" gives presses of X at frames 10, 11 and 12.
            for (std::int32_t held = 0; held < frames; ++held)
                options.presses.emplace(value + held, name);
        } else if (framed && word == "aim" && (words >> click.x >> click.y)) {
            options.clicks.emplace(value, click);
        } else if (framed && word == "leave") {
            options.leaves.push_back(value);
        } else if (framed && word == "fire") {
            // The target is not known while reading, so the click is only marked here and the aim
            // point is looked up when it is played.
            click.onAimMarker = true;
            options.clicks.emplace(value, click);
        } else {
            error = "line " + std::to_string(number) + ": " + line;
            return false;
        }
    }
    return true;
}

// Returns 0 when the frames have been played, 1 when a release assertion stopped the run and 2
// when the encounter is unknown. The trace goes to one stream, and the list of known encounters to
// the other.
int RunBattleSim(const BattleSimOptions& options, std::ostream& out, std::ostream& errors)
{
    // Must be the first local: the lookup below needs the loaded definitions, and as the first
    // local it is destroyed last, after the game that uses it.
    Services services(options);
    // The check is skipped when roaming or when no encounter is named, as there is then no name to
    // find.
    if (!options.roam && !options.encounter.empty() && EncounterDefinition::Find(options.encounter) == nullptr) {
        errors << "battlesim: unknown encounter " << options.encounter << "; the bundle " << options.bundle
               << " defines:\n";
        const DefinitionTable<EncounterDefinition>& table = TableOf<EncounterDefinition>();
        for (std::size_t index = 0; index < table.size(); ++index)
            errors << "  " << table.At(index).Name.str() << "\n";
        return 2;
    }
    GameEvents events;
    ProfileSaves profiles;
    profiles.Slots[0].FileName = ProfileSaveFileName(0);
    // Declared outside the try block so that the error line can give the frame reached, and before
    // the handlers that hold a reference to it.
    std::int32_t frame = 0;

    GameContext context;
    context.profiles = &profiles;
    context.assets = services.assets.get();
    context.events = &events;
    context.presentation = MakeNullPresentation();
    // Stays null until the game asks for its audio. The game's side owns the object; this pointer
    // only looks at its sounds and is not used after the loop.
    NullWorldAudio* audio = nullptr;
    context.presentation.createUserInterface = [&](World& world, GameContext&) {
        return std::make_unique<ScriptedUserInterface>(world, options.answers, out, frame);
    };
    context.presentation.createWorldAudio = [&](GameContext&, World& world) {
        auto made = std::make_unique<NullWorldAudio>(*world.gameSession);
        audio = made.get();
        return made;
    };
    EventConnection saves = events.saveRequested.Connect(
        [&](SaveGameFrequency frequency) { out << frame << " save request " << WordOf(frequency) << "\n"; });
    EventConnection restarts = events.restartGame.Connect([&] { out << frame << " restart game\n"; });

    try {
        auto campaign = std::make_shared<Persistent>();
        campaign->Summary.DifficultyName = Constants::GetDefault().DefaultDifficulty.c_str();
        // Done before the game is built, so the game finds the available reputation in the
        // campaign from its start.
        CountReputation(*campaign, options.encounter);
        Game game(campaign, context);
        SequenceWatch watch;
        ActionWatch actions;
        ShotWatch shots;
        EncounterWatch encounter;
        EvacWatch evacuation;
        // Takes the same two watches that the frame loop uses. It is set on the simulator after
        // the game is built, so steps run during construction are not traced through it.
        QueueTrace trace(game.GetSimulator(), game.GetWorld(), watch, shots, out, frame);
        game.GetSimulator().SetTrace(&trace);
        EventConnection decisions =
            game.GetSimulator().GetTacticsController().GetStandIns().planner.orderApplied.Connect(
                [&](const Actor& unit, std::int32_t calls) { ReportDecision(unit, calls, frame, out); });
        // The game's time in seconds. It moves only in frames that update the game, so frames
        // spent on a build do not count: 120 updates bring it to about 2.
        double clock = 0.0;
        std::optional<iVector2> captainTile;
        for (frame = 0; frame < options.frames; ++frame) {
            // Work handed to the main thread runs first, so its results are in place before this
            // frame's input is played.
            MainThreadQueue::Pump();
            UserInput input;
            // The range covers the presses of this frame and is empty when there are none.
            const auto [first, last] = options.presses.equal_range(frame);
            for (auto it = first; it != last; ++it) {
                // Presses of one frame are gathered in one input and sent together, so keys named
                // on separate lines count as pressed at the same moment.
                input.GetAction(it->second.c_str()).Press();
                out << frame << " press " << it->second << "\n";
            }
            if (first != last)
                game.HandleInput(input);
            // Selections come after the presses and before the clicks, so a script can select an
            // action and fire it in the same frame.
            const auto [firstSelect, lastSelect] = options.selects.equal_range(frame);
            for (auto it = firstSelect; it != lastSelect; ++it) {
                out << frame << " select " << it->second << "\n";
                game.GetSimulator().GetTacticsController().GetStandIns().hud.SelectAction(game.GetWorld(), it->second);
            }
            const auto [firstClick, lastClick] = options.clicks.equal_range(frame);
            for (auto it = firstClick; it != lastClick; ++it)
                Click(game, it->second, frame, out);
            // Spawns come after the input, so a click in the same frame is played before the new
            // unit is asked for.
            const auto [firstSpawn, lastSpawn] = options.spawns.equal_range(frame);
            for (auto it = firstSpawn; it != lastSpawn; ++it) {
                out << frame << " spawn " << it->second << "\n";
                game.GetSimulator().SpawnFromDebugMenu(it->second, kSpawnUnitType);
            }
            if (std::find(options.leaves.begin(), options.leaves.end(), frame) != options.leaves.end()) {
                out << frame << " leave\n";
                // Left as an evacuation leaves it: the ship stays and the mission completes.
                game.GetSimulator().GetEncounterSimulator().LeaveEncounter(false);
            }
            // The in-game state holds the game while an encounter builds.
            if (!game.IsEncounterBusy()) {
                // The clock moves before the update, so the first update already sees one step of
                // elapsed time.
                clock += kStepSeconds;
                game.Update({kStepSeconds, clock, false});
            }
            // Looks before the wait below, or a build that ends during that wait would leave no
            // "busy" line. The wait also ends when the worker queue has nothing left, since a
            // build may need the next pump of the main thread to finish.
            encounter.Observe(game, frame, out);
            // The build ends within the frame it began in, so every run traces the same frames.
            while (game.IsEncounterBusy() && GetWorkerQueue() != nullptr && GetWorkerQueue()->IsBusy())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // A last look after the update catches the steps posted after the final battle step
            // began, which the trace could not see.
            watch.Observe(game.GetWorld().sequenceQueue, frame, out);
            shots.Observe(game.GetSimulator(), game.GetWorld(), frame, out);
            actions.Observe(game.GetWorld(), frame, out);
            evacuation.Observe(game.GetWorld(), frame, out);
            if (audio != nullptr) {
                for (const SoundRequest& sound : audio->lastFrameSounds)
                    out << frame << " sound " << sound.cue.str() << "\n";
            }
            if (options.roam)
                ReportCaptainTile(game.GetWorld(), captainTile, frame, out);
        }
        // The trace was declared after the game and is destroyed before it, so the simulator must
        // let go of it first.
        game.GetSimulator().SetTrace(nullptr);
        // The counter now equals the number of frames asked for: a run of 600 plays frames 0 to
        // 599 and ends with "600 end".
        out << frame << " end\n";
    } catch (const AssertReleaseError& error) {
        out << frame << " error " << error.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace qrn
