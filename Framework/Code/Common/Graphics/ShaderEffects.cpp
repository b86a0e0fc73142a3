/*
 * Looks up the uniform and attribute locations of shared OpenGL programs and uploads an effect's
 * values when it is applied. Constructors request a program by vertex file, fragment file and a
 * string of defines, then pass it to a SetShader that runs the base class's lookup before any
 * further ones. Applying is layered the same way: ApplyColor makes the program current and sends
 * the matrices, ApplyTexture adds the first sampler, and richer effects add their own units and
 * uniforms after that. The values are plain fields, to be set before Apply. Effects with extra
 * textures make unit 0 active again, because BindTexture works on whichever unit is active.
 */
#include "Framework/Code/Common/Graphics/ShaderEffects.h"

#include <GL/glew.h>

#include "Framework/Code/Common/Graphics/OGLShader.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"

namespace qrn {

namespace {

// Texture units of the effects' extra textures.
constexpr GLint kOverlayUnit = 1;
constexpr GLint kLightSettingUnit = 2;
constexpr GLint kDepthUnit = 3;
constexpr GLint kRandomRotationUnit = 4;
// Four vec4 values, so glUniform4fv reads all 16 floats of offsets.
constexpr GLsizei kOffsetVectors = 4;

// Leaves the given unit active, so callers must select GL_TEXTURE0 again or the next BindTexture
// would replace this texture.
void BindOnUnit(GLint unit, uint32_t texture)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void SetSampler(int32_t location, GLint unit)
{
    if (location >= 0)
        glUniform1i(location, unit);
}

void EnableArray(int32_t location)
{
    // GL reports -1 for a name the linked program does not use. Cast to GLuint it would be a huge
    // index and raise GL_INVALID_VALUE, whereas the glUniform calls ignore -1.
    if (location >= 0)
        glEnableVertexAttribArray(static_cast<GLuint>(location));
}

} // namespace

bool OGLColorEffect::HasValidProgram() const
{
    return shader && shader->valid;
}

// The program must not be null, since its valid flag is read at once. For an invalid one no
// location is looked up, and HasValidProgram keeps Apply away from it.
void OGLColorEffect::SetShader(std::shared_ptr<OGLShader> program)
{
    shader = std::move(program);
    if (!shader->valid)
        return;
    pMatrixLocation = shader->GetUniformLocation("u_PMatrix");
    mvMatrixLocation = shader->GetUniformLocation("u_MVMatrix");
    positionLocation = shader->GetAttributeLocation("a_position");
    colorLocation = shader->GetAttributeLocation("a_color");
}

// Only stores the pair; a change made after Apply reaches the program at the next Apply.
void OGLColorEffect::SetMatrices(const Matrix4* matrices)
{
    projection = matrices[0];
    modelView = matrices[1];
}

void OGLColorEffect::ApplyColor()
{
    // Must come first, because glUniform calls write to the current program.
    glUseProgram(shader->program);
    glUniformMatrix4fv(pMatrixLocation, 1, GL_FALSE, projection.m);
    const Matrix4 transposed = Matrix4::TransposeRotation(modelView);
    glUniformMatrix4fv(mvMatrixLocation, 1, GL_FALSE, transposed.m);
    EnableArray(positionLocation);
    EnableArray(colorLocation);
}

void OGLColorEffect::Apply()
{
    if (HasValidProgram())
        ApplyColor();
}

void OGLTextureEffect::SetShader(std::shared_ptr<OGLShader> program)
{
    OGLColorEffect::SetShader(std::move(program));
    if (!shader->valid)
        return;
    textureLocation = shader->GetUniformLocation("u_texture");
    texCoordLocation = shader->GetAttributeLocation("a_texCoord");
}

// Makes no validity check of its own: ApplyColor dereferences shader, so callers test
// HasValidProgram first.
void OGLTextureEffect::ApplyTexture()
{
    ApplyColor();
    SetSampler(textureLocation, 0);
    EnableArray(texCoordLocation);
    glActiveTexture(GL_TEXTURE0);
}

void OGLTextureEffect::Apply()
{
    if (HasValidProgram())
        ApplyTexture();
}

void OGLTextureEffect::BindTexture(const PhysicalTexture* texture)
{
    // A null texture binds name 0, which leaves the unit without a texture.
    glBindTexture(GL_TEXTURE_2D, texture != nullptr ? texture->glName : 0);
}

ColorEffect::ColorEffect()
{
    SetShader(OGLShader::GetShared("BasicEffect_Color.vert", "BasicEffect_Color.frag", ""));
}

ColorTextureEffect::ColorTextureEffect()
{
    SetShader(OGLShader::GetShared("BasicEffect_ColorTexture.vert", "BasicEffect_ColorTexture.frag", ""));
}

std::string ColorTextureBlurEffect::Defines()
{
    // With kSamples at 2 this gives the lines "#define NUM_SAMPLES 2" and "#define CLAMP_UV", so
    // the sample count is fixed when the program is built.
    return "#define NUM_SAMPLES " + std::to_string(kSamples) + "\n#define CLAMP_UV\n";
}

ColorTextureBlurEffect::ColorTextureBlurEffect()
{
    OGLTextureEffect::SetShader(
        OGLShader::GetShared("BasicEffect_ColorTexture.vert", "ColorTextureBlur.frag", Defines()));
    if (!shader->valid)
        return;
    blurUVDirLocation = shader->GetUniformLocation("u_blurUVDir");
    // The constructor runs before a caller can change clampUV, so it still has its default of true
    // and the location is looked up.
    if (clampUV)
        uvClampLocation = shader->GetUniformLocation("u_uvClamp");
}

void ColorTextureBlurEffect::Apply()
{
    if (!HasValidProgram())
        return;
    ApplyTexture();
    glUniform2f(blurUVDirLocation, blurUVDir[0], blurUVDir[1]);
    if (clampUV)
        glUniform4fv(uvClampLocation, 1, uvClamp);
}

ColorTextureOverlay::ColorTextureOverlay()
{
    OGLTextureEffect::SetShader(OGLShader::GetShared("ColorTextureOverlay.vert", "ColorTextureOverlay.frag", ""));
    if (!shader->valid)
        return;
    overlayTexGenLocation = shader->GetUniformLocation("u_overlayTexGen");
    overlayLocation = shader->GetUniformLocation("u_overlay");
}

void ColorTextureOverlay::Apply()
{
    if (!HasValidProgram())
        return;
    ApplyTexture();
    BindOnUnit(kOverlayUnit, overlayTexture);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(overlayLocation, kOverlayUnit);
    glUniformMatrix4fv(overlayTexGenLocation, 1, GL_FALSE, overlayTexGen.m);
}

void LightOverlayEffectBase::SetShader(std::shared_ptr<OGLShader> program)
{
    // Stores the program in shader, which the lookups below read.
    OGLTextureEffect::SetShader(std::move(program));
    if (!shader->valid)
        return;
    overlayTexGenLocation = shader->GetUniformLocation("u_overlayTexGen");
    overlayLocation = shader->GetUniformLocation("u_overlay");
    lightSettingLutLocation = shader->GetUniformLocation("u_lightSettingLut");
    offsetsLocation = shader->GetUniformLocation("u_offsets");
    color2Location = shader->GetAttributeLocation("a_color2");
}

// Kept apart from Apply so that the ambient occlusion effect can run it after its own validity
// check.
void LightOverlayEffectBase::ApplyLightOverlay()
{
    ApplyTexture();
    BindOnUnit(kOverlayUnit, overlayTexture);
    BindOnUnit(kLightSettingUnit, lightSettingLut);
    glActiveTexture(GL_TEXTURE0);
    SetSampler(overlayLocation, kOverlayUnit);
    SetSampler(lightSettingLutLocation, kLightSettingUnit);
    glUniform4fv(offsetsLocation, kOffsetVectors, offsets);
    if (overlayTexGenLocation >= 0)
        glUniformMatrix4fv(overlayTexGenLocation, 1, GL_FALSE, overlayTexGen.m);
    EnableArray(color2Location);
}

void LightOverlayEffectBase::Apply()
{
    if (HasValidProgram())
        ApplyLightOverlay();
}

LightOverlayEffect::LightOverlayEffect()
{
    SetShader(OGLShader::GetShared("LightOverlayEffect.vert", "LightOverlayEffect.frag", ""));
}

LightOverlayEffectWriteDepth::LightOverlayEffectWriteDepth()
{
    // Goes past LightOverlayEffectBase::SetShader, so the overlay, table and overlay matrix
    // locations stay at -1. Apply matches this by calling ApplyTexture instead of
    // ApplyLightOverlay.
    OGLTextureEffect::SetShader(
        OGLShader::GetShared("LightOverlayEffect.vert", "LightOverlayEffect.frag", "#define WRITE_DEPTH"));
    if (!shader->valid)
        return;
    offsetsLocation = shader->GetUniformLocation("u_offsets");
    color2Location = shader->GetAttributeLocation("a_color2");
}

void LightOverlayEffectWriteDepth::Apply()
{
    if (!HasValidProgram())
        return;
    ApplyTexture();
    glUniform4fv(offsetsLocation, kOffsetVectors, offsets);
    EnableArray(color2Location);
}

LightOverlayEffectAO::LightOverlayEffectAO()
{
    SetShader(OGLShader::GetShared("LightOverlayEffect.vert", "LightOverlayEffect.frag", "#define AO"));
    if (!shader->valid)
        return;
    depthTextureLocation = shader->GetUniformLocation("u_depthTexture");
    randomRotationTextureLocation = shader->GetUniformLocation("u_randomRotationTexture");
    kernelScaleLocation = shader->GetUniformLocation("u_kernelScale");
}

void LightOverlayEffectAO::Apply()
{
    if (!HasValidProgram())
        return;
    // Also makes the program current, which the sampler and kernel uniforms below depend on.
    ApplyLightOverlay();
    BindOnUnit(kDepthUnit, depthTexture);
    BindOnUnit(kRandomRotationUnit, randomRotationTexture);
    glActiveTexture(GL_TEXTURE0);
    SetSampler(depthTextureLocation, kDepthUnit);
    SetSampler(randomRotationTextureLocation, kRandomRotationUnit);
    if (kernelScaleLocation >= 0)
        glUniform2f(kernelScaleLocation, kernelScale[0], kernelScale[1]);
}

} // namespace qrn
