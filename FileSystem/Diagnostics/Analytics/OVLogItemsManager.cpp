/*
 * Keeps the latest LogItem of each path and passes each new action through the handlers registered
 * by type. The actions run as tasks on one serial queue, so a caller doesn't wait for a handler
 * and the map needs no lock. flush and itemForPath enter the same queue synchronously, so they see
 * the effect of the actions added before them.
 */
#include "FileSystem/Diagnostics/Analytics/OVLogItemsManager.h"

#include "FileSystem/Diagnostics/Analytics/OVAnalytics.h"

OVLogItemsManager::OVLogItemsManager(Dependencies dependencies)
    : m_unwantedItemValidator(std::move(dependencies.unwantedItemValidator)),
      m_now(dependencies.now ? std::move(dependencies.now)
                             : LogItem::Now([] { return std::chrono::system_clock::now(); })),
      m_syncQueue(DispatchQueue::createSerial(kQueueLabel))
{
    auto& analytics = dependencies.analytics ? *dependencies.analytics : OVAnalytics::sharedInstance();
    // One validator serves both the read and the move handler. driveId is passed without a move
    // below because both need it.
    auto validator = std::make_shared<ApplicationValidator>(std::move(dependencies.cloudConfiguration));
    m_handler.registerHandler(ActionType::open, std::make_unique<OpenActionHandler>(m_now));
    m_handler.registerHandler(ActionType::close, std::make_unique<CloseActionHandler>(m_now));
    m_handler.registerHandler(ActionType::read,
                              std::make_unique<ReadActionHandler>(dependencies.driveId, validator, analytics, m_now));
    m_handler.registerHandler(ActionType::move,
                              std::make_unique<MoveActionHandler>(dependencies.driveId, validator, analytics));
}

OVLogItemsManager::~OVLogItemsManager()
{
    // Has to happen in this body: the members are destroyed after it, and queued tasks still use
    // m_handler and m_items.
    flush();
}

bool OVLogItemsManager::isLoggableWithPath(const std::string& path)
{
    return m_unwantedItemValidator.validatePath(path) == UnwantedItemValidator::Result::wanted;
}

void OVLogItemsManager::addWithPath(const std::string& path, const std::optional<std::string>& groupId,
                                    const std::optional<std::string>& entryId, const std::string& appName,
                                    DKItemLogActionType actionType)
{
    // Converts by number, so both enumerations must give the same action the same value.
    auto type = static_cast<ActionType>(static_cast<int>(actionType));
    // The queue's tasks end before the manager goes (the destructor flushes it).
    m_syncQueue->async([this, path, groupId, entryId, appName, type] {
        // Read when the task runs, so the item carries the time of handling, not of the call.
        auto now = m_now();
        auto found = m_items.find(path);
        LogItem item = found != m_items.end()
                           ? found->second.withAction(now, groupId, entryId, appName, type)
                           : LogItem{path, groupId, entryId, appName, type, now, std::nullopt, true};
        // What the handler returns is stored, and withAction builds on it at the path's next
        // action.
        m_items.insert_or_assign(path, m_handler.handle(item));
    });
}

void OVLogItemsManager::flush()
{
    m_syncQueue->sync([] {});
}

std::optional<LogItem> OVLogItemsManager::itemForPath(const std::string& path)
{
    std::optional<LogItem> item;
    // Capturing the local by reference works because sync returns only after the task has run.
    m_syncQueue->sync([&] {
        if (auto found = m_items.find(path); found != m_items.end())
            item = found->second;
    });
    return item;
}
