#pragma once
// One banner on screen: a menu of the "UI/ui" layout built from its definition's sprite that plays
// "intro", stays in "idle" for the definition's Life and leaves through "outro".
#include <string>

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class BannerDefinition;

class BannerUI : public Menu
{
public:
    static constexpr const char* kLayout = "UI/ui";

    // The header and text are shown as given (the callers localize them); a layout without
    // "label_header" or "label_text" shows no such text.
    BannerUI(MenuComponents* components, const BannerDefinition& definition, const std::string& header,
             const std::string& text);
    ~BannerUI() override;

    // The idle time runs only while "idle" plays; once it is out the banner asks to close.
    void Update(const FrameParams& params) override;

    // The BannerDefinition name.
    std::string name;
    // Seconds left in "idle"; below 0 once the banner is leaving.
    float time = 0.0f;
};

} // namespace qrn
