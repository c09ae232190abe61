#include "tests/support/FakeSyncEngine/FakeSyncCloudMirror.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <string_view>

#include "Common/Logger/Logger.h"
#include "Common/UserInfo/HttpHeader.h"
#include "Common/UserInfo/OVTokenProvider.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/AuthorizationBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kRequestTimeout = std::chrono::seconds(60);
constexpr auto kStopLookInterval = std::chrono::milliseconds(20);  // how often a wait for the cloud looks at the stop
std::atomic<bool> g_stopWaiting{false};

class DriveToken final : public OVTokenProvider {
public:
    explicit DriveToken(std::string token) : m_token(std::move(token)) {}
    std::string authenticationToken() const override { return HttpHeader::authHeaderWithToken(m_token); }

private:
    const std::string m_token;
};

struct Item {
    bool isFolder = false;
    int64_t size = 0;
    int64_t modified = 0;  // the cloud's "lastModified", or the local file's modification time (ns)
};

// Bytes asked for in one download request: an answer is held in memory whole, and the client refuses one
// larger than its in-memory limit, so a larger file comes in several ranges.
constexpr uint64_t kDownloadRange = 16 * 1024 * 1024;

// An outcome of one request: the status code (0: none came), whether the client reported a failure (a
// transfer cut short or an answer too large still carries the status its headers gave) and the answer.
struct Answer {
    int status = 0;
    bool failed = false;
    nlohmann::json json;
    std::string bytes;
    bool ok() const { return !failed && status >= 200 && status < 300; }
};

int statusOf(const BackendError& error, const ResponsePtr& response)
{
    if (response && response->statusCode)
        return response->statusCode;
    if (error.responseError())
        return rawValue(error.responseError()->statusCode);
    return 0;
}

class Cloud {
public:
    Cloud(const std::string& domain, const std::string& token)
    {
        auto base = domain.starts_with("http://") || domain.starts_with("https://") ? domain : "https://" + domain;
        auto configuration = std::make_shared<BackendConfiguration>(base, HeaderMap{{"User-Agent", "OrvaneSyncService"}},
                                                                    BackendType::cloud);
        const char* trusted = std::getenv("ORVANE_TRUSTED_CERTIFICATES");
        m_backend = BackendFactory::backend(
            configuration, {std::make_shared<AuthorizationBackendMiddleware>(std::make_shared<DriveToken>(token))},
            Logger::sharedLogger(), trusted ? fs::path(trusted) : fs::path());
    }

    Answer json(RequestPtr request)
    {
        auto promise = std::make_shared<std::promise<Answer>>();
        auto future = promise->get_future();
        m_backend->jsonMetadata(
            std::move(request),
            [promise](nlohmann::json value, ResponsePtr response) {
                promise->set_value({response ? response->statusCode : 200, false, std::move(value), {}});
            },
            [promise](BackendError error, ResponsePtr response) { promise->set_value({statusOf(error, response), true, {}, {}}); });
        return wait(future);
    }
    // Bytes [offset, offset + size - 1] (fewer at the end of the file).
    Answer bytes(RequestPtr request, uint64_t offset, uint64_t size)
    {
        auto promise = std::make_shared<std::promise<Answer>>();
        auto future = promise->get_future();
        m_backend->download(
            std::move(request), offset, size,
            [promise](Bytes data, ResponsePtr response) {
                promise->set_value({response ? response->statusCode : 200, false, {}, std::move(data)});
            },
            [promise](BackendError error, ResponsePtr response) { promise->set_value({statusOf(error, response), true, {}, {}}); });
        return wait(future);
    }
    Answer upload(RequestPtr request)
    {
        auto promise = std::make_shared<std::promise<Answer>>();
        auto future = promise->get_future();
        m_backend->jsonUpload(
            std::move(request), nullptr,
            [promise](nlohmann::json value, ResponsePtr response) {
                promise->set_value({response ? response->statusCode : 200, false, std::move(value), {}});
            },
            [promise](BackendError error, ResponsePtr response) { promise->set_value({statusOf(error, response), true, {}, {}}); });
        return wait(future);
    }

    // Every item below the folder by its path relative to it; none when the folder cannot be listed.
    std::optional<std::map<std::string, Item>> tree(const std::string& folder)
    {
        std::map<std::string, Item> items;
        std::vector<std::string> pending{""};
        while (!pending.empty()) {
            auto relative = pending.back();
            pending.pop_back();
            auto listing = json(std::make_shared<FolderListingRequest>(join(folder, relative), false, false, false, std::nullopt));
            if (!listing.ok() || !listing.json.contains("items"))
                return relative.empty() ? std::nullopt : std::optional(items);
            for (const auto& entry : listing.json["items"]) {
                auto name = entry.value("name", std::string());
                if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
                    continue;  // only names that stay inside the folder
                auto path = relative.empty() ? name : relative + "/" + name;
                Item item{entry.value("type", "") == "folder", entry.value("size", int64_t(0)), entry.value("lastModified", int64_t(0))};
                items[path] = item;
                if (item.isFolder)
                    pending.push_back(path);
            }
        }
        return items;
    }

