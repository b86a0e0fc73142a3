#pragma once
// What a menu of the battle's end is built with in its tests: the given layouts and strings, one
// design view, a campaign and a World whose session queues the sounds.
#include <functional>
#include <memory>
#include <string>

#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/World.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/PromptContent.h"

namespace qrn::test {

// How often the cue was queued on the session.
inline int CountSounds(const GameSession& session, const char* cue)
{
    int count = 0;
    for (const SoundRequest& request : session.soundRequests)
        count += std::string(request.cue.c_str()) == cue ? 1 : 0;
    return count;
}

class MenuSessionServices
{
protected:
    explicit MenuSessionServices(const std::function<void(const std::string&)>& writeContent) : content_{writeContent}
    {}

    int Sounds(const char* cue) const { return CountSounds(session_, cue); }

    DesignViewScope view_;
    PromptContent content_;
    // A campaign needs a quest to log.
    bool questDefined_ = [] {
        if (TableOf<QuestDefinition>().size() == 0)
            Define<QuestDefinition>("quest");
        return true;
    }();
    GameSession session_{std::make_shared<Persistent>()};
    World world_{&session_};
    GameUIComponents components_{content_.assets.get(), &content_.input, nullptr, nullptr, &world_, nullptr, nullptr};
};

} // namespace qrn::test
