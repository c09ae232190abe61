// The single-sign-on screen's state: the domain's sign-on start page for this login's transaction, which
// opens in the default browser each time the screen is shown and on "Open Browser". The browser returns
// the code through the "orvane:" URL scheme, which carries the same transaction.
#pragma once

#include <functional>
#include <memory>

#include "Components/Authentication/Domains/Domain.h"
#include "Components/Authentication/LoginScreens/LoginFormViewModel.h"

// Implemented by the login window's renderer. Queue: main.
class SingleSignOnFlowDelegate {
public:
    virtual ~SingleSignOnFlowDelegate() = default;
    virtual void startOver() = 0;
};

// Owned by its view (std::shared_ptr). Queue: main.
class SingleSignOnViewModel final {
public:
    // Opens an address in the default browser (the application's URL opener).
    using URLOpening = std::function<void(const std::string& url)>;

    // transactionId: the login's pending transaction, the one the single-sign-on return must name.
    // underUITests: a run under the user-interface test harness, which never opens a browser.
    SingleSignOnViewModel(Domain domain, std::string deviceId, std::string transactionId, URLOpening urlOpener,
                          bool underUITests, bool allowsRestarting, std::optional<Username> username,
                          std::weak_ptr<SingleSignOnFlowDelegate> flowDelegate);

    // The start page: "/samlrequest/outlook" on the domain with "deviceId", "useCustomProtocol" = "true"
    // and "transactionId"; none when the request cannot be encoded.
    std::optional<std::string> startPageURL() const;
    // Opens the start page, unless under the test harness or without an address.
    void openBrowser();
    void startOver();

    // The domain's name, or the first label of its address when it has no name.
    std::string domainNameText() const;
    std::string usernameText() const { return LoginFormViewModel::usernameText(m_username); }
    bool allowsRestarting() const { return m_allowsRestarting; }
    const std::string& transactionId() const { return m_transactionId; }

private:
    const Domain m_domain;
    const std::string m_deviceId;
    const std::string m_transactionId;
    const URLOpening m_urlOpener;
    const bool m_underUITests;
    const bool m_allowsRestarting;
    const std::optional<Username> m_username;
    std::weak_ptr<SingleSignOnFlowDelegate> m_flowDelegate;
};
