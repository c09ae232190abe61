// What the application's other windows (search, recents, co-editing) use of the requester: share a
// selection, or invoke a partner integration, and get the page to open.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Platform/Error.h"
#include "Services/UIActionService/Actions/InvokePartnerIntegrationActionItem.h"
#include "Services/UIActionService/Actions/ShareActionItem.h"

class OVUIActionsRequester {
public:
    // Exactly once: the page's address and no error, or no address and the error (which may be none).
    using LinkCompletion = std::function<void(std::optional<std::string> link, std::optional<Error> error)>;

    virtual ~OVUIActionsRequester() = default;
    virtual void shareWithItem(const ShareActionItem& item, LinkCompletion completion) = 0;
    virtual void invokePartnerIntegrationWithItem(const InvokePartnerIntegrationActionItem& item,
                                                  LinkCompletion completion) = 0;
};
