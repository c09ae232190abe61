// Which applications the drive refuses to open files for, which never lock what they open, and which are
// told when a file they opened is read-only for them. Applications are matched by their policy name: the
// last component of the program's path, lower-cased. Fixed for the life of a mount.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "FileSystem/Volume/Applications/DKApplicationPoliciesProtocol.h"

// Owner: the mount (shared by the cloud and desktop-sync file systems). Thread-safe: read-only after
// construction.
class DKApplicationPolicies final : public DKApplicationPoliciesProtocol {
public:
    using Names = std::set<std::string>;  // lower-case application names

    static std::shared_ptr<DKApplicationPolicies> applicationPoliciesWithRestrictedToLockPolicies(
        Names restrictedToLock, Names restrictedToOpen, Names readOnlyWarningProcesses,
        Names readOnlyWarningProcessesPrefixes);
    DKApplicationPolicies(Names restrictedToLock, Names restrictedToOpen, Names readOnlyWarningProcesses,
                          Names readOnlyWarningProcessesPrefixes);

    // The file system refuses the open.
    bool isApplicationRejectedToOpen(const std::optional<DKApplicationInformation>& application) const;
    bool isApplicationRejectedToLock(const std::optional<DKApplicationInformation>& application) override;
    // In readOnlyWarningProcesses, or beginning with one of readOnlyWarningProcessesPrefixes (a versioned
    // name such as "adobe photoshop 2024").
    bool shouldApplicationShowReadOnlyWindow(const std::optional<DKApplicationInformation>& application) override;

    // The lower-cased last component of the application's path; empty for an unknown application.
    static std::string policyName(const std::optional<DKApplicationInformation>& application);

    const Names& restrictedToLock() const { return m_restrictedToLock; }
    const Names& restrictedToOpen() const { return m_restrictedToOpen; }
    const Names& readOnlyWarningProcesses() const { return m_readOnlyWarningProcesses; }
    const Names& readOnlyWarningProcessesPrefixes() const { return m_readOnlyWarningProcessesPrefixes; }

private:
    // Set once in the constructor.
    const Names m_restrictedToLock;
    const Names m_restrictedToOpen;
    const Names m_readOnlyWarningProcesses;
    const Names m_readOnlyWarningProcessesPrefixes;
};
