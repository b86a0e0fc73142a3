#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Framework/Code/Common/Graphics/ViewProjection.h"

namespace qrn {

class OGLShader;
class PhysicalTexture;

// The object a batch draws through: it owns a shared program, knows its locations and, in
// Apply, makes the program current and uploads its values. An effect whose program failed
// makes no GL call at all.
class IColorEffect
{
public:
    virtual ~IColorEffect() = default;
    virtual void Apply() = 0;
    // Two consecutive matrices: projection, then model-view (a ViewProjection's first two).
    virtual void SetMatrices(const Matrix4* matrices) = 0;
};

class ITextureEffect : public virtual IColorEffect
{
public:
    // Binds the texture on the active unit.
    virtual void BindTexture(const PhysicalTexture* texture) = 0;
};

class OGLColorEffect : public virtual IColorEffect
{
public:
    void Apply() override;
    void SetMatrices(const Matrix4* matrices) override;
    virtual int32_t GetPositionLocation() const { return positionLocation; }
    virtual int32_t GetColorLocation() const { return colorLocation; }

    bool HasValidProgram() const;

    Matrix4 projection;
    Matrix4 modelView;
    std::shared_ptr<OGLShader> shader;
    int32_t pMatrixLocation = -1;
    int32_t mvMatrixLocation = -1;
    int32_t positionLocation = -1;
    int32_t colorLocation = -1;

protected:
    void SetShader(std::shared_ptr<OGLShader> program);
    // The colour effect's GL calls, for the overrides to start with.
    void ApplyColor();
};

class OGLTextureEffect : public OGLColorEffect, public ITextureEffect
{
public:
    void Apply() override;
    void SetMatrices(const Matrix4* matrices) override { OGLColorEffect::SetMatrices(matrices); }
    void BindTexture(const PhysicalTexture* texture) override;
    virtual int32_t GetTexCoordLocation() const { return texCoordLocation; }

    int32_t textureLocation = -1;
    int32_t texCoordLocation = -1;

protected:
    void SetShader(std::shared_ptr<OGLShader> program);
    void ApplyTexture();
};

// Untextured: the primitive batch's.
class ColorEffect : public OGLColorEffect
{
public:
    ColorEffect();
};

// The quad batch's default.
class ColorTextureEffect : public OGLTextureEffect
{
public:
    ColorTextureEffect();
};

// A directional blur over the texture (the blurred screens).
class ColorTextureBlurEffect : public OGLTextureEffect
{
public:
    // Samples the stage takes each side of the centre.
    static constexpr int32_t kSamples = 2;
    static std::string Defines();

    ColorTextureBlurEffect();
    void Apply() override;

    float blurUVDir[2] = {0.0f, 0.0f};
    float uvClamp[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Read by the blurred-screen code to space its samples.
    int32_t blurSteps = 5;
    bool clampUV = true;
    int32_t blurUVDirLocation = -1;
    int32_t uvClampLocation = -1;
};

// Textured with a second texture on unit 1 placed by a matrix.
class ColorTextureOverlay : public OGLTextureEffect
{
public:
    ColorTextureOverlay();
    void Apply() override;

    uint32_t overlayTexture = 0;
    Matrix4 overlayTexGen;
    int32_t overlayTexGenLocation = -1;
    int32_t overlayLocation = -1;
};

// The battle's light overlay: overlay on unit 1, light-setting table on unit 2.
class LightOverlayEffectBase : public OGLTextureEffect
{
public:
    void Apply() override;

    uint32_t overlayTexture = 0;
    uint32_t lightSettingLut = 0;
    Matrix4 overlayTexGen;
    float offsets[16] = {};
    int32_t overlayTexGenLocation = -1;
    int32_t overlayLocation = -1;
    int32_t lightSettingLutLocation = -1;
    int32_t offsetsLocation = -1;
    int32_t color2Location = -1;

protected:
    void SetShader(std::shared_ptr<OGLShader> program);
    void ApplyLightOverlay();
};

class LightOverlayEffect : public LightOverlayEffectBase
{
public:
    LightOverlayEffect();
};

// Writes depth only: no overlay or table textures.
class LightOverlayEffectWriteDepth : public LightOverlayEffectBase
{
public:
    LightOverlayEffectWriteDepth();
    void Apply() override;
};

// With ambient occlusion: depth on unit 3, random rotations on unit 4.
class LightOverlayEffectAO : public LightOverlayEffectBase
{
public:
    LightOverlayEffectAO();
    void Apply() override;

    uint32_t depthTexture = 0;
    uint32_t randomRotationTexture = 0;
    float kernelScale[2] = {0.0f, 0.0f};
    int32_t depthTextureLocation = -1;
    int32_t randomRotationTextureLocation = -1;
    int32_t kernelScaleLocation = -1;
};

} // namespace qrn
