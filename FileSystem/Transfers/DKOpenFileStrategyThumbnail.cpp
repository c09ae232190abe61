/*
 * Decides from the opening process and the path whether a rendition can stand in for the file,
 * then answers the open and its reads with the rendition. The dispatcher asks its strategies in
 * the order of their registration. The thumbnail strategy looks up the item, has the loader fetch
 * the rendition and turns the loader's callback into a blocking wait. It keeps no rendition and no
 * state of an opening, so openFile and readFile each look up the item and request the rendition
 * anew.
 */
#include "FileSystem/Transfers/DKOpenFileStrategyThumbnail.h"

#include <cstring>
#include <future>

#include "Common/CloudPath/CloudPath.h"

namespace {
// A rendition that does not arrive within this is treated as failed; the loader's own requests time out sooner.
constexpr auto kRenditionTimeout = std::chrono::seconds(120);

}  // namespace

const std::vector<std::string>& DKOpenFileStrategyThumbnail::allowedProcesses()
{
    // Names are compared whole and with their case against the last component of the executable's
    // path: /usr/bin/tumblerd matches, /usr/bin/Tumblerd does not.
    static const std::vector<std::string> kProcesses{"quicklookd", "QuickLookSatellite", "ExternalQuickLookSatellite",
                                                     "com.apple.quicklook.ThumbnailsAgent",
                                                     "com.apple.appkit.xpc.openAndSavePanelService",
                                                     // The desktops' image thumbnailers on Linux (GNOME's
                                                     // file manager runs the first, Xfce's service is the second).
                                                     "gdk-pixbuf-thumbnailer", "tumblerd"};
    return kProcesses;
}

DKOpenFileStrategyThumbnail::DKOpenFileStrategyThumbnail(std::shared_ptr<DKThumbnailsLoader> thumbnailsLoader,
                                                         ItemLookup metadata,
                                                         std::shared_ptr<DaemonConnectionMonitor> connectionMonitor,
                                                         std::vector<std::string> thumbnailRequesters,
                                                         std::shared_ptr<Logger> logger)
    : m_thumbnailsLoader(std::move(thumbnailsLoader)), m_metadata(std::move(metadata)),
      m_connectionMonitor(std::move(connectionMonitor)), m_thumbnailRequesters(std::move(thumbnailRequesters)),
      m_logger(std::move(logger))
{
}

bool DKOpenFileStrategyThumbnail::canOpenFile(const std::string& path, const std::string& executablePath)
{
    if (m_connectionMonitor && m_connectionMonitor->connectionStatus().hasHybridConnection())
        return false;
    auto process = CloudPath::lastComponent(executablePath);
    if (std::find(m_thumbnailRequesters.begin(), m_thumbnailRequesters.end(), process) == m_thumbnailRequesters.end())
        return false;
    // The metadata lookup comes last, so an opening by a process that is not listed costs only the
    // name comparison.
    auto item = m_metadata(path);
    return item && m_thumbnailsLoader->canDownloadThumbnail(*item);
}

std::optional<std::string> DKOpenFileStrategyThumbnail::rendition(const FileSystemItem& item, std::optional<Error>& error)
{
    // The promise is shared with the callback because the wait below can give up first: a
    // completion that arrives after the time-out still finds a live promise to set, and its result
    // is then dropped.
    auto done = std::make_shared<std::promise<std::pair<std::optional<std::string>, std::optional<Error>>>>();
    auto future = done->get_future();
    m_thumbnailsLoader->scheduleThumbnailDownload(item, [done](std::optional<std::string> data, std::optional<Error> failure) {
        done->set_value({std::move(data), std::move(failure)});
    });
    if (future.wait_for(kRenditionTimeout) != std::future_status::ready) {
        error = Error::make(DKThumbnailsLoader::kErrorDomain, -2, "The thumbnail did not arrive in time");
        return std::nullopt;
    }
    auto [data, failure] = future.get();
    error = std::move(failure);
    return data;
}

bool DKOpenFileStrategyThumbnail::openFile(const std::string& path)
{
    auto item = m_metadata(path);
    if (!item)
        return false;
    std::optional<Error> error;
    // The bytes are not kept: the fetch only shows that a rendition can be had. An empty rendition
    // without an error counts as success too.
    auto data = rendition(*item, error);
    if (data && !error)
        return true;
    if (m_logger)
        m_logger->error("OPEN: Scheduling thumbnails download failed", {{"path", path}, {"error", error ? error->message : ""}});
    return false;
}

std::size_t DKOpenFileStrategyThumbnail::readFile(const std::string& path, char* buffer, std::size_t size, std::int64_t offset)
{
    auto item = m_metadata(path);
    if (!item)
        return 0;
    std::optional<Error> error;
    auto data = rendition(*item, error);
    if (!data || error) {
        if (m_logger)
            m_logger->error("READ: Scheduling thumbnails download failed", {{"path", path}, {"error", error ? error->message : ""}});
        return 0;
    }
    // An offset at or past the end reads as 0 bytes, the same answer as for a missing item or a
    // failed fetch.
    if (offset < 0 || static_cast<std::size_t>(offset) >= data->size())
        return 0;
    // With a rendition of 1000 bytes, a read of 4096 bytes at offset 900 copies the last 100.
    std::size_t count = std::min(size, data->size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, data->data() + offset, count);
    return count;
}

void DKOpenFileStrategyDispatcher::registerOpenStrategy(std::shared_ptr<DKOpenFileStrategyProtocol> strategy)
{
    MutexLock lock(m_mutex);
    m_strategies.push_back(std::move(strategy));
}

std::shared_ptr<DKOpenFileStrategyProtocol> DKOpenFileStrategyDispatcher::openStrategyForFile(const std::string& path,
                                                                                              const std::string& executablePath)
{
    std::vector<std::shared_ptr<DKOpenFileStrategyProtocol>> strategies;
    {
        // The strategies are asked on a copy of the list, outside the lock: canOpenFile may look
        // up metadata, and holding m_mutex through that would hold up registrations and other
        // openings. The copied shared pointers keep the strategies alive meanwhile.
        MutexLock lock(m_mutex);
        strategies = m_strategies;
    }
    for (const auto& strategy : strategies)
        if (strategy->canOpenFile(path, executablePath))
            return strategy;
    return nullptr;
}

std::shared_ptr<DKOpenFileStrategyProtocol> DKOpenFileStrategyDispatcher::openStrategyForFileAtPath(
    const std::string& path, const std::optional<DKApplicationInformation>& applicationInformation, int, pid_t)
{
    // An empty program path is treated like an unknown application, so no strategy is asked.
    if (!applicationInformation || applicationInformation->applicationPath.empty())
        return nullptr;
    return openStrategyForFile(path, applicationInformation->applicationPath);
}
