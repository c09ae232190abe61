/*
 * Answers an image address from a disk cache or through the transport, with a limited number of
 * downloads at once. load() serves a cached file, queues the request when all slots are taken, or
 * takes a slot and calls start(); finished() stores the data and hands the slot to the
 * longest-waiting request. The mutex guards only the running count and the waiting list, while
 * disk access, transport and callbacks run outside it. The loader must be owned by a shared_ptr,
 * because the way back to finished() is a weak reference.
 */
#include "Modules/Networking/ImageLoading/ImageLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "Common/Logger/Logger.h"
#include "Modules/Networking/URLLoading/URLSession.h"

namespace {

constexpr mode_t kCacheFileMode = 0600;
constexpr mode_t kCacheFolderMode = 0700;

// A stable name for an address (64-bit FNV-1a in hexadecimal): the same address finds the same file in
// every run of a program.
std::string nameFor(const std::string& url)
{
    // File names depend on both numbers in this function, so changing either makes files already
    // cached impossible to find.
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : url) {
        hash ^= c;
        // Unsigned multiplication wraps at 64 bits, which the hash relies on.
        hash *= 1099511628211ull;
    }
    // Sixteen digits and the terminator; smaller values are padded with zeros, so names have one
    // length.
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A missing, unreadable or empty file counts as a miss, and the image is fetched again.
std::optional<std::string> readCached(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::string data{std::istreambuf_iterator<char>(stream), {}};
    if (data.empty())
        return std::nullopt;
    return data;
}

// Written beside its place and renamed over it: a reader never sees half a rendition.
void writeCached(const std::filesystem::path& folder, const std::filesystem::path& file, const std::string& data)
{
    std::error_code code;
    // The error code overload does not throw; if the folder cannot be made, the open below fails
    // and nothing is cached.
    std::filesystem::create_directories(folder, code);
    ::chmod(folder.c_str(), kCacheFolderMode);
    // Being in the same folder keeps the rename within one file system, and the added dot and
    // suffix keep the name apart from finished entries.
    auto temporary = folder / ("." + file.filename().string() + ".partial");
    int fd = ::open(temporary.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, kCacheFileMode);
    if (fd < 0)
        return;
    std::size_t done = 0;
    while (done < data.size()) {
        // A write may take only part of the data: if 60,000 of 100,000 bytes go out, the next
        // round offers the remaining 40,000.
        ssize_t count = ::write(fd, data.data() + done, data.size() - done);
        if (count <= 0)
            break;
        done += static_cast<std::size_t>(count);
    }
    ::close(fd);
    // A short write or failed rename drops the partial file. The caller is not told, since it
    // still gets the image from the download.
    if (done != data.size() || ::rename(temporary.c_str(), file.c_str()) != 0)
        ::unlink(temporary.c_str());
}

}  // namespace

ImageLoader::Transport ImageLoader::sessionTransport(const std::filesystem::path& trustedCertificates)
{
    auto configuration = URLSessionConfiguration::ephemeral();
    configuration.additionalTrustedCertificates = trustedCertificates;
    auto session = std::make_shared<URLSession>(configuration, nullptr);
    // The returned function holds the session, which therefore lives as long as a copy of that
    // function does.
    return [session](const std::string& url, const std::map<std::string, std::string>& headers,
                     Completion completion) {
        URLRequest request;
        request.url = url;
        for (const auto& [name, value] : headers)
            request.setValue(value, name);
        auto task = session->dataTask(std::move(request), [completion](std::optional<Bytes> body, std::shared_ptr<const URLResponse> response,
                                                                       std::optional<Error> error) {
            if (error || !body) {
                completion(std::nullopt, error ? error : Error::make(kErrorDomain, -3, "No answer"));
                return;
            }
            // The status becomes the error's code, so a 404 gives code 404, and an answer without
            // a response gives 0.
            if (!response || response->statusCode < 200 || response->statusCode >= 300) {
                int status = response ? response->statusCode : 0;
                completion(std::nullopt, Error::make(kErrorDomain, status,
                                                     "The service answered " + std::to_string(status)));
                return;
            }
            completion(std::string(body->begin(), body->end()), std::nullopt);
        });
        task->resume();
    };
}

ImageLoader::ImageLoader(std::filesystem::path diskCachePath, Transport transport)
    : m_cacheFolder(std::move(diskCachePath) / kCacheNamespace), m_transport(std::move(transport))
{
}

std::filesystem::path ImageLoader::cacheFileFor(const std::string& url) const
{
    // Headers play no part in the name: requests for one address with different headers share one
    // file.
    return m_cacheFolder / nameFor(url);
}

ImageLoader::Fetch ImageLoader::fetch()
{
    // A Fetch that is kept somewhere does not keep the loader alive; once the loader has gone, it
    // reports an error instead of staying silent.
    std::weak_ptr<ImageLoader> weak = weak_from_this();
    return [weak](const std::string& url, const std::map<std::string, std::string>& headers,
                  Completion completion) {
        if (auto self = weak.lock())
            self->load(url, headers, std::move(completion));
        else if (completion)
            completion(std::nullopt, Error::make(kErrorDomain, -4, "The loader has gone"));
    };
}

void ImageLoader::load(const std::string& url, const std::map<std::string, std::string>& headers,
                                  Completion completion)
{
    // The file is read on the calling thread, and on a hit the completion runs before load()
    // returns.
    if (auto cached = readCached(cacheFileFor(url))) {
        if (completion)
            completion(std::move(cached), std::nullopt);
        return;
    }
    Download download{url, headers, std::move(completion)};
    {
        MutexLock lock(m_mutex);
        // Test and increment share one lock, so two callers cannot take the last slot together.
        // The lock is released before start() because a transport that answers at once leads to
        // finished(), which locks the mutex again.
        if (m_running >= kMaximumConcurrentDownloads) {
            m_waiting.push_back(std::move(download));
            return;
        }
        ++m_running;
    }
    start(std::move(download));
}

void ImageLoader::start(Download download)
{
    std::weak_ptr<ImageLoader> weak = weak_from_this();
    auto url = download.url;
    // The transport has to call back exactly once per request, as each call passes on or gives
    // back one slot.
    m_transport(url, download.headers,
                [weak, url, completion = std::move(download.completion)](std::optional<std::string> data, std::optional<Error> error) {
                    // The file is stored before the caller hears of the image. If the loader has
                    // gone, caching is skipped but the caller still gets its answer.
                    if (auto self = weak.lock())
                        self->finished(url, error ? std::nullopt : data);
                    if (completion)
                        completion(std::move(data), std::move(error));
                });
}

void ImageLoader::finished(const std::string& url, const std::optional<std::string>& data)
{
    if (data && !data->empty())
        writeCached(m_cacheFolder, cacheFileFor(url), *data);
    std::optional<Download> next;
    {
        MutexLock lock(m_mutex);
        // A slot handed to a waiting request leaves the count unchanged; it drops only when nobody
        // waits.
        if (m_waiting.empty()) {
            --m_running;
        } else {
            next = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
    }
    if (!next)
        return;
    // A waiting address may have been fetched meanwhile.
    if (auto cached = readCached(cacheFileFor(next->url))) {
        if (next->completion)
            next->completion(std::move(cached), std::nullopt);
        // Passes no data, so nothing is written; the call only moves the unused slot on to the
        // next waiting request or gives it back.
        finished(next->url, std::nullopt);
        return;
    }
    start(std::move(*next));
}
