// The operations the application can ask of every daemon through "filesystem_info": each is found by the
// params' "name" and runs with the whole params (the daemon has one, "unmount").
#pragma once

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "FileSystem/Lifecycle/Mounter/OrvaneFileSystemOperation.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Error.h"

// Owner: the "filesystem_info" handler. Thread-safe: all methods; m_mutex guards the table, operations run
// without it.
class OrvaneFileSystemNotificationManager {
public:
    explicit OrvaneFileSystemNotificationManager(std::map<std::string, std::shared_ptr<OrvaneFileSystemOperation>> operations = {});

    // Stores the operation under its name (a later one of the same name replaces it); false for none.
    bool addOperation(std::shared_ptr<OrvaneFileSystemOperation> operation);
    // Runs the operation named by params "name" with the params; false when there is no such operation
    // or it did not apply to this daemon.
    bool performOperation(const nlohmann::json& params, Error* error);

private:
    Mutex m_mutex;
    std::map<std::string, std::shared_ptr<OrvaneFileSystemOperation>> m_operations GUARDED_BY(m_mutex);
};
