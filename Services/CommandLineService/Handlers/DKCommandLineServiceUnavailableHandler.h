// Stands in for the handlers whose collaborators this application does not have (yet): it takes their
// method names and answers every call with {"error": <reason>}, so the tool gets a clear failure instead
// of an empty reply or a false success.
#pragma once

#include <string>
#include <vector>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"

// Queue: the IPC server's callbacks queue. Immutable.
class DKCommandLineServiceUnavailableHandler : public DKNamedEventsSyncHandlersProtocol {
public:
    DKCommandLineServiceUnavailableHandler(std::vector<std::string> names, std::string reason);

    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    // Set once in the constructor.
    const std::vector<std::string> m_names;
    const std::string m_reason;
};
