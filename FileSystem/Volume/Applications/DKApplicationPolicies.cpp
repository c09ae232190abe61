/*
 * Answers three yes-or-no questions about a calling program by looking its policy name up in sets
 * that the constructor takes over and nothing changes later. Each question first reduces the
 * program to that name with policyName. An empty name gives false, so an unknown program is not
 * refused, may lock and gets no warning. Names are compared exactly, so whoever builds the sets
 * must supply them in lower case.
 */
#include "FileSystem/Volume/Applications/DKApplicationPolicies.h"

#include <algorithm>
#include <filesystem>

#include "Common/Unicode/Unicode.h"

std::shared_ptr<DKApplicationPolicies> DKApplicationPolicies::applicationPoliciesWithRestrictedToLockPolicies(
    Names restrictedToLock, Names restrictedToOpen, Names readOnlyWarningProcesses, Names readOnlyWarningProcessesPrefixes)
{
    return std::make_shared<DKApplicationPolicies>(std::move(restrictedToLock), std::move(restrictedToOpen),
                                                   std::move(readOnlyWarningProcesses),
                                                   std::move(readOnlyWarningProcessesPrefixes));
}

DKApplicationPolicies::DKApplicationPolicies(Names restrictedToLock, Names restrictedToOpen, Names readOnlyWarningProcesses,
                                             Names readOnlyWarningProcessesPrefixes)
    : m_restrictedToLock(std::move(restrictedToLock)), m_restrictedToOpen(std::move(restrictedToOpen)),
      m_readOnlyWarningProcesses(std::move(readOnlyWarningProcesses)),
      m_readOnlyWarningProcessesPrefixes(std::move(readOnlyWarningProcessesPrefixes))
{
}

std::string DKApplicationPolicies::policyName(const std::optional<DKApplicationInformation>& application)
{
    if (!application)
        return {};
    // /opt/Tools/Revu becomes "revu"; a path that ends in a slash has no last component and gives
    // an empty name.
    return Unicode::lowercased(std::filesystem::path(application->applicationPath).filename().string());
}

bool DKApplicationPolicies::isApplicationRejectedToOpen(const std::optional<DKApplicationInformation>& application) const
{
    auto name = policyName(application);
    return !name.empty() && m_restrictedToOpen.contains(name);
}

bool DKApplicationPolicies::isApplicationRejectedToLock(const std::optional<DKApplicationInformation>& application)
{
    auto name = policyName(application);
    return !name.empty() && m_restrictedToLock.contains(name);
}

bool DKApplicationPolicies::shouldApplicationShowReadOnlyWindow(const std::optional<DKApplicationInformation>& application)
{
    auto name = policyName(application);
    if (name.empty())
        return false;
    if (m_readOnlyWarningProcesses.contains(name))
        return true;
    // Prefixes need a walk through the set, as a look-up finds equal names only: "adobe photoshop
    // 2024" is not in the exact set but starts with "adobe photoshop".
    return std::any_of(m_readOnlyWarningProcessesPrefixes.begin(), m_readOnlyWarningProcessesPrefixes.end(),
                       [&](const std::string& prefix) { return name.starts_with(prefix); });
}
