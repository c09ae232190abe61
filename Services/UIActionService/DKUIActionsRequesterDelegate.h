// Receives every outcome of the requester's actions, to show it to the user.
#pragma once

#include <memory>

#include "Common/Models/Drive.h"
#include "Platform/Error.h"
#include "Services/UIActionService/DKUIActionInfo.h"
#include "Services/UIActionService/DKUIActionType.h"

class DKUIActionsRequester;

class DKUIActionsRequesterDelegate {
public:
    virtual ~DKUIActionsRequesterDelegate() = default;
    // Called on the queue the outcome is reported on (the caller's for the connection check and the
    // direct link, the backend's otherwise); must not block for long.
    virtual void actionRequesterDidSucceed(DKUIActionsRequester& requester, DKUIActionType action,
                                           const std::shared_ptr<Drive>& drive, const DKUIActionInfo& info) = 0;
    virtual void actionRequesterDidFail(DKUIActionsRequester& requester, DKUIActionType action,
                                        const std::shared_ptr<Drive>& drive, const Error& error) = 0;
};
