// A partner integration chosen for the selected items: the integration, its application and the cloud ids
// of the selected files and folders.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Common/Models/Drive.h"

// Value type.
struct InvokePartnerIntegrationActionItem {
    std::string integrationId;
    std::string appId;
    std::shared_ptr<Drive> drive;
    std::vector<std::string> fileIds;
    std::vector<std::string> folderIds;
};

using OVInvokePartnerIntegrationActionItem = InvokePartnerIntegrationActionItem;
