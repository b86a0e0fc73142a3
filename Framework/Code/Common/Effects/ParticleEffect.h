#pragma once
// One running particle effect: a tree of emitter nodes, one per definition node, sharing one
// ParticleCommon with the placement and the switches the game changes while it runs.
#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Bounds.h"
#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Effects/ParticleQuality.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"

namespace qrn {

class AssetHandler;
class ITextureBatch;
class Random;
class TextureSet;
struct Matrix4;
struct ParticleEffectDefinition;

struct Particle
{
    float x = 0.0f;
    float y = 0.0f;
    // Radians.
    float angle = 0.0f;
    float scale = 1.0f;
    // Seconds.
    float age = 0.0f;
};

// The rotation a particle was last drawn at; most particles keep their angle for life.
struct ParticleTurn
{
    float angle = 0.0f;
    float cosine = 1.0f;
    float sine = 0.0f;
};

struct ParticleMotion
{
    // World units per second.
    float vx = 0.0f;
    float vy = 0.0f;
    // Radians per second.
    float spin = 0.0f;
};

// Shared by every node of one effect tree.
struct ParticleCommon
{
    fpVector2 position;
    fpVector2 gravity;
    // Radians.
    float rotation = 0.0f;
    float scale = 1.0f;
    float depth = 0.0f;
    bool flipped = false;
    bool stopped = false;
    float emissionScale = 1.0f;
    PackedColor color = PackedColor(255, 255, 255, 255);
    // The process-wide particle quality level (owned by the program's services); nodes whose
    // level is above it neither update nor draw. Null means the default level.
    const std::int32_t* qualityLevel = nullptr;
};

class ParticleEffect
{
public:
    // Builds the node and its children and starts the first emission cycle. The definition,
    // asset handler and texture set must outlive the effect.
    ParticleEffect(const ParticleEffectDefinition& definition, AssetHandler* assets, const TextureSet* textureSet,
                   std::shared_ptr<ParticleCommon> common);
    ParticleEffect(const ParticleEffect&) = delete;
    ParticleEffect& operator=(const ParticleEffect&) = delete;

    // A restart is Reset, then Init: every particle and child goes, the tree is rebuilt.
    void Reset();
    void Init();

    // Emits, moves and ages every node of the tree by dt seconds; draws from the global Random.
    void Update(float dt);
    // Same, drawing from the given generator.
    void Update(float dt, Random& random);
    // One quad per live particle under the matrix; leaves the tree's extent in bounds.
    void Draw(ITextureBatch& batch, const Matrix4& matrix);
    // This node's own particles; widens this node's bounds.
    void DrawParticles(const Matrix4& matrix, ITextureBatch& batch);

    // Neither this node nor a child can emit or show another particle.
    bool IsFinished() const;

    // Steps of Update.
    void Emit(float dt, Random& random);
    void RestartEmitter(Random& random);
    bool CanEmit() const;
    void SpawnParticle(const fpVector2& position, const fpVector2& velocity, float baseAngle, Random& random);
    void RemoveParticle(std::size_t index);
    // emitterTime / emitterLife, 0 when the life is not above 0.
    float GetEmitterProgress() const;
    // Whether the quality level lets this node run.
    bool IsEnabled() const;

    void SetPosition(const fpVector2& position) { common_->position = position; }
    const fpVector2& GetPosition() const { return common_->position; }
    void SetRotation(float radians) { common_->rotation = radians; }
    float GetRotation() const { return common_->rotation; }
    void SetScale(float scale) { common_->scale = scale; }
    void SetColor(const PackedColor& color) { common_->color = color; }
    void SetFlipped(bool flipped) { common_->flipped = flipped; }
    void SetStopped(bool stopped) { common_->stopped = stopped; }
    bool IsStopped() const { return common_->stopped; }
    float GetEmissionScale() const { return common_->emissionScale; }
    void SetOffset(const fpVector2& offset) { offset_ = offset; }
    const fpVector2& GetOffset() const { return offset_; }
    ParticleCommon& GetCommon() { return *common_; }
    const std::shared_ptr<ParticleCommon>& GetCommonPtr() const { return common_; }

    const ParticleEffectDefinition& GetDefinition() const { return *definition_; }
    const std::vector<std::shared_ptr<ParticleEffect>>& GetChildren() const { return children_; }
    const std::vector<Particle>& GetParticles() const { return particles_; }
    std::vector<Particle>& GetParticles() { return particles_; }
    const std::vector<ParticleMotion>& GetMotions() const { return motions_; }
    std::vector<ParticleMotion>& GetMotions() { return motions_; }
    const std::vector<float>& GetLifetimes() const { return lifetimes_; }
    std::vector<float>& GetLifetimes() { return lifetimes_; }
    const Texture& GetTexture() const { return texture_; }

    double elapsedTime = 0.0;
    float spawnDelay = 0.0f;
    float emitterTime = 0.0f;
    float spawnAccumulator = 0.0f;
    std::int32_t emittedCount = 0;
    std::int32_t particleBudget = 0;
    // What the last Draw of this node and its children produced.
    // What the last Draw of this node and its children produced; empty when nothing was drawn.
    fpBox bounds = fpBox::Empty();

private:
    void IntegrateParticles(float dt, Random& random);
    // The integration loop over one kind of parameter sampler (constant or sampled).
    template <class Samplers>
    void IntegrateWith(const Samplers& samplers, float dt, Random& random);

    fpVector2 offset_;
    const ParticleEffectDefinition* definition_ = nullptr;
    std::vector<std::shared_ptr<ParticleEffect>> children_;
    std::vector<Particle> particles_;
    std::vector<ParticleMotion> motions_;
    std::vector<float> lifetimes_;
    // Only ever grows: slots are matched to particles by angle, not by identity.
    std::vector<ParticleTurn> turns_;
    Texture texture_;
    AssetHandler* assets_ = nullptr;
    const TextureSet* textureSet_ = nullptr;
    std::shared_ptr<ParticleCommon> common_;
};

} // namespace qrn
