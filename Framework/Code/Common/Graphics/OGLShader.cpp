/*
 * Compiles, links and caches shader programs, and looks up their attribute and uniform locations
 * by name. GetShared finds or builds a program by its two file names and its defines; the
 * constructor then compiles both stages, links them and reads the locations, each step only if the
 * one before succeeded. A program that fails stays in the cache with valid false, so it is not
 * built again on each request. The cache shares ownership with the callers until ReleaseUnused
 * drops what only it still holds.
 */
#include "Framework/Code/Common/Graphics/OGLShader.h"

#include <GL/glew.h>

#include <string_view>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/Hash.h"
#include "Framework/Code/Common/Core/Path.h"
#include "Framework/Code/Common/Graphics/GLEntryPoints.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

namespace qrn {

namespace {

constexpr const char* kShaderFolder = "Shaders";

using ProgramCache = std::unordered_map<ShaderKey, std::shared_ptr<OGLShader>, ShaderKeyHash>;

ProgramCache& Cache()
{
    static ProgramCache cache;
    return cache;
}

} // namespace

ShaderKey::ShaderKey(std::string vertex, std::string fragment, std::string definesText)
    : vertexFile(std::move(vertex)), fragmentFile(std::move(fragment)), defines(std::move(definesText))
{
    // The hash only picks the bucket; equality compares the three texts, so keys with colliding
    // hashes stay apart.
    for (const std::string* part : {&vertexFile, &fragmentFile, &defines})
        HashCombine(hash, HashCString(part->c_str()));
}

bool ShaderKey::operator==(const ShaderKey& o) const
{
    return vertexFile == o.vertexFile && fragmentFile == o.fragmentFile && defines == o.defines;
}

std::shared_ptr<OGLShader> OGLShader::GetShared(const std::string& vertexFile, const std::string& fragmentFile,
                                                const std::string& defines)
{
    // The lookup inserts an empty entry for a new key, which is then filled in place through the
    // reference.
    std::shared_ptr<OGLShader>& entry = Cache()[ShaderKey(vertexFile, fragmentFile, defines)];
    if (!entry)
        entry = std::make_shared<OGLShader>(vertexFile, fragmentFile, defines);
    return entry;
}

void OGLShader::ReleaseUnused()
{
    std::vector<ShaderKey> unused;
    // A use count of 1 means the cache is the only owner. Keys are gathered first because erasing
    // inside this loop would invalidate its iterator.
    for (const auto& [key, program] : Cache())
        if (program && program.use_count() == 1)
            unused.push_back(key);
    // Erasing destroys the program, which makes GL calls, so the context has to be current on this
    // thread.
    for (const ShaderKey& key : unused)
        Cache().erase(key);
}

size_t OGLShader::GetCachedCount()
{
    return Cache().size();
}

std::string OGLShader::BuildSource(const std::string& defines, const std::string& fileText)
{
    // The defines stand before the file's text so that its preprocessor conditions can see them.
    return kShaderHeader + defines + fileText;
}

OGLShader::OGLShader(const std::string& vertexFile, const std::string& fragmentFile, const std::string& defines)
    : defines_(defines)
{
    // Without GL entry points (no window) every program is invalid and costs nothing.
    if (!GLEntryPointsLoaded())
        return;
    program = glCreateProgram();
    bool success = CompileStage(vertexShader, GL_VERTEX_SHADER, JoinPath(kShaderFolder, vertexFile.c_str()));
    if (success)
        success = CompileStage(fragmentShader, GL_FRAGMENT_SHADER, JoinPath(kShaderFolder, fragmentFile.c_str()));
    // A stage is attached even when its compilation failed; its id is zero only if it was never
    // created, for example because its file could not be read.
    if (vertexShader != 0)
        glAttachShader(program, vertexShader);
    if (fragmentShader != 0)
        glAttachShader(program, fragmentShader);
    if (success)
        success = Link();
    if (success)
        ReadLocations();
    valid = success;
}

OGLShader::~OGLShader()
{
    // Nothing was created without the entry points, and the delete functions would be null
    // pointers.
    if (!GLEntryPointsLoaded())
        return;
    if (vertexShader != 0)
        glDeleteShader(vertexShader);
    if (fragmentShader != 0)
        glDeleteShader(fragmentShader);
    if (program != 0)
        glDeleteProgram(program);
}

// Leaves stage at its old value when the file is missing or empty. After a compile error the
// shader object stays in stage, for the destructor to delete.
bool OGLShader::CompileStage(uint32_t& stage, uint32_t type, const std::string& path)
{
    std::string text;
    if (FileHandler::ReadText(path, text) == 0)
        return false;
    const std::string source = BuildSource(defines_, text);
    const char* sources[] = {source.c_str()};
    stage = glCreateShader(type);
    glShaderSource(stage, 1, sources, nullptr);
    glCompileShader(stage);
    GLint status = 0;
    glGetShaderiv(stage, GL_COMPILE_STATUS, &status);
    return status == 1;
}

// On failure the stages are left for the destructor.
bool OGLShader::Link()
{
    glLinkProgram(program);
    glValidateProgram(program);
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 0)
        return false;
    // Still attached: the driver frees them with the program.
    if (vertexShader != 0)
        glDeleteShader(vertexShader);
    if (fragmentShader != 0)
        glDeleteShader(fragmentShader);
    return true;
}