    static std::string join(const std::string& folder, const std::string& relative)
    {
        if (relative.empty())
            return folder.empty() ? "/" : folder;
        return (folder == "/" || folder.empty() ? "" : folder) + "/" + relative;
    }

private:
    // The answer, or none when the cloud did not answer in time or the engine ends meanwhile.
    static Answer wait(std::future<Answer>& future)
    {
        const auto deadline = std::chrono::steady_clock::now() + kRequestTimeout;
        while (future.wait_for(kStopLookInterval) != std::future_status::ready)
            if (g_stopWaiting || std::chrono::steady_clock::now() >= deadline)
                return {};
        return future.get();
    }
    BackendPtr m_backend;
};

// Every file and folder below the local folder (links are not followed nor listed).
std::map<std::string, Item> localTree(const fs::path& root)
{
    std::map<std::string, Item> items;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))
            continue;
        auto relative = it->path().lexically_relative(root).string();
        if (it->path().filename().string().starts_with(".fake-sync-"))
            continue;  // our own partial downloads
        items[relative] = {S_ISDIR(info.st_mode), static_cast<int64_t>(info.st_size),
                           static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    }
    return items;
}

// Brings the cloud's file to `localPath` range by range through a partial file beside it (a ".fake-sync-"
// name, left out of the local tree), renamed over the local path once all `size` bytes came. False when a
// range failed or the cloud gave other than `size` bytes: the local path is then as it was.
bool downloadFile(Cloud& cloud, const std::string& cloudPath, uint64_t size, const fs::path& localPath)
{
    std::error_code error;
    fs::create_directories(localPath.parent_path(), error);
    auto partial = localPath.parent_path() / (".fake-sync-" + localPath.filename().string() + ".part");
    int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    auto writeAll = [fd](std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t written = ::write(fd, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            bytes.remove_prefix(static_cast<size_t>(written));
        }
        return true;
    };
    bool complete = true;
    for (uint64_t done = 0; complete && done < size;) {
        auto answer = cloud.bytes(std::make_shared<DownloadRequest>(cloudPath, ""), done, std::min(kDownloadRange, size - done));
        complete = answer.ok() && !answer.bytes.empty() && writeAll(answer.bytes);
        done += answer.bytes.size();
    }
    complete = ::fchmod(fd, 0644) == 0 && complete;
    complete = ::close(fd) == 0 && complete;
    if (!complete || ::rename(partial.c_str(), localPath.c_str()) != 0) {
        ::unlink(partial.c_str());
        return false;
    }
    return true;
}

// A connected folder's cloud folder, made (with the folders above it) when the cloud has none: a local
// folder may be connected to a new cloud folder of its name. Its path without a trailing "/".
std::string connectedCloudFolder(Cloud& cloud, std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    auto listing = cloud.json(std::make_shared<FolderListingRequest>(path, false, false, false, std::nullopt));
    if (listing.status != 404)
        return path;
    for (auto slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        cloud.json(std::make_shared<CreateFolderRequest>(path.substr(0, slash)));  // one that exists is refused
        if (slash == std::string::npos)
            break;
    }
    return path;
}

bool isBelow(const std::string& path, const std::string& folder)
{
    if (folder.empty() || folder == "/")
        return true;
    return path == folder || path.starts_with(folder + "/");
}

struct Batch {
    nlohmann::json uploaded = nlohmann::json::array();
    nlohmann::json downloaded = nlohmann::json::array();
    nlohmann::json skips = nlohmann::json::array();
    std::string status = "success";
    bool diskFull = false;
};

