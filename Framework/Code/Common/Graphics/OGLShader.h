#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace qrn {

// The program cache's key: the two stage files and the defines text, with its hash.
struct ShaderKey
{
    ShaderKey(std::string vertex, std::string fragment, std::string definesText);

    std::string vertexFile;
    std::string fragmentFile;
    std::string defines;
    uint32_t hash = 0;

    bool operator==(const ShaderKey& other) const;
};

struct ShaderKeyHash
{
    size_t operator()(const ShaderKey& key) const { return key.hash; }
};

// Every stage source starts with this, then the defines text, then the stage file.
inline constexpr const char* kShaderHeader =
    "#version 120 \n#define lowp \n#define mediump \n#define highp \n#define QRN_USE_OPENGL \n";

// One linked GL program made from two stage files of the folder "Shaders" and a defines
// text, with the locations of its active attributes and uniforms. Shared through a
// process-wide cache, one program per key; a failed program stays invalid and cached.
class OGLShader
{
public:
    // The program of the three strings, built on the first request. Never empty; the
    // program may be invalid. Main thread only.
    static std::shared_ptr<OGLShader> GetShared(const std::string& vertexFile, const std::string& fragmentFile,
                                                const std::string& defines);
    // Drops the cached programs nobody else holds; called at shutdown after the batches.
    static void ReleaseUnused();
    // Cached keys, programs held or not.
    static size_t GetCachedCount();
    // The source a stage file's text becomes.
    static std::string BuildSource(const std::string& defines, const std::string& fileText);

    OGLShader(const std::string& vertexFile, const std::string& fragmentFile, const std::string& defines);
    virtual ~OGLShader();
    OGLShader(const OGLShader&) = delete;
    OGLShader& operator=(const OGLShader&) = delete;

    int32_t GetAttributeLocation(const std::string& name) const;
    int32_t GetUniformLocation(const std::string& name) const;

    std::map<std::string, int32_t> attributes;
    std::map<std::string, int32_t> uniforms;
    uint32_t program = 0;
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    bool valid = false;

private:
    bool CompileStage(uint32_t& stage, uint32_t type, const std::string& path);
    bool Link();
    void ReadLocations();

    std::string defines_;
};

} // namespace qrn
