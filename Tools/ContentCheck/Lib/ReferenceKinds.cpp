/*
 * Collects the names that definitions in one table use for definitions in another, and reports
 * those that resolve nowhere. A reference kind pairs a collector, which walks one source table,
 * with a plain function that looks a single name up. The templates build such kinds from a member
 * pointer or a lambda, BuildKinds lists them, and ReferenceKinds keeps that list for the life of
 * the program. FindBrokenReferences then runs each kind and words the failures. Table rows are
 * read only when a kind runs, so the definitions have to be loaded before FindBrokenReferences is
 * called.
 */
#include "Tools/ContentCheck/Lib/ReferenceKinds.h"

#include <type_traits>
#include <utility>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Definitions/Base/BannerDefinition.h"
#include "Game/Definitions/Base/BodyPartDefinition.h"
#include "Game/Definitions/Base/BundleDefinition.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/ConversationDefinition.h"
#include "Game/Definitions/Base/DamageTypeDefinition.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Base/FactionDefinition.h"
#include "Game/Definitions/Base/TipDefinition.h"
#include "Game/Definitions/Base/TrailDefinition.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/GiftDefinition.h"
#include "Game/Definitions/Battle/GroupDefinition.h"
#include "Game/Definitions/Battle/HullDefinition.h"
#include "Game/Definitions/Battle/MaterialDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Definitions/Items/PickupDefinition.h"
#include "Game/Definitions/Items/TreasureDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/BackdropDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Definitions/Mission/ModalDefinition.h"
#include "Game/Definitions/Mission/OutsetDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Definitions/Mission/PointerDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Definitions/Mission/SpaceActorDefinition.h"
#include "Game/Definitions/Mission/SpaceCharacterDefinition.h"
#include "Game/Definitions/Mission/SpaceLocationDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Definitions/Mission/TutorialDefinition.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "Game/Persistence/AchievementDefinition.h"

