/*
 * Turns a metadata request for one path into a Lookup, either blocking the caller or handing the
 * result to a completion. The two blocking overloads meet in lookUp, which waits on a promise that
 * the requester's callback fulfils; the asynchronous overload has the callback build the result
 * itself. Both ways end in lookupOf, so status and body are judged alike.
 */
#include "FileSystem/Metadata/Providers/OVFileMetadata.h"

#include <future>

#include <nlohmann/json.hpp>

#include "Common/Unicode/Unicode.h"

OVFileMetadata::OVFileMetadata(std::shared_ptr<const OVRequesterFactory> requesterFactory)
    : m_requesterFactory(std::move(requesterFactory))
{
}

std::optional<OrvaneDriveFile> OVFileMetadata::fileFromMetadataForPath(const std::string& path)
{
    return lookUp(path, std::nullopt).file;
}

OVFileMetadata::Lookup OVFileMetadata::fileFromMetadataForPath(const std::string& path, std::chrono::duration<double> limit)
{
    return lookUp(path, limit);
}

OVFileMetadata::Lookup OVFileMetadata::lookUp(const std::string& path, std::optional<std::chrono::duration<double>> limit)
{
    if (!m_requesterFactory)
        return {};
    auto requester = m_requesterFactory->fileLockRequester();
    // The completion may come after this call gave up waiting (or on this very thread, before the wait):
    // the promise is shared with it and set once.
    auto answer = std::make_shared<std::promise<OVResponseObject>>();
    auto answered = answer->get_future();
    requester->requestMetadata(
        path, [answer](const OVResponseObject& response) { answer->set_value(response); }, limit);
    // Without a limit the only wait is get() below, which blocks until the callback has set the
    // promise.
    if (limit) {
        if (answered.wait_for(*limit) != std::future_status::ready)
            return {};  // the requester goes with this scope: a retry it scheduled is not made
    }
    return lookupOf(path, answered.get());
}

void OVFileMetadata::fileFromMetadataForPath(const std::string& path, std::chrono::duration<double> timeout,
                                             Completion completion)
{
    // The completion runs before this function returns, with a default Lookup whose `answered` is
    // false.
    if (!m_requesterFactory) {
        completion({});
        return;
    }
    // The requester's callbacks and retries hold its completion, and the completion holds the requester:
    // it lives until its last attempt came back, and goes with that attempt's callbacks.
    auto requester = m_requesterFactory->fileLockRequester();
    requester->requestMetadata(
        path,
        [requester, path, completion = std::move(completion)](const OVResponseObject& response) {
            completion(lookupOf(path, response));
        },
        timeout);
}

OVFileMetadata::Lookup OVFileMetadata::lookupOf(const std::string& path, const OVResponseObject& response)
{
    // A 404 or a 500 counts as answered, with no file; a missing factory or an expired limit
    // leaves `answered` false instead.
    if (response.statusCode != 200)
        return {true, std::nullopt};
    return {true, serverResponseMetadataCallbackForFile(path, response)};
}

std::optional<OrvaneDriveFile> OVFileMetadata::serverResponseMetadataCallbackForFile(const std::string& path,
                                                                                     const OVResponseObject& response)
{
    return serverResponseMetadataCallbackForFile(path, std::string(response.data.begin(), response.data.end()));
}

std::optional<OrvaneDriveFile> OVFileMetadata::serverResponseMetadataCallbackForFile(const std::string& path,
                                                                                     const std::string& body)
{
    if (body.empty())
        return std::nullopt;
    // With exceptions switched off, malformed text gives a discarded value; a valid array, string
    // or number parses but is turned away by the object check.
    auto object = nlohmann::json::parse(body, nullptr, false);
    if (object.is_discarded() || !object.is_object())
        return std::nullopt;
    OrvaneDriveFile file;
    // An id sent as the number 42 and one sent as the string "42" both become the text 42; an
    // absent key and a null both give none.
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto found = object.find(key);
        if (found == object.end() || found->is_null())
            return std::nullopt;
        return found->is_string() ? found->get<std::string>() : found->dump();
    };
    file.m_groupID = text("id");
    file.m_entryID = text("entryId");
    // A missing or non-numeric field leaves the member as constructed, and the record is still
    // returned.
    if (auto size = object.find("size"); size != object.end() && size->is_number())
        file.m_size = size->get<std::int64_t>();
    // Milliseconds become seconds with their fraction kept: 1700000000500 gives 1700000000.5.
    if (auto modified = object.find("lastModifiedTimestamp"); modified != object.end() && modified->is_number())
        file.m_modifiedDate = modified->get<double>() / 1000.0;
    // The path is the caller's, not one read from the body; composing it makes a letter plus
    // combining accent equal to the single accented character.
    file.m_path = Unicode::precomposed(path);
    return file;
}
