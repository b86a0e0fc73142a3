#pragma once
// The battle member that flies every live projectile and simulates whole flights at once for
// previews: its own integration of position and velocity, the nearest contact with tile maps,
// objects and character parts, and the responses (pass through, bounce, hit, stop).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Battle/SimulatorPorts.h"
#include "Game/World/Entity.h"
#include "Game/World/Projectile.h"

namespace qrn {

class Actor;
class GameObject;
class IObjectCharacters;
class MaterialDefinition;
class Simulator;
class World;
struct FrameTime;

// The contact found for one displacement.
struct ProjectileHit
{
    fpVector2 point;
    // Outward normal of the surface at the contact.
    fpVector2 normal;
    // 0 for a tile map.
    Entity::ID entity;
    // The object's collision categories; 0 for a tile map.
    std::uint32_t mask = 0;
    // The character part's name for a part hit.
    std::string name;
    std::uint32_t cell = 0;
    Entity::ID tileMap;
    // Fraction of the displacement left after the contact: 1 at its start, 0 at its end.
    float remaining = 0.0f;
    // The part's flag word; 0 without a part. Flag 4 marks a hat.
    std::uint32_t partFlags = 0;
    bool hasPart = false;
};

// One object whose box the segment enters.
struct HitCandidate
{
    Entity* object = nullptr;
    fpVector2 point;
    fpVector2 normal;
    // 0 at the segment's start.
    float t = 0.0f;
    float oneMinusT = 0.0f;
};

// Part bit of a hat: the shot passes through it.
inline constexpr std::uint32_t kHatPartFlag = 4;
// Collision category of hats in search masks.
inline constexpr std::uint32_t kHatCategory = 0x10000;

// True when the part name begins with "Shield".
bool IsShieldPart(const std::string& name);

class ProjectileSimulator final : public ProjectilePort
{
public:
    // Fixed step of previews, seconds.
    static constexpr float kPreviewStepSeconds = 0.05f;
    // Contact sub-steps of one flight step.
    static constexpr int kMaxSubSteps = 5;
    // World units a live shot may travel.
    static constexpr float kMaxTravelUnits = 10000.0f;
    // Flight seconds after which a preview bounded by neither time nor distance stops.
    static constexpr float kUnboundedPreviewSeconds = 10.0f;

    ProjectileSimulator(Simulator& simulator, World& world);
    ~ProjectileSimulator() override;
    ProjectileSimulator(const ProjectileSimulator&) = delete;
    ProjectileSimulator& operator=(const ProjectileSimulator&) = delete;

    // ---- Flight ----
    // One flight step of every live projectile, the heaviest damage first.
    void Update(const FrameTime& frame);
    // One flight step of up to five contact sub-steps; position is read and written.
    void Step(Projectile& projectile, fpVector2& position, float dt);
    // The whole flight of a preview projectile at fixed 0.05 s steps; origin replaces the shooter's
    // position as the base of the start clip.
    void PreviewTrajectory(Projectile& projectile, const std::optional<fpVector2>& origin = std::nullopt);
    // Where a preview of the actor's weapon at the aim angle first meets something; the last point
    // of the flight when it meets nothing.
    fpVector2 PredictImpactPoint(Actor& actor, float angle);
    bool IsFlightOver(const Projectile& projectile) const;
    // Pulls the start back in front of a wall or object between the shooter and the muzzle.
    void ClipStartToShooter(Projectile& projectile, fpVector2& start,
                            const std::optional<fpVector2>& origin = std::nullopt);
    // Records the stop; a live projectile is placed there and its destruction requested.
    void EndFlight(ProjectileHitEvent event, Projectile& projectile, const fpVector2& position);
    // The battle's port: the end effects of a destroyed live projectile (OnProjectileEnd).
    void EndFlight(Projectile& projectile) override;

    // ---- Hits ----
    // The nearest contact of the segment start .. start + d; mask selects object categories (plus
    // the hat bit).
    bool FindNearestHit(Projectile& projectile, const fpVector2& start, const fpVector2& d, std::uint32_t mask,
                        ProjectileHit& hit);
    // Objects whose (turned) box the segment enters, nearest first. A preview reuses the last
    // physics query while short segments stay inside its grown rectangle.
    void QueryObjects(const fpVector2& a, const fpVector2& b, std::uint32_t mask, bool preview,
                      std::vector<HitCandidate>& candidates);
    ProjectileHitEvent MakeHitEvent(const ProjectileHit& hit, const Projectile& projectile,
                                    ProjectileEventKind kind) const;
    void RecordPassThrough(Projectile& projectile, ProjectileHitEvent event, const fpVector2& position);
    void RecordBounce(Projectile& projectile, ProjectileHitEvent event, const fpVector2& position);
    // Records the hit; a live one damages the object (or defers to the explosion when it stops).
    void HandleHit(Projectile& projectile, ProjectileHitEvent event, const fpVector2& position, bool stop);
    void SpawnImpactEffect(const Projectile& projectile, const fpVector2& position, const ProjectileHitEvent& event);
    // Null when the event has no material.
    const MaterialDefinition* GetHitMaterial(const ProjectileHitEvent& event) const;
    void ProcessPendingHats(Projectile& projectile);
    void KnockOffHat(Projectile& projectile, const fpVector2& point, const ProjectileHitEvent& event);
    // The end effects of a destroyed live projectile: explosion, ignition, created objects, end
    // effect and camera shake.
    void OnProjectileEnd(Projectile& projectile);
    void Explode(Projectile& projectile);
    // Objects of categories actor, cover and flammable whose bounds come within the radius.
    void GetObjectsInCircle(const fpVector2& centre, float radius, std::vector<GameObject*>& out,
                            std::uint32_t mask = kExplosionCategories);
    // Shot achievements of an applied hit of the player's shot on a unit of another faction.
    void CountHitAchievements(const Projectile& projectile, GameObject& object, bool applied);

    // The characters whose parts are cast against; the World's rigid characters when none is set.
    void SetCharacters(IObjectCharacters* characters) { characters_ = characters; }

    // ---- Query cache, for tests and benchmarks ----
    void SetQueryCacheEnabled(bool enabled) { cacheEnabled_ = enabled; }
    std::uint64_t GetQueryCount() const { return queries_; }
    std::uint64_t GetQueryCacheHits() const { return cacheHits_; }

    // actor, cover_soft, cover_hard, flammable.
    static constexpr std::uint32_t kExplosionCategories = 4289;

private:
    void ResolveContact(Projectile& projectile, const ProjectileHit& hit, fpVector2& position, float toHit,
                        bool& stopped);
    void SpawnAttachedEffects(Projectile& projectile);
    // Appends the event with the point (elapsed, position) it refers to.
    static void RecordEvent(Projectile& projectile, ProjectileHitEvent event, const fpVector2& position);
    IObjectCharacters* GetCharacters() const;

    Simulator* simulator_;
    World* world_;
    fpVector2 gravity_;
    // Object-query cache.
    std::uint32_t cacheMask_ = 0;
    fpRect cacheRect_;
    std::vector<Entity*> cacheObjects_;
    bool cacheEnabled_ = true;
    std::uint64_t queries_ = 0;
    std::uint64_t cacheHits_ = 0;
    bool ricochetKillCounted_ = false;
    IObjectCharacters* characters_ = nullptr;
    // Reused by every hit search.
    std::vector<HitCandidate> candidates_;
};

} // namespace qrn