namespace qrn::contentcheck {
namespace {

using Names = std::vector<std::string>;
using Resolver = bool (*)(std::string_view);

// Has the signature of Resolver, so `&In<T>` can be stored in a kind as a plain function pointer.
// The table is asked on each call, so the answer follows what it holds at that moment.
template <class T>
bool In(std::string_view name)
{
    return TableOf<T>().Contains(name);
}

// Loot, shop and crew lists name items of any of the five item tables.
bool IsItem(std::string_view name)
{
    // One match in any table is enough. A further item table would have to be added here and to
    // the itemKinds calls in BuildKinds; without it here, its names would be reported as broken.
    return In<LootDefinition>(name) || In<WeaponDefinition>(name) || In<UtilityDefinition>(name) ||
           In<TreasureDefinition>(name) || In<HatDefinition>(name);
}

// Spawn lists name a unit or a group standing for several.
bool IsUnitOrGroup(std::string_view name)
{
    // The result does not tell which table matched, so kinds that use this give a target text that
    // covers both.
    return In<ActorDefinition>(name) || In<GroupDefinition>(name);
}

// Copies the text, so the collected names do not depend on the definition's storage. Empty names
// are collected too; FindBrokenReferences drops them later.
void Add(Names& out, const mapped_const_string_ref& name)
{
    out.emplace_back(name.c_str());
}
void Add(Names& out, const std::string& name)
{
    out.push_back(name);
}

// Picks the Add overload by element type, so lists of either string type work. Both overloads must
// stay above this template: for a std::string element, argument lookup searches only namespace std
// and would not find an Add declared further down.
template <class List>
void AddAll(Names& out, const List& names)
{
    for (const auto& name : names)
        Add(out, name);
}

// Damage names point into two tables, and a kind has only one resolver. That is why damage types
// and on-hit modifiers are collected by separate functions.
void DamageTypes(const DamageInfo& damage, Names& out)
{
    Add(out, damage.DamageType);
}

// Gives one name for each on-hit entry. Repeats are kept, so a missing modifier listed twice is
// reported twice.
void DamageModifiers(const DamageInfo& damage, Names& out)
{
    for (const OnHitModifier& hit : damage.OnHit)
        Add(out, hit.ApplyModifier);
}

// Actions are named in two places: the plain list and the keys of ActionChanges. The damage inside
// each change is left to the two functions below.
void ChangedActions(const ActionChangeSet& set, Names& out)
{
    AddAll(out, set.Actions);
    for (const auto& [action, change] : set.ActionChanges)
        Add(out, action);
}

// Reads the set's own damage and the damage inside each action change. The `kind` keys are not
// collected as names.
void ChangedDamageTypes(const ActionChangeSet& set, Names& out)
{
    for (const auto& [kind, damage] : set.Damage)
        DamageTypes(damage, out);
    for (const auto& [action, change] : set.ActionChanges)
        DamageTypes(change.Damage, out);
}

// Makes the same walk as ChangedDamageTypes, for the on-hit modifiers. The two must stay in step:
// damage added at a new place in ActionChangeSet has to be read by both, or one sort of name goes
// unchecked there.
void ChangedModifiers(const ActionChangeSet& set, Names& out)
{
    for (const auto& [kind, damage] : set.Damage)
        DamageModifiers(damage, out);
    for (const auto& [action, change] : set.ActionChanges)
        DamageModifiers(change.Damage, out);
}

// Only the entry's name is a reference; whatever else an entry holds is ignored here.
void PatchNames(const std::vector<PatchEntry>& entries, Names& out)
{
    for (const PatchEntry& entry : entries)
        Add(out, entry.Name);
}

// A kind whose names must resolve through `resolves`; the source is S's table.
template <class S>
ReferenceKind RefTo(const char* field, std::string target, Resolver resolves,
                    std::function<void(const S&, Names&)> names)
{
    ReferenceKind kind;
    // File and Element are taken once, when the kind is built, while the rows are read each time
    // Uses runs.
    kind.File = TableOf<S>().File;
    kind.Source = TableOf<S>().Element;
    kind.Field = field;
    // This is the prefix of a report line. For example, an element called Quest with the field
    // Pointer gives "Quest Pointer".
    kind.Kind = kind.Source + " " + field;
    kind.Target = std::move(target);
    kind.Resolves = resolves;
    // The collector is moved into the closure because the kind outlives this call. Uses appends to
    // the caller's vector and does not clear it.
    kind.Uses = [names = std::move(names)](std::vector<NameUse>& uses) {
        const DefinitionTable<S>& table = TableOf<S>();
        // An empty source table gives no uses, so a table that was not loaded yields no broken
        // references rather than an error.
        for (std::size_t i = 0; i < table.size(); ++i) {
            // A fresh list for each definition keeps every name paired with the definition that
            // uses it.
            Names found;
            names(table.At(i), found);
            // The strings can be moved out because `found` is dropped at the end of this round.
            for (std::string& name : found)
                uses.push_back({table.At(i).Name.c_str(), std::move(name)});
        }
    };
    return kind;
}

// A kind whose names must be definitions of T.
template <class S, class T>
ReferenceKind Ref(const char* field, std::function<void(const S&, Names&)> names)
{
    // T supplies both the wording and the lookup, so the report cannot name a different table from
    // the one searched.
    return RefTo<S>(field, TableOf<T>().Element + " definitions", &In<T>, std::move(names));
}

// The same for one field of S (or of a base of S): a name or a list of names.
template <class S, class T, class Field, class Owner>
requires std::is_base_of_v<Owner, S> ReferenceKind Ref(const char* field, Field Owner::*member)
{
    // Owner is deduced apart from S because a pointer to an inherited member has the base class's
    // type: &S::Faction may be a member of a base of S. The constraint also accepts Owner equal to
    // S.
    return Ref<S, T>(field, [member](const S& d, Names& n) {
        // A field of exactly one of the two string types is a single name; anything else is walked
        // as a list of names. A map or a struct does not compile here and needs the lambda form of
        // Ref.
        if constexpr (std::is_same_v<Field, mapped_const_string_ref> || std::is_same_v<Field, std::string>) {
            Add(n, d.*member);
        } else {
            AddAll(n, d.*member);
        }
    });
}

// What every game object names; units are game objects with a table of their own.
template <class S>
void AddGameObjectKinds(std::vector<ReferenceKind>& kinds)
{
    // The field labels are the same for both tables this is used with; the source element in front
    // of them tells the reports apart.
    kinds.push_back(Ref<S, FactionDefinition>("Faction", &S::Faction));
    kinds.push_back(Ref<S, MaterialDefinition>("Material", &S::Material));
    kinds.push_back(Ref<S, LootDefinition>("LootDefinition", &S::LootDefinition));
    // Children are looked up among the game objects alone, not through IsUnitOrGroup.
    kinds.push_back(Ref<S, GameObjectDefinition>("ChildObject", [](const S& d, Names& n) {
        for (const ChildObjectInfo& child : d.ChildObjects)
            Add(n, child.Definition);
    }));
    kinds.push_back(Ref<S, ModifierDefinition>("ImmuneTo", &S::ImmuneTo));
    // Animation sits inside Visuals, and a pointer to member cannot reach into a nested struct, so
    // a lambda reads it.
    kinds.push_back(
        Ref<S, AnimationDefinition>("Animation", [](const S& d, Names& n) { Add(n, d.Visuals.Animation); }));
    // Fields that share a target table can share a kind. The report then says "effects" with the
    // user and the name, but not which of the three fields held it.
    kinds.push_back(Ref<S, EffectDefinition>("effects", [](const S& d, Names& n) {
        Add(n, d.GlowEffect);
        Add(n, d.HitEffect);
        Add(n, d.DeathEffect);
    }));
    kinds.push_back(Ref<S, BannerDefinition>("KillSequence Banner", &S::KillBanner));
    // Only the replacement is a reference; the `part` key is left unchecked.
    kinds.push_back(Ref<S, PhysicalObjectDefinition>("DebrisReplacements", [](const S& d, Names& n) {
        for (const auto& [part, replacement] : d.DebrisReplacements)
            Add(n, replacement);
    }));
}

std::vector<ReferenceKind> BuildKinds()
{
    // The order of the entries is the order of the reports. The short aliases are local to this
    // function: S and T below mean PersonaDefinition and OutsetDefinition, not the source and
    // target parameters of the templates above.
    std::vector<ReferenceKind> kinds;
    using A = ActionDefinition;
    kinds.push_back(Ref<A, EffectDefinition>("PerformEffect", &A::PerformEffect));
    kinds.push_back(
        Ref<A, DamageTypeDefinition>("Damage type", [](const A& d, Names& n) { DamageTypes(d.Damage, n); }));
    kinds.push_back(
        Ref<A, ModifierDefinition>("Damage modifier", [](const A& d, Names& n) { DamageModifiers(d.Damage, n); }));

    // Each kind walks a single table, so the shared fields have to be registered once for game
    // objects and once more for units.
    AddGameObjectKinds<GameObjectDefinition>(kinds);
    AddGameObjectKinds<ActorDefinition>(kinds);
    using U = ActorDefinition;
    // A unit may leave either slot empty; an empty name is skipped when the kinds are run.
    kinds.push_back(Ref<U, WeaponDefinition>("Weapon", [](const U& d, Names& n) {
        Add(n, d.Weapon);
        Add(n, d.WeaponSecondary);
    }));
    kinds.push_back(Ref<U, HatDefinition>("Hat", &U::Hat));
    // This checks only that the group exists. The hats inside the group are checked by the
    // RareHatDefinition kind further down.
    kinds.push_back(Ref<U, RareHatDefinition>("RareHatGroup", &U::RareHatGroup));
    kinds.push_back(Ref<U, AIDefinition>("AI", &U::AI));
    kinds.push_back(Ref<U, ActionDefinition>("Actions", &U::Actions));
    // A unit's bark lines are string keys; bark definitions are found by the event name, and an
    // event without one speaks with the built-in odds, so neither side names a definition.
    kinds.push_back(Ref<U, ConversationDefinition>("OnAlertConversation", &U::OnAlertConversation));
    // Joins the shield's modifier with the on-hit modifiers of each damage entry, as both resolve
    // in the modifier table.
    kinds.push_back(Ref<U, ModifierDefinition>("modifiers", [](const U& d, Names& n) {
        Add(n, d.ShieldModifier);
        for (const auto& [kind, damage] : d.Damage)
            DamageModifiers(damage, n);
    }));
    kinds.push_back(Ref<U, DamageTypeDefinition>("Damage type", [](const U& d, Names& n) {
        for (const auto& [kind, damage] : d.Damage)
            DamageTypes(damage, n);
    }));

    using I = AIDefinition;
    kinds.push_back(Ref<I, ActionDefinition>("Ability Action", [](const I& d, Names& n) {
        for (const AIAbility& ability : d.Abilities)
            Add(n, ability.Action);
    }));

    using N = AnimationDefinition;
    // A state names another row of the same table. Names are looked up but not followed, so
    // animations that name each other in a circle cannot cause a loop here.
    kinds.push_back(Ref<N, AnimationDefinition>("State Machine", [](const N& d, Names& n) {
        for (const StateMachineState& state : d.States)
            Add(n, state.Machine);
    }));

    using B = BackdropDefinition;
    // Here the map's key is the reference and the value is not read.
    kinds.push_back(Ref<B, BackdropBodyDefinition>("BodyTransforms", [](const B& d, Names& n) {
        for (const auto& [body, transform] : d.BodyTransforms)
            Add(n, body);
    }));
    kinds.push_back(Ref<B, EffectDefinition>("Effects", [](const B& d, Names& n) {
        for (const BackdropEffect& effect : d.Effects)
            Add(n, effect.Name);
    }));

    using P = BodyPartDefinition;
    kinds.push_back(Ref<P, WorldTextDefinition>("WorldTextDefinition", &P::WorldTextDefinition));
    kinds.push_back(Ref<P, ModifierDefinition>("ApplyModifier", &P::ApplyModifier));

    using C = Constants;
    kinds.push_back(Ref<C, FactionDefinition>("PlayerFaction", &C::PlayerFaction));
    kinds.push_back(Ref<C, OutsetDefinition>("Outset", [](const C& d, Names& n) {
        Add(n, d.OutsetStart);
        Add(n, d.OutsetSkipTutorial);
    }));
    kinds.push_back(Ref<C, PersonaDefinition>("Captain", &C::Captain));
    kinds.push_back(Ref<C, HullDefinition>("ship Hull", [](const C& d, Names& n) {
        Add(n, d.PlayerShipHull);
        Add(n, d.EvacShipHull);
    }));
    kinds.push_back(Ref<C, DifficultyDefinition>("Difficulty", &C::DefaultDifficulty));
    kinds.push_back(Ref<C, SpaceActorDefinition>("SpaceShip", &C::SpaceShip));

    using V = ConversationDefinition;
    // Without the program's generator a random step plays its first dialog.
    kinds.push_back(Ref<V, PersonaDefinition>("Speaker and TalkTo", [](const V& d, Names& n) {
        for (const auto& step : d.Steps) {
            for (const DialogEntry& entry : step->GetDialog()->Entries) {
                Add(n, entry.Speaker);
                Add(n, entry.TalkTo);
            }
        }
    }));
    kinds.push_back(Ref<V, ModalDefinition>("Modal", &V::Modal));
    // The follow-up conversation is the map's value; the response that leads to it is not checked
    // as a name.
    kinds.push_back(Ref<V, ConversationDefinition>("PostModal", [](const V& d, Names& n) {
        for (const auto& [response, next] : d.PostModal)
            Add(n, next);
    }));

    using D = DifficultyDefinition;
    kinds.push_back(Ref<D, AchievementDefinition>("AchievementUnlocks", &D::AchievementUnlocks));

    using E = EncounterDefinition;
    kinds.push_back(Ref<E, BundleDefinition>("Bundle", &E::Bundle));
    kinds.push_back(Ref<E, FactionDefinition>("Faction", &E::Faction));
    kinds.push_back(Ref<E, QuestDefinition>("QuestReplacement", &E::QuestReplacement));
    kinds.push_back(Ref<E, EncounterDefinition>("QuestReplacementEncounter",
                                                [](const E& d, Names& n) { Add(n, d.QuestReplacementEncounter); }));
    kinds.push_back(Ref<E, AchievementDefinition>("AchievementUnlocked", &E::AchievementUnlocked));
    kinds.push_back(Ref<E, AchievementCounterDefinition>(
        "ReputationAchievementCounter", [](const E& d, Names& n) { Add(n, d.ReputationAchievementCounter); }));
    kinds.push_back(Ref<E, ConversationDefinition>("conversations", [](const E& d, Names& n) {
        Add(n, d.StartConversation);
        Add(n, d.EndConversation);
    }));
    kinds.push_back(Ref<E, MissionObjectiveDefinition>("MissionObjectives", [](const E& d, Names& n) {
        for (const EncounterObjective& objective : d.MissionObjectives)
            Add(n, objective.Name);
    }));
    // RefTo is used directly because the names may lie in any of several tables, so the target
    // text has to be written by hand.
    kinds.push_back(RefTo<E>("MasterLoot", "items", &IsItem, [](const E& d, Names& n) { AddAll(n, d.MasterLoot); }));
    kinds.push_back(Ref<E, ActorDefinition>("Recruits", &E::Recruits));
    // Reinforcements, enemies and bonus spawns are gathered into one kind because they accept the
    // same names, units or groups.
    kinds.push_back(RefTo<E>("spawns", "units or groups", &IsUnitOrGroup, [](const E& d, Names& n) {
        for (const ReinforcementTier& tier : d.Reinforcements)
            PatchNames(tier.Entries, n);
        PatchNames(d.GeneratorDefinition.EnemySpawn, n);
        PatchNames(d.GeneratorDefinition.BonusSpawn, n);
    }));
    kinds.push_back(
        Ref<E, HullDefinition>("HullType", [](const E& d, Names& n) { Add(n, d.GeneratorDefinition.HullType); }));
    kinds.push_back(
        Ref<E, PickupDefinition>("Pickups", [](const E& d, Names& n) { Add(n, d.GeneratorDefinition.Pickups); }));

    using F = FactionDefinition;
    kinds.push_back(Ref<F, HullDefinition>("Evac Hull", &F::EvacHull));

    using G = GiftDefinition;
    kinds.push_back(Ref<G, OutsetDefinition>("AdditiveOutset", &G::AdditiveOutset));

    using R = GroupDefinition;
    // Unlike the spawn lists, group entries must be units: the name of another group is reported
    // here unless a unit has that name too.
    kinds.push_back(Ref<R, ActorDefinition>("Entries", &R::Entries));

    using H = HatDefinition;
    kinds.push_back(Ref<H, AchievementCounterDefinition>("achievement counters", [](const H& d, Names& n) {
        AddAll(n, d.AchievementWearCounters);
        AddAll(n, d.AchievementGetCounters);
    }));
    // The second link of the chain that starts at a unit's RareHatGroup.
    kinds.push_back(Ref<RareHatDefinition, HatDefinition>("Hats", &RareHatDefinition::Hats));

    using M = MaterialDefinition;
    kinds.push_back(Ref<M, EffectDefinition>("effects", [](const M& d, Names& n) {
        Add(n, d.DestroyedEffect);
        Add(n, d.WalkEffect);
        Add(n, d.LandEffect);
        // The effects are the values of both maps. The `material` keys are not collected, so a
        // misspelt one is not found by this kind.
        for (const auto& [material, effect] : d.HitEffects)
            Add(n, effect);
        for (const auto& [material, effect] : d.BounceEffects)
            Add(n, effect);
    }));

    kinds.push_back(Ref<MenuDefinition, BackdropDefinition>(
        "DefaultBackdrop", [](const MenuDefinition& d, Names& n) { Add(n, d.DefaultBackdrop); }));
    kinds.push_back(Ref<MissionObjectiveDefinition, PointerDefinition>(
        "Pointer", [](const MissionObjectiveDefinition& d, Names& n) { Add(n, d.Pointer); }));

    using O = ModifierDefinition;
    kinds.push_back(Ref<O, WorldTextDefinition>("WorldTextDefinition", &O::WorldTextDefinition));
    kinds.push_back(Ref<O, EffectDefinition>("OngoingEffect", [](const O& d, Names& n) {
        for (const ModifierEffect& effect : d.OngoingEffects)
            Add(n, effect.Effect);
    }));
    kinds.push_back(Ref<O, TutorialDefinition>("tutorials", [](const O& d, Names& n) {
        Add(n, d.TickTutorial);
        Add(n, d.ActivateTutorial);
    }));
    // A definition that holds an ActionChangeSet needs its actions, modifiers and damage types
    // checked, each against its own table. Perks and utilities below do the same, and a new holder
    // of such a set would have to follow.
    kinds.push_back(
        Ref<O, ActionDefinition>("ActionChanges", [](const O& d, Names& n) { ChangedActions(d.ActionChanges, n); }));
    kinds.push_back(Ref<O, ModifierDefinition>("Damage modifier",
                                               [](const O& d, Names& n) { ChangedModifiers(d.ActionChanges, n); }));
    kinds.push_back(Ref<O, DamageTypeDefinition>("Damage type",
                                                 [](const O& d, Names& n) { ChangedDamageTypes(d.ActionChanges, n); }));

    // The space map: a ship's look and the territories its exits lead to.
    kinds.push_back(
        Ref<SpaceActorDefinition, SpaceCharacterDefinition>("SpaceCharacter", &SpaceActorDefinition::SpaceCharacter));
    kinds.push_back(
        Ref<TerritoryDefinition, TerritoryDefinition>("ToTerritory", [](const TerritoryDefinition& d, Names& n) {
            for (const ExitDestination& exit : d.ExitDestinations)
                Add(n, exit.ToTerritory);
        }));

    using T = OutsetDefinition;
    // The crew list is walked once for each target table: units, weapons, utilities and experience
    // types. A member with a bad weapon and a bad utility therefore appears under two kinds.
    kinds.push_back(Ref<T, ActorDefinition>("Crew", [](const T& d, Names& n) {
        for (const OutsetCrewMember& member : d.Crew)
            Add(n, member.Name);
    }));
    kinds.push_back(Ref<T, WeaponDefinition>("Crew Weapon", [](const T& d, Names& n) {
        for (const OutsetCrewMember& member : d.Crew)
            Add(n, member.Weapon);
    }));
    kinds.push_back(Ref<T, UtilityDefinition>("Crew Utility", [](const T& d, Names& n) {
        for (const OutsetCrewMember& member : d.Crew) {
            Add(n, member.Utility1);
            Add(n, member.Utility2);
        }
    }));
    // The key of Levels is the experience type; the level beside it is not a name.
    kinds.push_back(Ref<T, ExperienceDefinition>("Crew Level Type", [](const T& d, Names& n) {
        for (const OutsetCrewMember& member : d.Crew) {
            for (const auto& [type, level] : member.Levels)
                Add(n, type);
        }
    }));
    kinds.push_back(RefTo<T>("Items", "items", &IsItem, [](const T& d, Names& n) { AddAll(n, d.Items); }));
    kinds.push_back(Ref<T, HatDefinition>("Hats", &T::Hats));
    kinds.push_back(Ref<T, QuestDefinition>("CompletedQuests", &T::CompletedQuests));
    kinds.push_back(Ref<T, EncounterDefinition>("CompletedEncounters", [](const T& d, Names& n) {
        for (const OutsetEncounter& encounter : d.CompletedEncounters)
            Add(n, encounter.Name);
    }));

    using K = PerkDefinition;
    // Gathers modifiers from three places: the perk's own field, its action changes and its
    // properties.
    kinds.push_back(Ref<K, ModifierDefinition>("modifiers", [](const K& d, Names& n) {
        Add(n, d.UseModifier);
        ChangedModifiers(d.ActionChanges, n);
        // This modifier is named in the property set and not in a field, so it has to be fetched
        // by key. A perk without it adds no name.
        const std::string added = d.Properties.GetString("AddModifier", "");
        if (!added.empty())
            Add(n, mapped_const_string_ref::InternString(added));
    }));
    kinds.push_back(Ref<K, EffectDefinition>("ApplyEffect", &K::ApplyEffect));
    kinds.push_back(Ref<K, WorldTextDefinition>("WorldTextDefinition", &K::WorldTextDefinition));
    kinds.push_back(Ref<K, TutorialDefinition>("TickTutorial", &K::TickTutorial));
    kinds.push_back(Ref<K, AchievementCounterDefinition>("AchievementCounter", &K::AchievementCounter));
    kinds.push_back(
        Ref<K, ActionDefinition>("ActionChanges", [](const K& d, Names& n) { ChangedActions(d.ActionChanges, n); }));
    kinds.push_back(Ref<K, DamageTypeDefinition>("Damage type",
                                                 [](const K& d, Names& n) { ChangedDamageTypes(d.ActionChanges, n); }));

    using S = PersonaDefinition;
    kinds.push_back(Ref<S, ExperienceDefinition>("Levels Type", [](const S& d, Names& n) {
        for (const PersonaLevelCategory& category : d.LevelCategories)
            Add(n, category.Type);
    }));
    // Perks hang two steps down, at each level of each category. Levels that leave the perk empty
    // cost nothing, as empty names are skipped later.
    kinds.push_back(Ref<S, PerkDefinition>("Level Perk", [](const S& d, Names& n) {
        for (const PersonaLevelCategory& category : d.LevelCategories) {
            for (const PersonaLevel& level : category.Levels)
                Add(n, level.Perk);
        }
    }));
    kinds.push_back(Ref<S, AchievementCounterDefinition>("achievement counters", [](const S& d, Names& n) {
        Add(n, d.RecruitAchievementCounter);
        for (const PersonaLevelCategory& category : d.LevelCategories) {
            for (const PersonaLevel& level : category.Levels)
                Add(n, level.AchievementCounter);
        }
    }));
    // Conversations are grouped by type; the type is only a key and is not checked.
    kinds.push_back(Ref<S, ConversationDefinition>("Conversations", [](const S& d, Names& n) {
        for (const auto& [type, conversations] : d.Conversations) {
            for (const PersonaConversation& conversation : conversations)
                Add(n, conversation.Name);
        }
    }));
    // Walks the same conversations as the kind above, this time for the quest that each one names,
    // and adds the recruiting quest.
    kinds.push_back(Ref<S, QuestDefinition>("quests", [](const S& d, Names& n) {
        Add(n, d.RecruitQuest);
        for (const auto& [type, conversations] : d.Conversations) {
            for (const PersonaConversation& conversation : conversations)
                Add(n, conversation.ActiveQuest);
        }
    }));
    // A single name, but it may be any item, so the member pointer form, which looks in one table,
    // does not fit.
    kinds.push_back(RefTo<S>("DeathLoot", "items", &IsItem, [](const S& d, Names& n) { Add(n, d.DeathLoot); }));

    using Y = PhysicalObjectDefinition;
    kinds.push_back(Ref<Y, PhysicalObjectDefinition>("ReplacementWhenStill",
                                                     [](const Y& d, Names& n) { Add(n, d.ReplacementWhenStill); }));
    kinds.push_back(
        Ref<Y, AnimationDefinition>("Animation", [](const Y& d, Names& n) { Add(n, d.Visuals.Animation); }));

    using Q = PickupDefinition;
    kinds.push_back(Ref<Q, GameObjectDefinition>("GameObject", &Q::GameObject));
    // A card names another deck of the pickup or an item.
    kinds.push_back(RefTo<Q>("Deck Entry", "pickup's decks or items", &IsItem, [](const Q& d, Names& n) {
        for (const PickupDeckInfo& deck : d.Decks) {
            for (const PickupDeckEntry& entry : deck.Entries) {
                // Deck names are filtered out here because a resolver receives only the name and
                // cannot know which pickup it came from. A negative result means no such deck:
                // with a deck "Rare" in this pickup, an entry "Rare" is dropped, while an entry
                // "Coin" without a deck goes on to IsItem.
                if (d.FindDeck(entry.Name.c_str(), d.Decks.size()) < 0)
                    Add(n, entry.Name);
            }
        }
    }));

    using J = ProjectileDefinition;
    kinds.push_back(Ref<J, TrailDefinition>("Trails", &J::Trails));
    // Mixes a list of effects with two single ones; all three end in one list for the effect
    // table.
    kinds.push_back(Ref<J, EffectDefinition>("effects", [](const J& d, Names& n) {
        AddAll(n, d.Effects);
        Add(n, d.EffectOnEnd);
        Add(n, d.ExplodeOnHitEffect);
    }));
    kinds.push_back(
        Ref<J, AnimationDefinition>("Animation", [](const J& d, Names& n) { Add(n, d.Visuals.Animation); }));
    kinds.push_back(
        Ref<J, DamageTypeDefinition>("Damage type", [](const J& d, Names& n) { DamageTypes(d.Damage, n); }));
    kinds.push_back(
        Ref<J, ModifierDefinition>("Damage modifier", [](const J& d, Names& n) { DamageModifiers(d.Damage, n); }));

    using Z = QuestDefinition;
    // A quest names other quests of its own table. As only existence is tested, quests that unlock
    // each other are not noticed here.
    kinds.push_back(Ref<Z, QuestDefinition>("UnlockedBy", &Z::UnlockedBy));
    kinds.push_back(Ref<Z, EncounterDefinition>("Encounter", &Z::Encounter));
    kinds.push_back(Ref<Z, MissionObjectiveDefinition>("Objective", &Z::Objective));
    kinds.push_back(Ref<Z, ConversationDefinition>("MapConversation", &Z::MapConversation));
    kinds.push_back(Ref<Z, PointerDefinition>("Pointer", &Z::Pointer));
    kinds.push_back(Ref<Z, TutorialDefinition>("tutorial indicators", [](const Z& d, Names& n) {
        Add(n, d.TutorialIndicator);
        Add(n, d.SpaceTutorialIndicator);
    }));

    using L = SpaceLocationDefinition;
    kinds.push_back(Ref<L, BundleDefinition>("Bundle", &L::Bundle));
    kinds.push_back(Ref<L, ConversationDefinition>("UnlockConversation", &L::UnlockConversation));

    using X = TipDefinition;
    kinds.push_back(Ref<X, EncounterDefinition>("Available StartEncounter", &X::StartEncounter));
    // The label is only text for the report and need not match the member: RequiresCharacter is
    // read from RequiredCharacter.
    kinds.push_back(Ref<X, PersonaDefinition>("RequiresCharacter", &X::RequiredCharacter));

    using W = WeaponDefinition;
    kinds.push_back(Ref<W, ProjectileDefinition>("Projectile", &W::Projectile));
    kinds.push_back(Ref<W, EffectDefinition>("effects", [](const W& d, Names& n) {
        Add(n, d.MuzzleFlash);
        Add(n, d.ChargeEffect);
    }));
    kinds.push_back(
        Ref<W, DamageTypeDefinition>("Damage type", [](const W& d, Names& n) { DamageTypes(d.Damage, n); }));
    kinds.push_back(
        Ref<W, ModifierDefinition>("Damage modifier", [](const W& d, Names& n) { DamageModifiers(d.Damage, n); }));

    using T2 = UtilityDefinition;
    kinds.push_back(
        Ref<T2, ActionDefinition>("ActionChanges", [](const T2& d, Names& n) { ChangedActions(d.ActionChanges, n); }));
    kinds.push_back(Ref<T2, ModifierDefinition>("Damage modifier",
                                                [](const T2& d, Names& n) { ChangedModifiers(d.ActionChanges, n); }));
    kinds.push_back(Ref<T2, DamageTypeDefinition>(
        "Damage type", [](const T2& d, Names& n) { ChangedDamageTypes(d.ActionChanges, n); }));

    // Every item kind: its bundle and the quest its shop entry waits for.
    const auto itemKinds = [&kinds]<class Item>() {
        // Captures the list by reference, so entries go straight into the result. Each item type
        // must have both Bundle and Loot, or the call for it does not compile.
        kinds.push_back(Ref<Item, BundleDefinition>("Bundle", &Item::Bundle));
        kinds.push_back(Ref<Item, QuestDefinition>("Loot QuestRequired",
                                                   [](const Item& d, Names& n) { Add(n, d.Loot.QuestRequired); }));
    };
    // The type has to be spelled out through operator() because there is no argument to deduce it
    // from. These are the same tables that IsItem accepts.
    itemKinds.operator()<LootDefinition>();
    itemKinds.operator()<WeaponDefinition>();
    itemKinds.operator()<UtilityDefinition>();
    itemKinds.operator()<TreasureDefinition>();
    itemKinds.operator()<HatDefinition>();

    // The counter is the key of the map; the target value beside it is not looked up.
    kinds.push_back(Ref<AchievementDefinition, AchievementCounterDefinition>(
        "Counters", [](const AchievementDefinition& d, Names& n) {
            for (const auto& [counter, target] : d.Counters)
                Add(n, counter);
        }));
    return kinds;
}

} // namespace

// Built on the first call and shared by later ones. Loading other definitions needs no rebuild,
// since the kinds hold functions that read the tables and not the rows themselves.
const std::vector<ReferenceKind>& ReferenceKinds()
{
    static const std::vector<ReferenceKind> kinds = BuildKinds();
    return kinds;
}

// Returns one line for each use that fails, in the order of the kinds and, within a kind, of the
// source table. Repeats are not merged: a missing name used by three definitions gives three
// lines. An empty result means that every name collected was either empty or found.
std::vector<std::string> FindBrokenReferences()
{
    std::vector<std::string> broken;
    for (const ReferenceKind& kind : ReferenceKinds()) {
        // Starts empty for each kind because Uses only appends; a shared vector would have earlier
        // names tested against the wrong table.
        std::vector<NameUse> uses;
        kind.Uses(uses);
        for (const NameUse& use : uses) {
            // An empty name is a field left unset and not a reference. Without this test, optional
            // fields left blank would be reported unless the table held an empty name.
            if (use.Name.empty() || kind.Resolves(use.Name))
                continue;
            // For example, kind "Quest Pointer", user "Intro", name "Arow" and target "Pointer
            // definitions" give: Quest Pointer: 'Intro' names 'Arow', which is not among the
            // Pointer definitions.
            broken.push_back(kind.Kind + ": '" + use.User + "' names '" + use.Name + "', which is not among the " +
                             kind.Target);
        }
    }
    return broken;
}

} // namespace qrn::contentcheck