// One folder pair; `known` is the record of this pair ({relative: {"folder", "size", "cloud", "local"}}).
void mirrorFolder(Cloud& cloud, const std::string& cloudRoot, const fs::path& localRoot,
                  const std::vector<std::string>& excluded, nlohmann::json& known, Batch& batch)
{
    if (!known.is_object())
        known = nlohmann::json::object();
    auto cloudItems = cloud.tree(cloudRoot);
    if (!cloudItems) {
        batch.status = "server_error";
        return;
    }
    std::error_code error;
    fs::create_directories(localRoot, error);
    auto localItems = localTree(localRoot);
    std::set<std::string> all;
    for (const auto& [path, item] : *cloudItems)
        all.insert(path);
    for (const auto& [path, item] : localItems)
        all.insert(path);
    for (const auto& [path, item] : known.items())
        all.insert(path);
    auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // What both sides hold now for the path: the local file as it is, the cloud's date as given (else
    // listed again).
    auto remember = [&](const std::string& relative, std::optional<int64_t> cloudModified) {
        struct stat info {};
        auto localPath = localRoot / relative;
        if (::lstat(localPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            known.erase(relative);
            return;
        }
        if (!cloudModified) {
            if (auto refreshed = cloud.tree(cloudRoot))
                if (auto found = refreshed->find(relative); found != refreshed->end())
                    cloudModified = found->second.modified;
        }
        if (!cloudModified) {
            known.erase(relative);
            return;
        }
        known[relative] = {{"folder", false},
                           {"size", static_cast<int64_t>(info.st_size)},
                           {"local", static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec},
                           {"cloud", *cloudModified}};
    };
    for (const auto& relative : all) {
        auto cloudPath = Cloud::join(cloudRoot, relative);
        auto localPath = localRoot / relative;
        bool skippedByExclusion = false;
        for (const auto& path : excluded)
            skippedByExclusion = skippedByExclusion || isBelow(cloudPath, path);
        if (skippedByExclusion) {
            // Left out of the sync: its local copy goes (the cloud keeps it), and it is forgotten, so taking
            // it back in downloads it again instead of deleting it from the cloud.
            if (localItems.contains(relative))
                fs::remove_all(localPath, error);
            known.erase(relative);
            continue;
        }
        auto c = cloudItems->find(relative);
        auto l = localItems.find(relative);
        bool inCloud = c != cloudItems->end(), inLocal = l != localItems.end(), wasKnown = known.contains(relative);
        if (!inCloud && !inLocal) {
            known.erase(relative);
            continue;
        }
        bool isFolder = inCloud ? c->second.isFolder : l->second.isFolder;
        if (isFolder) {
            if (inCloud && !inLocal && !wasKnown) {
                fs::create_directories(localPath, error);
            } else if (!inCloud && inLocal && !wasKnown) {
                cloud.json(std::make_shared<CreateFolderRequest>(cloudPath));
            } else if (inCloud != inLocal && wasKnown) {
                if (inLocal)
                    fs::remove_all(localPath, error);
                else
                    cloud.json(std::make_shared<DeleteItemRequest>(cloudPath));
                known.erase(relative);
                continue;
            }
            known[relative] = {{"folder", true}};
            continue;
        }
        const auto& record = wasKnown ? known[relative] : nlohmann::json::object();
        bool cloudChanged = inCloud && (!wasKnown || record.value("cloud", int64_t(-1)) != c->second.modified);
        bool localChanged = inLocal && (!wasKnown || record.value("local", int64_t(-1)) != l->second.modified ||
                                        record.value("size", int64_t(-1)) != l->second.size);
        bool download = false, upload = false;
        if (inCloud && inLocal) {
            if (!wasKnown)
                download = c->second.size != l->second.size;  // a first look: equal sizes count as in step
            else if (cloudChanged)
                download = true;  // the cloud's side wins when both changed
            else if (localChanged)
                upload = true;
        } else if (inCloud) {
            if (wasKnown && !cloudChanged) {
                cloud.json(std::make_shared<DeleteItemRequest>(cloudPath));  // removed here since the last batch
                known.erase(relative);
                continue;
            }
            download = true;
        } else {
            if (wasKnown && !localChanged) {
                fs::remove(localPath, error);  // removed in the cloud since the last batch
                known.erase(relative);
                continue;
            }
            upload = true;
        }
        if (download) {
            if (batch.diskFull) {
                batch.status = "insufficient_disk_space";
                continue;
            }
            if (!downloadFile(cloud, cloudPath, static_cast<uint64_t>(std::max<int64_t>(c->second.size, 0)), localPath)) {
                batch.status = "server_error";  // not in step: the next batch tries again
                continue;
            }
            batch.downloaded.push_back(cloudPath);
            remember(relative, c->second.modified);
        } else if (upload) {
            auto answer = cloud.upload(std::make_shared<FileUploadRequest>(cloudPath, localPath, "", std::nullopt));
            if (!answer.ok()) {
                batch.skips.push_back({{"path", cloudPath},
                                       {"skip_time", now},
                                       {"location_id", 0},
                                       {"skip_code", FakeSyncCloudMirror::skipCodeForStatus(answer.status)},
                                       {"op_info", 1}});
                continue;
            }
            batch.uploaded.push_back(cloudPath);
            std::optional<int64_t> modified;
            if (answer.json.is_object() && answer.json.contains("lastModified") && answer.json["lastModified"].is_number_integer())
                modified = answer.json["lastModified"].get<int64_t>();
            remember(relative, modified);
        } else if (!wasKnown) {
            remember(relative, c->second.modified);
        } else if (inLocal && inCloud) {
            known[relative]["local"] = l->second.modified;
            known[relative]["cloud"] = c->second.modified;
        }
    }
}

// A folder no longer subscribed: the local copies still as they were when last in step with the cloud go,
// then the folders left empty; a file changed here since is kept.
void removeLocalCopies(const fs::path& localRoot, const nlohmann::json& known)
{
    if (!known.is_object())
        return;
    std::error_code error;
    std::vector<std::string> folders;
    for (const auto& [relative, record] : known.items()) {
        if (relative.find("..") != std::string::npos)
            continue;
        if (record.value("folder", false)) {
            folders.push_back(relative);
            continue;
        }
        struct stat info {};
        auto localPath = localRoot / relative;
        if (::lstat(localPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        auto modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        if (record.value("local", int64_t(-1)) == modified && record.value("size", int64_t(-1)) == info.st_size)
            fs::remove(localPath, error);
    }
    std::sort(folders.rbegin(), folders.rend());  // the deepest first
    for (const auto& relative : folders)
        fs::remove(localRoot / relative, error);  // only when empty
    fs::remove(localRoot, error);
}

}  // namespace

void FakeSyncCloudMirror::stopWaiting() { g_stopWaiting = true; }

int FakeSyncCloudMirror::skipCodeForStatus(int httpStatus)
{
    switch (httpStatus) {
    case 403: return 20002;  // no permission
    case 413: return 30006;  // too large
    case 423: return 20001;  // locked
    case 507: return 30008;  // out of space
    case 429:
    case 503: return 40503;
    case 0: return 40;       // no answer: no connection
    default: return 10;
    }
}

nlohmann::json FakeSyncCloudMirror::runBatch(const std::string& driveId, const nlohmann::json& drive,
                                             const nlohmann::json& subscriptions, const nlohmann::json& connected,
                                             nlohmann::json& mirror, const nlohmann::json& control)
{
    Batch batch;
    batch.diskFull = control.value("disk_full", false);
    auto domain = drive.value("domain", std::string());
    auto token = drive.value("oauth_token", std::string());
    auto offline = drive.value("offline_path", std::string());
    if (!mirror.is_object())
        mirror = nlohmann::json::object();
    if (!offline.empty() && mirror.contains("offline") && mirror["offline"].is_object()) {
        std::vector<std::string> dropped;
        for (const auto& [root, known] : mirror["offline"].items())
            if (!subscriptions.is_object() || !subscriptions.contains(root))
                dropped.push_back(root);
        for (const auto& root : dropped) {
            auto relative = root.starts_with("/") ? root.substr(1) : root;
            if (relative.find("..") == std::string::npos)
                removeLocalCopies(fs::path(offline) / relative, mirror["offline"][root]);
            mirror["offline"].erase(root);
        }
    }
    if (!domain.empty() && (subscriptions.size() > 0 || connected.size() > 0)) {
        Cloud cloud(domain, token);
        if (!offline.empty() && subscriptions.is_object()) {
            for (const auto& [root, details] : subscriptions.items()) {
                auto relative = root.front() == '/' ? root.substr(1) : root;
                if (relative.find("..") != std::string::npos)
                    continue;
                std::vector<std::string> excluded;
                if (details.is_object() && details.contains("excluded_paths"))
                    for (const auto& path : details["excluded_paths"])
                        if (path.is_string())
                            excluded.push_back(path.get<std::string>());
                mirrorFolder(cloud, root, fs::path(offline) / relative, excluded, mirror["offline"][root], batch);
            }
        }
        if (connected.is_object())
            for (const auto& [cloudPath, folder] : connected.items()) {
                auto local = folder.value("local_path", std::string());
                if (!local.empty() && fs::path(local).is_absolute())
                    mirrorFolder(cloud, connectedCloudFolder(cloud, cloudPath), local, {}, mirror["connected"][cloudPath], batch);
            }
    }
    if (control.contains("add_skips") && control["add_skips"].is_array()) {
        auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        for (const auto& skip : control["add_skips"])
            if (skip.is_object() && skip.value("drive_id", "") == driveId)
                batch.skips.push_back({{"path", skip.value("path", "")},
                                       {"skip_time", now},
                                       {"location_id", skip.value("location_id", 0)},
                                       {"skip_code", skip.value("skip_code", 10)},
                                       {"op_info", skip.value("op_info", 1)}});
    }
    return {{"status", batch.status}, {"uploaded", batch.uploaded}, {"downloaded", batch.downloaded}, {"skips", batch.skips}};
}
