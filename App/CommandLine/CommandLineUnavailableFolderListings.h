// The offline-folders and connected-folders providers belong to the offline service, which this
// application does not run yet: both listings answer that offline folders are not available.
#pragma once

#include "Services/CommandLineService/CommandLineFolderListings.h"

// Stateless; thread-safe.
class CommandLineUnavailableFolderListings final : public CommandLineFolderListings {
public:
    static constexpr const char* kText = "Offline folders are not available";

    Expected<std::vector<CommandLineOfflineFolderEntry>> offlineFolders() override { return failure(); }
    Expected<std::vector<CommandLineConnectedFolderEntry>> connectedFolders(const std::optional<Drive>&) override
    {
        return failure();
    }

private:
    static std::unexpected<Error> failure() { return makeUnexpected(Error::make("com.orvane.commandLine.folders", -1, kText)); }
};
