// The test harness's UI-action requester: the co-editing session's partner-integration invocation and
// the home tab's share request go nowhere. Neither is ever answered, so whatever waits for the answer
// keeps waiting (the session window stays at its step, the share opens nothing).
#pragma once

#include "Components/OpenFileManager/CollaborationIntegrationsProvider.h"
#include "Components/Recents/RecentsActions.h"

// Thread-safe: no state. The completions are dropped at once, on the caller's thread.
class UIActionRequesterMock final : public PartnerIntegrationInvoker, public RecentsShareRequester {
public:
    void invokePartnerIntegration(const PartnerIntegrationInvocation& item, PartnerIntegrationInvoker::Completion completion) override;
    void share(const std::string& path, const Drive& drive, std::function<void(std::optional<std::string> url)> completion) override;
};
