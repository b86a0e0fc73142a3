#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Framework/Code/Common/Core/Event.h"

namespace qrn {

class AssetHandler;

// A loaded font as the text layout uses it. Until the font renderer exists a font is
// only a name and a line height.
class Font
{
public:
    Font(std::string name, int32_t lineHeight) : name_(std::move(name)), lineHeight_(lineHeight) {}
    const std::string& GetName() const { return name_; }
    int32_t GetLineHeight() const { return lineHeight_; }

private:
    std::string name_;
    int32_t lineHeight_;
};

// Holder of the loaded fonts. This placeholder has the fonts the engine asks for by name
// and loads no file. It answers the localization's font change requests for its whole life.
class FontSet
{
public:
    explicit FontSet(AssetHandler* assets);

    // Runs the continuation (when set) once the fonts are in place, then reports the change.
    void Load(const std::function<void()>& continuation);
    // The font of that name, or null.
    Font* FindFont(const std::string& name) const;

private:
    AssetHandler* assets_;
    std::map<std::string, std::unique_ptr<Font>> fonts_;
    EventConnection fontChangeRequested_;
};

} // namespace qrn
