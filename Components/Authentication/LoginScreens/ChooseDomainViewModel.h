// The choose-domain screen's state: the domains the lookup found for the e-mail address, in ascending
// order of their address (case-sensitive, stable), and the pick that goes on with one of them.
#pragma once

#include <memory>
#include <vector>

#include "Components/Authentication/Domains/Domain.h"
#include "Components/Authentication/LoginScreens/LoginFormViewModel.h"

// Implemented by the login window's renderer. Queue: main.
class ChooseDomainFlowDelegate {
public:
    virtual ~ChooseDomainFlowDelegate() = default;
    virtual void choose(const Domain& domain) = 0;
    virtual void startOver() = 0;
};

// Owned by its view (std::shared_ptr). Queue: main.
class ChooseDomainViewModel final {
public:
    ChooseDomainViewModel(std::vector<Domain> domains, std::optional<Username> username, bool allowsRestarting,
                          std::weak_ptr<ChooseDomainFlowDelegate> flowDelegate);

    // One section holding every domain, whatever page is asked for.
    std::vector<std::vector<Domain>> sections() const { return {m_domains}; }
    const std::vector<Domain>& domains() const { return m_domains; }
    // A table row; a negative row or one past the end (a click below the rows) does nothing.
    void selectRow(int row);
    void select(const Domain& domain);
    void startOver();

    bool allowsRestarting() const { return m_allowsRestarting; }
    std::string usernameText() const { return LoginFormViewModel::usernameText(m_username); }

private:
    std::vector<Domain> m_domains;
    const std::optional<Username> m_username;
    const bool m_allowsRestarting;
    std::weak_ptr<ChooseDomainFlowDelegate> m_flowDelegate;
};
