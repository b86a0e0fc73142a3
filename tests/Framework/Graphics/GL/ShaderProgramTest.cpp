/*
 * Builds shader programs from small sources and from the content's effects in a real GL context,
 * and checks the cache, the uniform lookup and the state that applying an effect leaves behind.
 * SetUp writes the sources, then GetShared turns two stage names and a defines text into a program
 * that later calls with the same three strings share. Effects hold their program through a shared
 * pointer, and ReleaseUnused drops the programs that nobody but the cache holds. Because the cache
 * outlives a single GetShared call, tests that count entries or free programs use defines or stage
 * names of their own.
 */
#include <GL/glew.h>

#include "Framework/Code/Common/Graphics/OGLShader.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"

namespace qrn::gltest {
namespace {

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

const char* kPlainVertex = "attribute vec4 a_position;\nuniform mat4 u_PMatrix;\n"
                           "void main() { gl_Position = u_PMatrix * a_position; }\n";
const char* kPlainFragment = "void main() { gl_FragColor = vec4(1.0); }\n";

class ShaderProgramTest : public GLTest
{
protected:
    // The base SetUp may skip the test, but a skip returns only from that function, so it has to
    // be asked for here before any content is written.
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        WriteContent("Shaders/Test_plain.vert", Bytes(kPlainVertex));
        WriteContent("Shaders/Test_plain.frag", Bytes(kPlainFragment));
        // Loads like any other file but fails to compile, since the name it assigns is not
        // declared. This separates a compile failure from a missing file.
        WriteContent("Shaders/Test_broken.frag", Bytes("void main() { gl_FragColor = nothing; }\n"));
        // Starts at once with code: a defines text without a line break runs into it.
        WriteContent("Shaders/Test_nobreak.frag", Bytes(kPlainFragment));
        WriteContent("Shaders/Test_break.frag", Bytes(std::string("\n") + kPlainFragment));
        WriteContent("Shaders/Test_break.vert", Bytes(std::string("\n") + kPlainVertex));
    }
};

TEST_F(ShaderProgramTest, OneProgramPerKey)
{
    const auto a = OGLShader::GetShared("Test_plain.vert", "Test_plain.frag", "");
    const auto b = OGLShader::GetShared("Test_plain.vert", "Test_plain.frag", "");
    // The defines text is part of the key: neither source uses X, yet this has to be a second
    // program.
    const auto c = OGLShader::GetShared("Test_plain.vert", "Test_plain.frag", "#define X\n");
    EXPECT_TRUE(a->valid);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_TRUE(c->valid);
    // 0 is a valid location, and only -1 means that the program has no such name.
    EXPECT_GE(a->GetUniformLocation("u_PMatrix"), 0);
    EXPECT_GE(a->GetAttributeLocation("a_position"), 0);
    EXPECT_EQ(a->GetUniformLocation("u_missing"), -1);
}

TEST_F(ShaderProgramTest, FailuresGiveInvalidProgramsBuiltOnce)
{
    const auto missing = OGLShader::GetShared("Test_none.vert", "Test_plain.frag", "");
    EXPECT_FALSE(missing->valid);
    EXPECT_EQ(missing->vertexShader, 0u);
    // The fragment file exists, but with the vertex file missing neither stage is created.
    EXPECT_EQ(missing->fragmentShader, 0u);
    EXPECT_TRUE(missing->attributes.empty());
    EXPECT_TRUE(missing->uniforms.empty());
    // Counted after the first request: the failed program is already in the cache, so asking again
    // returns the same object and adds no entry.
    const size_t cached = OGLShader::GetCachedCount();
    EXPECT_EQ(OGLShader::GetShared("Test_none.vert", "Test_plain.frag", ""), missing);
    EXPECT_EQ(OGLShader::GetCachedCount(), cached);

    const auto broken = OGLShader::GetShared("Test_plain.vert", "Test_broken.frag", "");
    EXPECT_FALSE(broken->valid);
    // With both files present the two shader objects are created and attached even though one did
    // not compile, and the failure shows in the link status.
    EXPECT_NE(broken->vertexShader, 0u);
    EXPECT_NE(broken->fragmentShader, 0u);
    GLint attached = 0;
    glGetProgramiv(broken->program, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 2);
    // Starts at 1 so that a query which writes nothing fails the check.
    GLint linked = 1;
    glGetProgramiv(broken->program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, 0);
}

TEST_F(ShaderProgramTest, DefinesWithoutALineBreakNeedAStageThatStartsWithOne)
{
    // The text goes straight in front of the source, giving "#define AOvoid main() { ... }". The
    // directive swallows the whole line and the stage is left without a main.
    EXPECT_FALSE(OGLShader::GetShared("Test_break.vert", "Test_nobreak.frag", "#define AO")->valid);
    EXPECT_TRUE(OGLShader::GetShared("Test_break.vert", "Test_break.frag", "#define AO")->valid);
    // The content's light-overlay stages start with one, for all three variants.
    LightOverlayEffect plain;
    LightOverlayEffectWriteDepth writeDepth;
    LightOverlayEffectAO ao;
    ColorTextureBlurEffect blur;
    EXPECT_TRUE(plain.HasValidProgram());
    EXPECT_TRUE(writeDepth.HasValidProgram());
    EXPECT_TRUE(ao.HasValidProgram());
    EXPECT_TRUE(blur.HasValidProgram());
    EXPECT_NE(plain.shader, ao.shader);
}

// The driver reports the array as "u_offsets[0]"; the effect asks for "u_offsets" and must get it.
TEST_F(ShaderProgramTest, ArrayUniformsAreFoundUnderTheDecoratedAndTheBareName)
{
    LightOverlayEffect effect;
    ASSERT_TRUE(effect.HasValidProgram());
    ASSERT_EQ(effect.shader->uniforms.count("u_offsets[0]"), 1u);
    const int32_t decorated = effect.shader->GetUniformLocation("u_offsets[0]");
    EXPECT_GE(decorated, 0);
    // The bare name is not the one stored in the map, so the lookup has to find the decorated
    // entry for it. The effect's own location depends on this.
    EXPECT_EQ(effect.shader->GetUniformLocation("u_offsets"), decorated);
    EXPECT_EQ(effect.offsetsLocation, decorated);
    EXPECT_EQ(glGetUniformLocation(effect.shader->program, "u_offsets"), decorated);

    // Applying the effect sends the offsets (the plain stage reads only the first of the four).
    for (int i = 0; i < 16; ++i)
        effect.offsets[i] = 0.25f * static_cast<float>(i + 1);
    effect.Apply();
    float sent[4] = {};
    // A location names one array element, so this returns four floats, the first offset only.
    glGetUniformfv(effect.shader->program, decorated, sent);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(sent[i], effect.offsets[i]) << i;
}

TEST_F(ShaderProgramTest, ReleaseUnusedKeepsProgramsThatEffectsHold)
{
    quads.reset(); // the fixture's batches hold the default programs too
    primitives.reset();
    GLuint held = 0;
    {
        ColorEffect effect;
        // The GL name is kept outside the block because the effect, and its hold on the program,
        // ends with it.
        held = effect.shader->program;
        const auto unused = OGLShader::GetShared("Test_plain.vert", "Test_break.frag", "#define Y\n");
        const GLuint unusedProgram = unused->program;
        ASSERT_TRUE(glIsProgram(unusedProgram));
        // Still held here: ReleaseUnused keeps it too.
        OGLShader::ReleaseUnused();
        EXPECT_TRUE(glIsProgram(unusedProgram));
    }
    // GL puts off deleting a program that is in use, and glIsProgram would go on reporting it, so
    // nothing may be current before the release below.
    glUseProgram(0);
    EXPECT_TRUE(glIsProgram(held)); // the cache holds it alone now
    OGLShader::ReleaseUnused();
    EXPECT_FALSE(glIsProgram(held));
    ColorEffect again; // a fresh program
    EXPECT_TRUE(again.HasValidProgram());
}

// Leaves the given unit active. A check of the active unit therefore has to read it before calling
// this.
GLint BoundOnUnit(GLenum unit)
{
    glActiveTexture(unit);
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

TEST_F(ShaderProgramTest, ApplyUploadsItsValuesAndEndsOnTextureUnitZero)
{
    GLuint textures[3];
    glGenTextures(3, textures);
    // Puts textures[0] on unit 1, textures[1] on unit 2 and textures[2] on unit 3, so that a unit
    // changed by Apply can be told from one left alone.
    for (int unit = 0; unit < 3; ++unit) {
        glActiveTexture(GL_TEXTURE1 + unit);
        glBindTexture(GL_TEXTURE_2D, textures[unit]);
    }
    LightOverlayEffectWriteDepth writeDepth;
    writeDepth.Apply();
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_EQ(BoundOnUnit(GL_TEXTURE1), static_cast<GLint>(textures[0])); // untouched
    EXPECT_EQ(BoundOnUnit(GL_TEXTURE2), static_cast<GLint>(textures[1]));

    ColorTextureOverlay overlay;
    ColorTextureOverlay second;
    // The two effects share one program but keep their own overlay texture, so Apply has to bind
    // the texture again each time, even when it is 0.
    EXPECT_EQ(overlay.shader, second.shader);
    second.overlayTexture = textures[2];
    overlay.Apply(); // overlay texture 0
    EXPECT_EQ(BoundOnUnit(GL_TEXTURE1), 0);
    second.Apply();
    EXPECT_EQ(BoundOnUnit(GL_TEXTURE1), static_cast<GLint>(textures[2]));

    ColorTextureEffect textured;
    const Matrix4 modelView = Matrix4::Translation(3, 4, 5) * Matrix4::RotationZ(0.3f);
    // Projection first, then model view. The two differ, so an exchange of the uploads would show.
    const Matrix4 matrices[2] = {Matrix4::Scaling(2, 2, 2), modelView};
    textured.SetMatrices(matrices);
    // The call to BoundOnUnit above left unit 1 active, so finding unit 0 afterwards is the work
    // of this Apply.
    textured.Apply();
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    Matrix4 uploaded;
    glGetUniformfv(textured.shader->program, textured.mvMatrixLocation, uploaded.m);
    // The rotation part is sent transposed, while the translation stays where it was: m[12] still
    // holds the 3 of Translation(3, 4, 5).
    EXPECT_EQ(uploaded, Matrix4::TransposeRotation(modelView));
    EXPECT_EQ(uploaded.m[12], 3.0f);
    glGetUniformfv(textured.shader->program, textured.pMatrixLocation, uploaded.m);
    EXPECT_EQ(uploaded, Matrix4::Scaling(2, 2, 2));

    ColorTextureBlurEffect blur;
    const int32_t clampLocation = blur.uvClampLocation;
    EXPECT_GE(clampLocation, 0);
    // Switching the clamp off must not lose the location, or it could not be switched on again.
    blur.clampUV = false;
    blur.Apply();
    EXPECT_EQ(blur.uvClampLocation, clampLocation);
    glUseProgram(0);
    glDeleteTextures(3, textures);
}

} // namespace
} // namespace qrn::gltest
