#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"

#include <algorithm>
#include <cstring>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Parse.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Core/Xml.h"

namespace qrn {

namespace {

// The number of parameter names the reader knows; the index is sized for them once.
constexpr std::uint32_t kKnownParameterCount = 39;
constexpr float kParameterIndexLoadFactor = 0.9f;
// Longest number or colour text read; longer tokens are cut.
constexpr std::size_t kMaxTokenLength = 63;
constexpr int kFullByte = 255;

// Particle file BlendMode numbers.
constexpr std::int32_t kFileBlendOpaque = 0;
constexpr std::int32_t kFileBlendAlpha = 1;
constexpr std::int32_t kFileBlendAdditive = 3;

std::string_view TextOf(pugi::xml_node node)
{
    return node.text().get();
}

// A token copied and terminated, for the parsers that read up to a zero.
struct TokenBuffer
{
    explicit TokenBuffer(std::string_view text)
    {
        const std::size_t n = std::min(text.size(), kMaxTokenLength);
        std::memcpy(chars, text.data(), n);
        chars[n] = '\0';
    }
    char chars[kMaxTokenLength + 1];
};

float ReadDecimal(std::string_view text)
{
    return ParseFloat(TokenBuffer(text).chars);
}

// The first sub-parameter of the name, or null.
pugi::xml_node FindSubParameter(pugi::xml_node parameter, const char* name)
{
    for (pugi::xml_node sub : parameter.child("Parameters").children("Parameter")) {
        pugi::xml_node nameNode = sub.child("Name");
        if (nameNode && std::strcmp(nameNode.text().get(), name) == 0)
            return sub;
    }
    return {};
}

class ParameterReader
{
public:
    explicit ParameterReader(ParticleReadContext& context) : context_(context) {}

    pugi::xml_node Find(const char* name) const
    {
        const pugi::xml_node* node = context_.parameters.find_value(std::string_view(name));
        return node != nullptr ? *node : pugi::xml_node();
    }

    void Text(const char* name, std::string& out) const
    {
        const std::string_view text = TextOf(Find(name).child("Value"));
        const std::size_t cut = text.find_last_of("./\\");
        out.assign(cut != std::string_view::npos && text[cut] == '.' ? text.substr(0, cut) : text);
    }

    void Int(const char* name, std::int32_t& out) const
    {
        if (pugi::xml_node value = Find(name).child("Value"))
            out = ParseInt(value.text().get());
    }

    void Float(const char* name, float& out) const
    {
        if (pugi::xml_node value = Find(name).child("Value"))
            out = ParseFloat(value.text().get());
    }

    void Flag(const char* name, bool& out) const
    {
        if (pugi::xml_node value = Find(name).child("Value"))
            out = ParseBool(value.text().get());
    }

    void Count(const char* name, std::int32_t& count, std::int32_t& spread) const
    {
        pugi::xml_node parameter = Find(name);
        if (!parameter)
            return;
        count = ParseInt(XmlGetChildRequired(parameter, "Value").text().get());
        for (pugi::xml_node sub : parameter.child("Parameters").children("Parameter")) {
            pugi::xml_node value = sub.child("Value");
            if (value && std::strcmp(sub.child("Name").text().get(), "Random") == 0) {
                spread = ParseInt(value.text().get());
                break;
            }
        }
    }

