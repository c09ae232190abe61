// Posted on the daemon's event bus by the delete manager for every item it deleted in the cloud; the
// listing data provider drops the item from its listings.
#pragma once

#include <memory>

#include "Common/EventBus/OVEvent.h"
#include "Common/Models/FileSystemItem.h"

// Immutable; shared as std::shared_ptr<const OVEvent>.
class OrvaneFileSystemItemDeleteEvent : public OVEvent {
public:
    explicit OrvaneFileSystemItemDeleteEvent(std::shared_ptr<const FileSystemItem> fileSystemItem)
        : m_fileSystemItem(std::move(fileSystemItem))
    {
    }
    static std::shared_ptr<const OrvaneFileSystemItemDeleteEvent> eventWithFileSystemItem(
        std::shared_ptr<const FileSystemItem> fileSystemItem)
    {
        return std::make_shared<const OrvaneFileSystemItemDeleteEvent>(std::move(fileSystemItem));
    }

    const std::shared_ptr<const FileSystemItem>& fileSystemItem() const { return m_fileSystemItem; }

private:
    // Set once in the constructor.
    const std::shared_ptr<const FileSystemItem> m_fileSystemItem;
};
