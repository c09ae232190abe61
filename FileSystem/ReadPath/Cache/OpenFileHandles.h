// Which files of the volume are open, by whom and for writing, and since when a file is closed. The read
// path asks it before it replaces a cache copy; the listing provider before it refreshes an item.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "FileSystem/Metadata/Providers/ListingDataProviderDelegate.h"
#include "Platform/Dispatch/Mutex.h"

enum class OpenMode { read, write };

// Thread-safe: all methods.
class OpenFileHandles final : public OVFileHandleProvider {
public:
    void fileOpened(const std::string& path, const std::string& processName, OpenMode mode);
    void fileClosed(const std::string& path, const std::string& processName, OpenMode mode);

    bool isFileOpenedWithPath(const std::string& path) override;
    bool hasOpenWriter(const std::string& path);
    // Each process once, in name order.
    std::vector<std::string> lockingProcessesWithPath(const std::string& path);

private:
    struct Opens {
        std::map<std::string, int> processes;  // name -> open count
        int writers = 0;
    };
    Mutex m_mutex;
    // Guarded by m_mutex: by lower-cased path.
    std::map<std::string, Opens> m_opens GUARDED_BY(m_mutex);
};