    void Curve(const char* name, ParticleParameter& out) const
    {
        pugi::xml_node parameter = Find(name);
        if (!parameter)
            return;
        out.value = ParseFloat(XmlGetChildRequired(parameter, "Value").text().get());
        if (pugi::xml_node random = FindSubParameter(parameter, "Random"))
            out.random = ParseFloat(random.child("Value").text().get());
        if (pugi::xml_node graph = FindSubParameter(parameter, "GraphEmitter"))
            out.graphEmitter = ParseParticleCurve(TextOf(XmlGetChildRequired(graph, "Value")), context_);
        if (pugi::xml_node graph = FindSubParameter(parameter, "GraphParticle"))
            out.graphParticle = ParseParticleCurve(TextOf(XmlGetChildRequired(graph, "Value")), context_);
    }

private:
    ParticleReadContext& context_;
};

void Premultiply(std::vector<ParticleColorKey>& keys, bool clearAlpha)
{
    for (ParticleColorKey& key : keys) {
        const int a = key.color.a();
        const auto scale = [a](std::uint8_t c) { return static_cast<std::uint8_t>(c * a / kFullByte); };
        key.color = PackedColor(scale(key.color.r()), scale(key.color.g()), scale(key.color.b()),
                                clearAlpha ? std::uint8_t(0) : key.color.a());
    }
}

// Keeps the nesting level for the length of one Read.
class NestingGuard
{
public:
    explicit NestingGuard(ParticleReadContext& context) : context_(context)
    {
        if (++context_.depth > kMaxParticleNesting)
            ThrowAssertReleaseError("Particle effect nesting too deep in " + context_.fileName);
    }
    ~NestingGuard() { --context_.depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    ParticleReadContext& context_;
};

} // namespace

float ParticleParameter::SampleVarying(const ParticleParameter& parameter, float e, float a, Random& random)
{
    float v = parameter.value;
    if (parameter.random != 0.0f) {
        const float u = random.NextFloat();
        v = v + (-parameter.random + (parameter.random - (-parameter.random)) * u);
    }
    if (parameter.graphEmitter)
        v *= parameter.graphEmitter->Evaluate(e);
    if (parameter.graphParticle)
        v *= parameter.graphParticle->Evaluate(a);
    return v;
}

const std::vector<ParticleColorKey>& DefaultParticleGradient()
{
    static const std::vector<ParticleColorKey> gradient = {{0.0f, PackedColor(255, 255, 255, 255)},
                                                           {1.0f, PackedColor(255, 255, 255, 0)}};
    return gradient;
}

PackedColor SampleColorKeys(const std::vector<ParticleColorKey>& keys, float t)
{
    if (keys.empty())
        return PackedColor::White();
    // Written so that NaN takes the first key instead of reaching the search.
    if (keys.size() == 1 || !(t > keys.front().time))
        return keys.front().color;
    if (t > keys.back().time)
        return keys.back().color;
    const std::size_t i = FindKeySegment(keys, t, [](const ParticleColorKey& k) { return k.time; });
    const ParticleColorKey& p = keys[i - 1];
    const ParticleColorKey& q = keys[i];
    const float span = q.time - p.time;
    const float f = span > 0.0f ? (t - p.time) / span : 0.0f;
    return PackedColor::Lerp(p.color, q.color, f);
}

ParticleReadContext::ParticleReadContext() : parameters(0, kParameterIndexLoadFactor) {}

std::shared_ptr<const Curve> ParseParticleCurve(std::string_view text, ParticleReadContext& context)
{
    context.points.clear();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view key = text.substr(start, end - start);
        context.tokens.clear();
        std::size_t from = 0;
        while (true) {
            const std::size_t colon = key.find(':', from);
            context.tokens.push_back(key.substr(from, colon == std::string_view::npos ? key.npos : colon - from));
            if (colon == std::string_view::npos)
                break;
            from = colon + 1;
        }
        if (!key.empty() && (context.tokens.size() == 2 || context.tokens.size() == 6)) {
            CurvePoint point;
            point.x = ReadDecimal(context.tokens[0]);
            point.y = ReadDecimal(context.tokens[1]);
            if (context.tokens.size() == 6) {
                point.kind = CurvePointKind::Handles;
                point.inX = ReadDecimal(context.tokens[2]);
                point.inY = ReadDecimal(context.tokens[3]);
                point.outX = ReadDecimal(context.tokens[4]);
                point.outY = ReadDecimal(context.tokens[5]);
            }
            context.points.push_back(point);
        }
        start = end + 1;
    }
    if (context.points.empty())
        return nullptr;
    return std::make_shared<const Curve>(context.points);
}

std::vector<ParticleColorKey> ParseParticleColors(ParticleReadContext& context, std::string_view name)
{
    const pugi::xml_node* parameter = context.parameters.find_value(name);
    if (parameter == nullptr)
        return DefaultParticleGradient();
    const std::string_view text = TextOf(XmlGetChildRequired(*parameter, "Value"));
    context.colors.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view key = text.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = key.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view time = key.substr(0, colon);
        while (!time.empty() && (time.back() == ' ' || time.back() == '\t'))
            time.remove_suffix(1);
        ParticleColorKey entry;
        entry.time = ReadDecimal(time);
        entry.color = ParseColorBytes(TokenBuffer(key.substr(colon + 1)).chars);
        context.colors.push_back(entry);
    }
    if (context.colors.empty())
        return DefaultParticleGradient();
    return context.colors;
}

