// Turns one file-manager action into the cloud request that carries it out, reads the answer and reports
// the outcome twice: to the delegate (the service, which shows it) and to the caller's completion (which
// logs it). Every action first checks that the drive's host is reachable; without a connection it fails
// at once with code -100 of "com.orvane.uiaction" and sends nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Platform/Dispatch/Mutex.h"
#include "Services/UIActionService/Actions/CopyDirectLinkActionItem.h"
#include "Services/UIActionService/Actions/CopyLinkActionItem.h"
#include "Services/UIActionService/Actions/ViewInCloudActionItem.h"
#include "Services/UIActionService/DKUIActionsRequesterDelegate.h"
#include "Services/UIActionService/OVUIActionsRequester.h"

// Owner: the application (std::shared_ptr; the service and its handlers share it). Thread-safe: all
// methods; it keeps no state between calls, so actions may run at the same time. The backend callbacks
// hold the requester weakly: once it is gone nothing is reported.
class DKUIActionsRequester final : public OVUIActionsRequester, public std::enable_shared_from_this<DKUIActionsRequester> {
public:
    static constexpr const char* kErrorDomain = "com.orvane.uiaction";
    static constexpr int kNoConnectionCode = -100;
    // Exactly one of the two is present.
    using Completion = std::function<void(std::optional<DKUIActionInfo> info, std::optional<Error> error)>;

    static std::shared_ptr<DKUIActionsRequester> create(std::shared_ptr<OVBackendProvider> backendProvider,
                                                        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor);
    // A requester with the same backend provider and connection monitor and no delegate.
    std::shared_ptr<DKUIActionsRequester> copy() const;

    void setDelegate(std::weak_ptr<DKUIActionsRequesterDelegate> delegate);
    std::shared_ptr<DKUIActionsRequesterDelegate> delegate() const;

    // Start the action and return; the completion may be empty.
    void invokePartnerIntegration(const InvokePartnerIntegrationActionItem& item, Completion completion);
    void viewInCloud(const ViewInCloudActionItem& item, Completion completion);
    void share(const ShareActionItem& item, Completion completion);
    void copyLink(const CopyLinkActionItem& item, Completion completion);
    // Builds the link from the drive's domain and the item's id without asking the cloud; reports before
    // it returns.
    void copyDirectLink(const CopyDirectLinkActionItem& item, Completion completion);

    // True when the drive's host is reachable; otherwise reports the connection error for the action and
    // returns false.
    bool checkConnectionForDrive(const std::shared_ptr<Drive>& drive, DKUIActionType action, const Completion& completion);

    void shareWithItem(const ShareActionItem& item, LinkCompletion completion) override;
    void invokePartnerIntegrationWithItem(const InvokePartnerIntegrationActionItem& item, LinkCompletion completion) override;

    // Whether a "Location" or "redirect" text is an absolute address ("scheme://host...").
    static bool isAbsoluteAddress(const std::string& text);

private:
    DKUIActionsRequester(std::shared_ptr<OVBackendProvider> backendProvider,
                         std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor);
    void succeed(DKUIActionType action, const std::shared_ptr<Drive>& drive, DKUIActionInfo info,
                 const Completion& completion);
    void fail(DKUIActionType action, const std::shared_ptr<Drive>& drive, const Error& error, const Completion& completion);
    // View in cloud and share: a 303 with a "Location" text is the page; anything else a failure.
    void requestRedirectPage(DKUIActionType action, const std::shared_ptr<Drive>& drive, RequestPtr request,
                             const char* errorDomain, Completion completion);

    // Set once in the constructor.
    const std::shared_ptr<OVBackendProvider> m_backendProvider;
    const std::shared_ptr<OVConnectionMonitorProtocol> m_connectionMonitor;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::weak_ptr<DKUIActionsRequesterDelegate> m_delegate GUARDED_BY(m_mutex);
};