namespace {

using ActiveQuery = void (*)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*);
using LocationQuery = GLint (*)(GLuint, const GLchar*);

// Every active name of one kind under the name the driver reports, with its location. An array
// is reported as "name[0]"; it is also stored under its bare name, which is how the effects ask
// for it and how GL itself finds it, or its values would never be sent.
void ReadActive(GLuint program, GLenum countName, GLenum lengthName, ActiveQuery active, LocationQuery location,
                std::map<std::string, int32_t>& table)
{
    GLint count = 0;
    GLint length = 0;
    glGetProgramiv(program, countName, &count);
    glGetProgramiv(program, lengthName, &length);
    // The reported length is zero when the program has no active name of this kind. Otherwise it
    // includes the terminating null, so a buffer of that size holds the longest name.
    if (length <= 0)
        return;
    std::vector<char> name(static_cast<size_t>(length));
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        active(program, static_cast<GLuint>(i), length, nullptr, &size, &type, name.data());
        const std::string reported = name.data();
        const int32_t at = location(program, reported.c_str());
        table[reported] = at;
        constexpr std::string_view kFirstElement = "[0]";
        // "lights[0]" is stored under that name and also as "lights" with the same location.
        // emplace leaves an entry already stored under the bare name untouched.
        if (reported.size() > kFirstElement.size() && reported.ends_with(kFirstElement))
            table.emplace(reported.substr(0, reported.size() - kFirstElement.size()), at);
    }
}

} // namespace

// Needs a linked program, because linking is what assigns the locations and decides which names
// are active.
void OGLShader::ReadLocations()
{
    ReadActive(program, GL_ACTIVE_ATTRIBUTES, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, glGetActiveAttrib, glGetAttribLocation,
               attributes);
    ReadActive(program, GL_ACTIVE_UNIFORMS, GL_ACTIVE_UNIFORM_MAX_LENGTH, glGetActiveUniform, glGetUniformLocation,
               uniforms);
}

// An unknown name gives -1, as in GL itself, and so does every name of a program that failed to
// build, since its tables stay empty.
int32_t OGLShader::GetAttributeLocation(const std::string& name) const
{
    const auto it = attributes.find(name);
    return it != attributes.end() ? it->second : -1;
}

int32_t OGLShader::GetUniformLocation(const std::string& name) const
{
    const auto it = uniforms.find(name);
    return it != uniforms.end() ? it->second : -1;
}

} // namespace qrn
