#pragma once
// The sprite sets holding the pictures of a device family's buttons, and the one place that
// remembers which of them the content ships.

#include <string>
#include <unordered_map>

#include "Framework/Code/Common/Input/UserInput.h"

namespace qrn {

// "UI/Buttons/buttons_xbox" for every kind without a set of its own.
const char* GetGlyphSetName(DeviceKind kind);

// Whether a glyph set folder holds a "spriteset.dat", asked once per name for the run.
class GlyphSetCache
{
public:
    bool Exists(const std::string& setName);
    void Clear() { known_.clear(); }

private:
    std::unordered_map<std::string, bool> known_;
};

// The services owner installs its cache for its lifetime and withdraws it with null.
void SetGlyphSetCache(GlyphSetCache* cache);
GlyphSetCache* GetGlyphSetCache();

// Through the installed cache; without one the folder is looked at every time.
bool glyphSetExists(const std::string& setName);

} // namespace qrn
