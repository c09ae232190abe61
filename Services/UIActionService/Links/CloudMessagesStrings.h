// The permission texts of the link actions ("CloudMessages" table), looked up once each.
#pragma once

#include <string>

// Stateless. Thread-safe: all methods.
class CloudMessagesStrings {
public:
    static constexpr const char* kTable = "CloudMessages";

    static const std::string& copyLinkForFolderFailed();
    static const std::string& copyLinkForFileFailed();
    static const std::string& copyDirectLinkForFolderFailed();
};

using OVLocalizedCloudMessagesStrings = CloudMessagesStrings;