void ParticleEffectDefinition::Read(pugi::xml_node element, ParticleReadContext& context)
{
    const NestingGuard nesting(context);
    if (pugi::xml_node nameNode = element.child("Name"))
        name = mapped_const_string_ref::Intern(nameNode.text().get());
    if (std::strcmp(XmlGetChildRequired(element, "Declaration").text().get(), "Group") == 0)
        isGroup = true;

    context.parameters.clear();
    context.parameters.reserve(kKnownParameterCount);
    for (pugi::xml_node parameter : element.child("Parameters").children("Parameter"))
        context.parameters[TextOf(parameter.child("Name"))] = parameter;

    const ParameterReader p(context);
    std::int32_t fileBlendMode = kFileBlendAlpha;
    p.Text("Texture", texture);
    p.Int("QualityLevel", qualityLevel);
    p.Float("TextureAnchorY", textureAnchorY);
    p.Float("TextureAnchorX", textureAnchorX);
    p.Int("TextureCellsY", textureCellsY);
    p.Int("TextureCellsX", textureCellsX);
    p.Float("TextureFrameTime", textureFrameTime);
    p.Int("SortMode", sortMode);
    p.Float("EmitterLife", emitterLife);
    p.Int("EmitterLoop", emitterLoop);
    p.Count("EmitterCount", emitterCount, emitterCountRandom);
    p.Curve("EmitterDirection", emitterDirection);
    p.Curve("EmitterRange", emitterRange);
    p.Curve("EmitterInitialSpeed", emitterInitialSpeed);
    p.Curve("EmitterSpawnDelay", emitterSpawnDelay);
    p.Curve("EmitterSpawnRate", emitterSpawnRate);
    p.Curve("EmitterOffsetX", emitterOffsetX);
    p.Curve("EmitterOffsetY", emitterOffsetY);
    p.Curve("EmitterInitialRotation", emitterInitialRotation);
    p.Curve("EmitterInitialRotationSpeed", emitterInitialRotationSpeed);
    p.Curve("EmitterInitialScale", emitterInitialScale);
    p.Flag("ParticleInfinite", particleInfinite);
    p.Flag("ParticleOrientToVelocity", particleOrientToVelocity);
    p.Flag("ParticleRelativeToParent", particleRelativeToParent);
    particleColor = ParseParticleColors(context, "ParticleColor");
    p.Curve("ParticleGravityScale", particleGravityScale);
    p.Curve("ParticleAccelerationX", particleAccelerationX);
    p.Curve("ParticleAccelerationY", particleAccelerationY);
    p.Curve("ParticleAccelerationAngular", particleAccelerationAngular);
    p.Curve("ParticleAirResistance", particleAirResistance);
    p.Curve("ParticleTurn", particleTurn);
    p.Curve("ParticleScale", particleScale);
    p.Curve("ParticleScaleX", particleScaleX);
    p.Curve("ParticleScaleY", particleScaleY);
    p.Curve("ParticleTurbulenceStrength", particleTurbulenceStrength);
    p.Curve("ParticleTurbulenceScale", particleTurbulenceScale);
    p.Curve("ParticleTurbulenceSpeed", particleTurbulenceSpeed);
    p.Curve("ParticleLife", particleLife);
    p.Int("BlendMode", fileBlendMode);

    switch (fileBlendMode) {
    case kFileBlendAlpha:
        blendMode = ParticleBlendMode::Alpha;
        Premultiply(particleColor, false);
        break;
    case kFileBlendAdditive:
        blendMode = ParticleBlendMode::Additive;
        Premultiply(particleColor, true);
        break;
    case kFileBlendOpaque:
    default:
        blendMode = ParticleBlendMode::Opaque;
        break;
    }

    pugi::xml_node list = element.child("Children");
    if (!list)
        return;
    children.reserve(static_cast<std::size_t>(std::distance(list.begin(), list.end())));
    for (pugi::xml_node child : list.children("ParticleEffect")) {
        children.emplace_back();
        children.back().Read(child, context);
    }
}

} // namespace qrn
