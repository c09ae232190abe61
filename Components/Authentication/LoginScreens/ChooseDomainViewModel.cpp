/*
 * Sorts the found domains once, at construction, and passes the user's pick or wish to start over
 * to the flow delegate. The delegate is held weakly, so once it is gone these actions do nothing.
 */
#include "Components/Authentication/LoginScreens/ChooseDomainViewModel.h"

#include <algorithm>

ChooseDomainViewModel::ChooseDomainViewModel(std::vector<Domain> domains, std::optional<Username> username,
                                             bool allowsRestarting, std::weak_ptr<ChooseDomainFlowDelegate> flowDelegate)
    : m_domains(std::move(domains)), m_username(std::move(username)), m_allowsRestarting(allowsRestarting),
      m_flowDelegate(std::move(flowDelegate))
{
    std::stable_sort(m_domains.begin(), m_domains.end(), [](const Domain& a, const Domain& b) { return a.url < b.url; });
}

void ChooseDomainViewModel::selectRow(int row)
{
    if (row < 0 || static_cast<size_t>(row) >= m_domains.size())
        return;
    // Rows index the sorted list, so a table must show the domains in the order domains() gives
    // them.
    select(m_domains[static_cast<size_t>(row)]);
}

void ChooseDomainViewModel::select(const Domain& domain)
{
    if (auto delegate = m_flowDelegate.lock())
        delegate->choose(domain);
}

void ChooseDomainViewModel::startOver()
{
    if (auto delegate = m_flowDelegate.lock())
        delegate->startOver();
}
