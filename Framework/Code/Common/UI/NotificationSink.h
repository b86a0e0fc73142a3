#pragma once
// The corner notifications as game code raises them; the UI root that shows them implements it.
#include <string>

namespace qrn {

class NotificationSink
{
public:
    virtual ~NotificationSink();

    virtual void ShowText(const std::string& text) = 0;
    // An icon that turns at spinSpeed radians per second, drawn at the scale.
    virtual void ShowTexture(const std::string& texture, float spinSpeed, float scale) = 0;
};

} // namespace qrn
