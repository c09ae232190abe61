// Builds a mount's application policies: the well-known applications that never lock, that are refused
// or that get the read-only warning (with the Linux names of the same programs), and the drive's own
// list of programs refused to open ("externalProcessesRestrictedToOpen" of its preferences).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FileSystem/Volume/Applications/DKApplicationPolicies.h"

class OVLaunchContext;

// Stateless.
class DKApplicationPoliciesFactory {
public:
    // Called once per mount, with the current launch context and the drive's preferences key.
    static std::shared_ptr<DKApplicationPolicies> applicationsPoliciesWithLaunchContext(OVLaunchContext& launchContext,
                                                                                        const std::string& drivePreferencesKey);
    // The same without a launch context: the fixed lists and the given external names.
    static std::shared_ptr<DKApplicationPolicies> applicationsPoliciesWithExternalProcessesRestrictedToOpen(
        const std::vector<std::string>& externalProcessesRestrictedToOpen);
};
