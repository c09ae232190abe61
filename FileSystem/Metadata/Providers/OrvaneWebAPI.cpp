/*
 * Routes storage calls to a registered API and passes its answer back unchanged. Listings,
 * permission checks and stalled-folder notes choose the API by path, a move tests both of its
 * paths, and delete, folder creation and cancelling go to the first entry without asking it. The
 * mutex covers the list alone, so a slow storage call does not hold up other threads.
 */
#include "FileSystem/Metadata/Providers/OrvaneWebAPI.h"

void OrvaneWebAPI::addStorageApi(std::shared_ptr<StorageWebAPI> api)
{
    MutexLock lock(m_mutex);
    // The list is copied, extended and swapped in, not changed in place: a call that kept the
    // earlier pointer goes on walking an unchanged list without the mutex.
    auto apis = std::make_shared<std::vector<std::shared_ptr<StorageWebAPI>>>(*m_storageApis);
    apis->push_back(std::move(api));
    m_storageApis = std::move(apis);
}

std::shared_ptr<const std::vector<std::shared_ptr<StorageWebAPI>>> OrvaneWebAPI::storageApis() const
{
    MutexLock lock(m_mutex);
    return m_storageApis;
}

std::shared_ptr<StorageWebAPI> OrvaneWebAPI::getApiForPath(const std::string& path) const
{
    // Registration order decides: when two entries serve the path, the earlier one wins. Null
    // entries are passed over.
    for (const auto& api : *storageApis())
        if (api && api->canServePath(path))
            return api;
    return nullptr;
}

bool OrvaneWebAPI::canServePath(const std::string& path) const
{
    return getApiForPath(path) != nullptr;
}

std::optional<CFSWebAPIResponse> OrvaneWebAPI::listFolder(const std::string& path, std::optional<std::string>& eTag,
                                                          std::optional<Error>& error)
{
    if (auto api = getApiForPath(path))
        return api->listFolder(path, eTag, error);
    return std::nullopt;
}

std::optional<nlohmann::json> OrvaneWebAPI::checkIfAuthorized(const std::string& user, const std::string& path,
                                                              bool& itemExists, std::optional<Error>& error)
{
    if (auto api = getApiForPath(path))
        return api->checkIfAuthorized(user, path, itemExists, error);
    return std::nullopt;
}

bool OrvaneWebAPI::moveItemAtPath(const std::string& source, const std::string& destination, std::optional<Error>& error)
{
    auto apis = storageApis();
    if (apis->empty())
        return false;
    // With three entries, 0 and 1 are asked and 2 is the fallback; with one entry the loop does
    // not run. A single API must serve both ends, because one call carries out the whole move.
    for (std::size_t index = 0; index + 1 < apis->size(); ++index) {
        const auto& api = (*apis)[index];
        if (api && api->canServePath(source) && api->canServePath(destination))
            return api->moveItemAtPath(source, destination, error);
    }
    const auto& last = apis->back();
    // A null last entry gives false and leaves `error` untouched.
    return last && last->moveItemAtPath(source, destination, error);
}

CFSWebAPIResponse OrvaneWebAPI::deleteItemAtPath(const std::string& path)
{
    auto apis = storageApis();
    // A null first entry counts as no API at all; later entries are not tried in its place.
    if (apis->empty() || !apis->front())
        return unserved(path);
    return apis->front()->deleteItemAtPath(path);
}

CFSWebAPIResponse OrvaneWebAPI::createFolderAtPath(const std::string& path)
{
    auto apis = storageApis();
    if (apis->empty() || !apis->front())
        return unserved(path);
    return apis->front()->createFolderAtPath(path);
}

void OrvaneWebAPI::cancelListingTasks()
{
    auto apis = storageApis();
    if (!apis->empty() && apis->front())
        apis->front()->cancelListingTasks();
}

CFSWebAPIResponse OrvaneWebAPI::unserved(const std::string& path)
{
    // A call nothing answered is a failure: the delete manager would count an answer without error as done.
    CFSWebAPIResponse response;
    response.error = Error::make(kErrorDomain, kNoStorageApi, "No storage API serves " + path);
    return response;
}

bool OrvaneWebAPI::isStalledFolder(const std::string& folder)
{
    auto api = getApiForPath(folder);
    return api && api->isStalledFolder(folder);
}

void OrvaneWebAPI::noteStalledFolder(const std::string& folder)
{
    if (auto api = getApiForPath(folder))
        api->noteStalledFolder(folder);
}
