// The file-action analytics of one mount: the file system tells it about every create, open, read,
// close, delete and move of a loggable path; it keeps the last item of each path and passes each action
// through the handler of its type, which may send a local-read event to the application.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "FileSystem/Diagnostics/Analytics/ApplicationValidator.h"
#include "FileSystem/Diagnostics/Analytics/LogItemActionHandlers.h"
#include "FileSystem/Diagnostics/Analytics/UnwantedItemValidator.h"
#include "FileSystem/Volume/Validation/DKFilesystemUnwantedItemValidator.h"
#include "FileSystem/Volume/VFS/OVLogItemsManagerProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"

class OVAnalytics;

// Thread-safe: all methods. Queue: "com.orvane.logItemsManager" runs every change of the items and every
// handler, in the order the actions were added; isLoggableWithPath runs on the caller's thread.
class OVLogItemsManager final : public OVLogItemsManagerProtocol {
public:
    static constexpr const char* kQueueLabel = "com.orvane.logItemsManager";

    struct Dependencies {
        std::string driveId = {};
        ApplicationValidator::CloudConfiguration cloudConfiguration = {};
        std::shared_ptr<OVFileSystemUnwantedItemValidator> unwantedItemValidator = nullptr;  // null: all loggable
        OVAnalytics* analytics = nullptr;  // null: the shared facade; outlives the manager
        LogItem::Now now = {};             // empty: the system clock
    };

    explicit OVLogItemsManager(Dependencies dependencies);
    // Runs the actions still queued.
    ~OVLogItemsManager() override;

    // True when the unwanted-item validator keeps the path (answers something for it).
    bool isLoggableWithPath(const std::string& path) override;
    // Queued; returns at once.
    void addWithPath(const std::string& path, const std::optional<std::string>& groupId,
                     const std::optional<std::string>& entryId, const std::string& appName,
                     DKItemLogActionType actionType) override;

    // Waits until every action added so far has been handled (tests, shutdown).
    void flush();
    // The last item of the path, read on the queue.
    std::optional<LogItem> itemForPath(const std::string& path);

private:
    // Set once in the constructor.
    const UnwantedItemValidator m_unwantedItemValidator;
    const LogItem::Now m_now;
    const DispatchQueuePtr m_syncQueue;
    // Used on m_syncQueue only.
    ActionHandlerGroup m_handler;
    std::map<std::string, LogItem> m_items;
};
