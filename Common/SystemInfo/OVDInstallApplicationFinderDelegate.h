// What the installed-application finder reports when its search has ended.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Error.h"

class OVDInstallApplicationFinderDelegate {
public:
    virtual ~OVDInstallApplicationFinderDelegate() = default;
    // Called once per search, on the finder's background queue. The finder never reports an error.
    virtual void didFinishFindingApplications(const std::vector<std::string>& applications,
                                              const std::optional<Error>& error) = 0;
};
