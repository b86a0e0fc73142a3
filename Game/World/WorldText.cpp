/*
 * Builds a floating text from its definition: the constructor copies the starting look and motion
 * into members that can then change, while the shared definition itself stays const.
 */
#include "Game/World/WorldText.h"

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"

namespace qrn {

WorldText::WorldText(std::shared_ptr<const WorldTextDefinition> definition)
    : Entity(EntityType::WorldText), m_definition(std::move(definition))
{
    const WorldTextDefinition& d = GetDefinition();
    // Without a string id or a localization handler, text stays empty.
    if (d.TextStringId != "") {
        if (const LocalizationHandler* localization = LocalizationHandler::GetInstance())
            text = localization->GetString(d.TextStringId.c_str());
    }
    velocity = d.Velocity;
    color = d.Color;
    icon = d.Icon.c_str();
    // With a ScaleTime of 0.5 the text starts at ScaleStart; with 0 it takes Scale at once.
    scale = d.ScaleTime > 0.0f ? d.ScaleStart : d.Scale;
    fade.Start(d.Fade, d.FadeDelay);
}

WorldText::~WorldText() = default;

const WorldTextDefinition& WorldText::GetDefinition() const
{
    QRN_ASSERT(m_definition != nullptr, "world text without definition");
    return *m_definition;
}

} // namespace qrn
