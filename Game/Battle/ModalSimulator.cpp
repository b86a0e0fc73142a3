/*
 * Turns a modal definition into a popup and turns the pressed button back into an answer for the
 * caller. Show formats the localized text, remembers the modal's name and the caller's callback,
 * and connects the popup to OnAnswer. OnAnswer finds the definition again through that remembered
 * name, so a Show must come first. It checks the reply's money requirement, applies the effects to
 * the campaign and the battle's loot, and calls the callback last. Unreadable money values and
 * unknown loot names are reported with the modal's name through ThrowAssertReleaseError.
 */
#include "Game/Battle/ModalSimulator.h"

#include <charconv>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Services/SafeFormat.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/SimulatorPorts.h"
#include "Game/Definitions/Items/ItemDefinition.h"
#include "Game/Definitions/Items/LootTables.h"
#include "Game/Definitions/Mission/ModalDefinition.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {
namespace {

constexpr const char* kQuestionType = "question";
constexpr const char* kMoneyRequirement = "Money";
constexpr const char* kLootEffect = "Loot";
constexpr const char* kNameProperty = "Name";
constexpr const char* kValueProperty = "Value";
constexpr const char* kModalsFile = "Definitions/modals.xml";
// The popups' float parameter: no timed lock.
constexpr float kPopupParameter = -1.0f;

// The distinct numbered placeholders ("%1%", "%2%", ...) of a format text.
std::size_t CountPlaceholders(const std::string& text)
{
    // Numbers already met, so a repeated placeholder counts once: "%1% of %2%, %1%" gives {1, 2}
    // and the result 2.
    std::vector<int> seen;
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
        std::size_t end = at + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        // A '%' without digits and a closing '%' is plain text. The search goes on at the next
        // '%', so "50% %1%" still counts its placeholder.
        if (end == at + 1 || end >= text.size() || text[end] != '%')
            continue;
        const int number = std::stoi(text.substr(at + 1, end - at - 1));
        bool known = false;
        for (int n : seen)
            known = known || n == number;
        if (!known)
            seen.push_back(number);
        // Continue behind the closing '%', or it would be read as the start of another
        // placeholder: "%1%2%" counts 1 but not 2.
        at = end;
    }
    return seen.size();
}

std::int32_t MoneyValue(const ModalDefinition& modal, const std::string& value)
{
    std::int32_t money = 0;
    const char* first = value.data();
    const char* last = value.data() + value.size();
    const auto [end, error] = std::from_chars(first, last, money);
    // The whole text has to be a number: "12" gives 12, while "12g" stops before the end and a
    // value beyond 32 bits reports an error. An entry without the property arrives here as an
    // empty string and fails too.
    if (value.empty() || error != std::errc() || end != last)
        ThrowAssertReleaseError("Modal '" + modal.Name.str() + "' (" + kModalsFile + "): the " + kMoneyRequirement +
                                " entry's " + kValueProperty + " '" + value + "' is not an integer");
    return money;
}

} // namespace

void ModalSimulator::Show(const std::string& modal, std::function<void(std::int32_t)> answer)
{
    const ModalDefinition& definition = TableOf<ModalDefinition>().Get(modal);
    open_ = modal;
    std::string text = Localize(definition.Text);
    const std::size_t placeholders = CountPlaceholders(text);
    // The text is formatted only when each distinct placeholder has an argument and none is left
    // over; otherwise it is shown as written, placeholders included.
    if (placeholders != 0 && placeholders == definition.Arguments.size()) {
        SafeFormat format(text);
        for (const std::string& argument : definition.Arguments)
            format % argument;
        text = format.str();
    }
    const std::string title = Localize(definition.Title);
    PopupQueue* popups = PopupsOf(*world_);
    // Stored before the queue is checked, so without a popup the modal still counts as open and a
    // direct call of OnAnswer can settle it.
    answer_ = std::move(answer);
    if (popups == nullptr)
        return;
    std::shared_ptr<BasicPopup> popup;
    if (definition.Type == kQuestionType) {
        // A question always has its two buttons, even when the data names fewer.
        const std::vector<std::string>& replies = definition.Replies;
        // With the single reply "Go" the buttons read "Go" and "no".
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
    // The definition is fetched first because its name is lost here. Clearing before the callback
    // lets GetOpenModal report no open modal by the time the caller hears the answer.
    open_.clear();
    const auto requirements = definition.ResponseRequirements.find(answer);
    if (requirements != definition.ResponseRequirements.end()) {
        const Persistent* campaign = CampaignOf(*world_);
        // Without a campaign the money counts as 0, so a positive requirement cannot be met.
        const std::int32_t money = campaign != nullptr ? campaign->Stash.Money : 0;
        for (const ModalResponseEntry& requirement : requirements->second) {
            if (requirement.Name != kMoneyRequirement)
                continue;
            const auto value = requirement.Properties.find(kValueProperty);
            // With 50 money a requirement of 60 turns the answer into -1. The loop still walks the
            // entries of the original reply, as they were looked up before the change.
            if (money < MoneyValue(definition, value != requirement.Properties.end() ? value->second : ""))
                answer = -1;
        }
    }
    ApplyEffects(definition, answer);
    if (answer_)
        answer_(answer);
}

// Runs the entries listed under the final answer in their order and skips names other than money
// and loot. Without a campaign nothing is applied, loot included.
void ModalSimulator::ApplyEffects(const ModalDefinition& definition, std::int32_t answer)
{
    const auto effects = definition.ResponseEffects.find(answer);
    Persistent* campaign = CampaignOf(*world_);
    if (effects == definition.ResponseEffects.end() || campaign == nullptr)
        return;
    for (const ModalResponseEntry& effect : effects->second) {
        if (effect.Name == kMoneyRequirement) {
            const auto value = effect.Properties.find(kValueProperty);
            // The amount keeps its sign, so a price is written as a negative number: 100 money and
            // "-30" leave 70.
            campaign->Stash.Money += MoneyValue(definition, value != effect.Properties.end() ? value->second : "");
        } else if (effect.Name == kLootEffect) {
            const auto name = effect.Properties.find(kNameProperty);
            const std::string loot = name != effect.Properties.end() ? name->second : "";
            const LootTableEntry& entry = ItemDefinition::GetByName(loot);
            if (entry.Loot == nullptr && entry.Item == nullptr)
                ThrowAssertReleaseError("Modal '" + definition.Name.str() + "' (" + kModalsFile + "): the " +
                                        kLootEffect + " entry's " + kNameProperty + " '" + loot +
                                        "' names no loot or item");
            simulator_->GetLoot().GiveItem(entry);
        }
    }
}

} // namespace qrn
