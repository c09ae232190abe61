// Serves the openings of large images by the system's thumbnail and preview processes from a server-made
// rendition, so the full image is not downloaded; every read of such an opening returns bytes of it.
// One strategy of the open-file strategy dispatcher, which the cloud file system asks on each open.
//
// Wiring for the cloud file system: on open, ask dispatcher.openStrategyForFile(path, executablePath);
// when one answers, route that opening's open, reads and release to it instead of the read path.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Common/Logger/Logger.h"
#include "FileSystem/Transfers/DaemonConnectionMonitor.h"
#include "FileSystem/Transfers/DKThumbnailsLoader.h"
#include "FileSystem/Volume/VFS/DKApplicationProviderProtocol.h"
#include "Platform/Dispatch/Mutex.h"

class DKOpenFileStrategyProtocol {
public:
    virtual ~DKOpenFileStrategyProtocol() = default;
    // executablePath: the opening process's executable.
    virtual bool canOpenFile(const std::string& path, const std::string& executablePath) = 0;
    virtual bool openFile(const std::string& path) = 0;
    // Bytes copied into buffer from offset.
    virtual std::size_t readFile(const std::string& path, char* buffer, std::size_t size, std::int64_t offset) = 0;
    virtual std::size_t writeFile(const std::string&, const char*, std::size_t, std::int64_t) { return 0; }
    virtual void releaseFile(const std::string&) {}
};

// Thread-safe. Open and reads block the file-system thread until the rendition arrives (bounded).
class DKOpenFileStrategyThumbnail final : public DKOpenFileStrategyProtocol {
public:
    // The metadata database's item for a path (usage context "generating thumbnails"); none when absent.
    using ItemLookup = std::function<std::optional<FileSystemItem>(const std::string& path)>;

    static const std::vector<std::string>& allowedProcesses();

    DKOpenFileStrategyThumbnail(std::shared_ptr<DKThumbnailsLoader> thumbnailsLoader, ItemLookup metadata,
                                std::shared_ptr<DaemonConnectionMonitor> connectionMonitor,
                                std::vector<std::string> thumbnailRequesters, std::shared_ptr<Logger> logger);

    bool canOpenFile(const std::string& path, const std::string& executablePath) override;
    bool openFile(const std::string& path) override;
    std::size_t readFile(const std::string& path, char* buffer, std::size_t size, std::int64_t offset) override;

private:
    std::optional<std::string> rendition(const FileSystemItem& item, std::optional<Error>& error);

    // Set once in the constructor.
    const std::shared_ptr<DKThumbnailsLoader> m_thumbnailsLoader;
    const ItemLookup m_metadata;
    const std::shared_ptr<DaemonConnectionMonitor> m_connectionMonitor;
    const std::vector<std::string> m_thumbnailRequesters;
    const std::shared_ptr<Logger> m_logger;
};

// Thread-safe: the list is guarded by m_mutex.
class DKOpenFileStrategyDispatcher {
public:
    void registerOpenStrategy(std::shared_ptr<DKOpenFileStrategyProtocol> strategy);
    std::shared_ptr<DKOpenFileStrategyProtocol> openStrategyForFile(const std::string& path, const std::string& executablePath);
    // The first registered strategy that serves the open of the path by the application (its program's
    // path), or none; none for an unknown application. The mode and the process id play no part.
    std::shared_ptr<DKOpenFileStrategyProtocol> openStrategyForFileAtPath(
        const std::string& path, const std::optional<DKApplicationInformation>& applicationInformation, int mode, pid_t pid);

private:
    // Guarded by m_mutex.
    Mutex m_mutex;
    std::vector<std::shared_ptr<DKOpenFileStrategyProtocol>> m_strategies GUARDED_BY(m_mutex);
};
