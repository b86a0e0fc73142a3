#include "Game/Battle/ModalSimulator.h"

#include <charconv>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Services/SafeFormat.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Definitions/Mission/ModalDefinition.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {
namespace {

constexpr const char* kQuestionType = "question";
constexpr const char* kMoneyRequirement = "Money";
constexpr const char* kValueProperty = "Value";
constexpr const char* kModalsFile = "Definitions/modals.xml";
// The popups' float parameter: no timed lock.
constexpr float kPopupParameter = -1.0f;

// The distinct numbered placeholders ("%1%", "%2%", ...) of a format text.
std::size_t CountPlaceholders(const std::string& text)
{
    std::vector<int> seen;
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
        std::size_t end = at + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        if (end == at + 1 || end >= text.size() || text[end] != '%')
            continue;
        const int number = std::stoi(text.substr(at + 1, end - at - 1));
        bool known = false;
        for (int n : seen)
            known = known || n == number;
        if (!known)
            seen.push_back(number);
        at = end;
    }
    return seen.size();
}

std::int32_t RequiredMoney(const ModalDefinition& modal, const std::string& value)
{
    std::int32_t money = 0;
    const char* first = value.data();
    const char* last = value.data() + value.size();
    const auto [end, error] = std::from_chars(first, last, money);
    if (value.empty() || error != std::errc() || end != last)
        ThrowAssertReleaseError("Modal '" + modal.Name.str() + "' (" + kModalsFile + "): the " + kMoneyRequirement +
                                " requirement's " + kValueProperty + " '" + value + "' is not an integer");
    return money;
}

} // namespace

void ModalSimulator::Show(const std::string& modal, std::function<void(std::int32_t)> answer)
{
    const ModalDefinition& definition = TableOf<ModalDefinition>().Get(modal);
    open_ = modal;
    std::string text = Localize(definition.Text);
    const std::size_t placeholders = CountPlaceholders(text);
    if (placeholders != 0 && placeholders == definition.Arguments.size()) {
        SafeFormat format(text);
        for (const std::string& argument : definition.Arguments)
            format % argument;
        text = format.str();
    }
    const std::string title = Localize(definition.Title);
    PopupQueue* popups = PopupsOf(*world_);
    answer_ = std::move(answer);
    if (popups == nullptr)
        return;
    std::shared_ptr<BasicPopup> popup;
    if (definition.Type == kQuestionType) {
        // A question always has its two buttons, even when the data names fewer.
        const std::vector<std::string>& replies = definition.Replies;
        popup = popups->CreateTimed(title, text, replies.size() > 0 ? replies[0] : kDefaultYes,
                                    replies.size() > 1 ? replies[1] : kDefaultNo, kPopupParameter);
    } else {
        popup = popups->CreateWithButtons(title, text, definition.Replies, kPopupParameter);
    }
    connection_ = popup->answer.Connect([this](int index) { OnAnswer(index); });
}

void ModalSimulator::OnAnswer(std::int32_t answer)
{
    const ModalDefinition& definition = TableOf<ModalDefinition>().Get(open_);
    open_.clear();
    const auto requirements = definition.ResponseRequirements.find(answer);
    if (requirements != definition.ResponseRequirements.end()) {
        const Persistent* campaign = CampaignOf(*world_);
        const std::int32_t money = campaign != nullptr ? campaign->Stash.Money : 0;
        for (const ModalResponseEntry& requirement : requirements->second) {
            if (requirement.Name != kMoneyRequirement)
                continue;
            const auto value = requirement.Properties.find(kValueProperty);
            if (money < RequiredMoney(definition, value != requirement.Properties.end() ? value->second : ""))
                answer = -1;
        }
    }
    if (answer_)
        answer_(answer);
}

} // namespace qrn
