// The registry hands each storage call to the API its rule names: the first that serves the path, the
// first registered, or for a move the first that serves both paths and else the last. Each registered API
// here serves the paths under one prefix and writes down the calls it received.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileSystem/Metadata/Providers/OrvaneWebAPI.h"

namespace {

// Every storage call succeeds and leaves one entry in a log shared by all instances, so a call
// reported as failed was turned down by the registry itself, and the prefix at the head of an
// entry tells which instance received it.
class PrefixStorageAPI final : public StorageWebAPI {
public:
    // The log is kept by reference and must outlive each instance built on it.
    PrefixStorageAPI(std::string prefix, std::vector<std::string>& calls) : m_prefix(std::move(prefix)), m_calls(calls) {}

    // A bare text comparison with no folder boundary: "/a" serves "/ab" as well as "/a/x", and "/"
    // serves every absolute path. Being asked is not recorded, so the log holds only the calls
    // handed over.
    bool canServePath(const std::string& path) const override { return path.starts_with(m_prefix); }
    std::optional<CFSWebAPIResponse> listFolder(const std::string& path, std::optional<std::string>&,
                                                std::optional<Error>&) override
    {
        record("list " + path);
        return CFSWebAPIResponse{};
    }
    // The user is left out of the entry and the exists flag is left as the caller set it; the
    // empty object still counts as an answer, since callers test only has_value().
    std::optional<nlohmann::json> checkIfAuthorized(const std::string&, const std::string& path, bool&,
                                                    std::optional<Error>&) override
    {
        record("rights " + path);
        return nlohmann::json::object();
    }
    bool moveItemAtPath(const std::string& source, const std::string& destination, std::optional<Error>&) override
    {
        record("move " + source + " " + destination);
        return true;
    }
    CFSWebAPIResponse deleteItemAtPath(const std::string& path) override
    {
        record("delete " + path);
        return {};
    }
    CFSWebAPIResponse createFolderAtPath(const std::string& path) override
    {
        record("create " + path);
        return {};
    }
    void cancelListingTasks() override { record("cancel"); }

private:
    // Expected entries must match this text exactly: prefix "/a" and call "list /a/x" give "/a:
    // list /a/x".
    void record(const std::string& call) { m_calls.push_back(m_prefix + ": " + call); }

    const std::string m_prefix;
    std::vector<std::string>& m_calls;
};

struct RegistryCase {
    const char* name;
    std::vector<std::string> prefixes;  // the registered APIs, in order
    // Makes one call and answers whether the registry reported it as done.
    std::function<bool(OrvaneWebAPI&)> call;
    // Compared whole and in order, so a call that also reached a second API, or reached one twice,
    // fails the case.
    std::vector<std::string> calls;  // what the registered APIs received
    bool done;
};

// Done means that a response came back; the error text and the eTag are dropped.
bool listed(OrvaneWebAPI& api, const std::string& path)
{
    std::optional<std::string> eTag;
    std::optional<Error> error;
    return api.listFolder(path, eTag, error).has_value();
}

bool moved(OrvaneWebAPI& api, const std::string& source, const std::string& destination)
{
    std::optional<Error> error;
    return api.moveItemAtPath(source, destination, error);
}

TEST(OrvaneWebAPI, HandsEachCallToTheApiItsRuleNames)
{
    // Most rows register "/b" ahead of "/a" and use paths under "/a", so that the first registered
    // and the first serving differ. In the move from "/a/1" to "/b/2", "/a" serves only the
    // source, "/b" only the destination and "/c" neither, which leaves "/c" as the last.
    const std::vector<RegistryCase> cases = {
        {"listing goes to the first API serving the path",
         {"/b", "/a", "/"},
         [](OrvaneWebAPI& api) { return listed(api, "/a/x"); },
         {"/a: list /a/x"},
         true},
        {"listing no API serves answers none",
         {"/b"},
         [](OrvaneWebAPI& api) { return listed(api, "/c"); },
         {},
         false},
        {"rights go to the API serving the path, not the user",
         {"/b", "/a"},
         [](OrvaneWebAPI& api) {
             // "/b-user" begins with the first registered prefix, so a registry matching on the
             // user would log "/b: rights /a/x" instead.
             bool exists = true;
             std::optional<Error> error;
             return api.checkIfAuthorized("/b-user", "/a/x", exists, error).has_value();
         },
         {"/a: rights /a/x"},
         true},
        {"a delete goes to the first API whatever the path",
         {"/b", "/a"},
         [](OrvaneWebAPI& api) { return !api.deleteItemAtPath("/a/x").error; },
         {"/b: delete /a/x"},
         true},
        {"a delete with no API fails",
         {},
         [](OrvaneWebAPI& api) { return !api.deleteItemAtPath("/a/x").error; },
         {},
         false},
        {"a folder is created by the first API",
         {"/b", "/a"},
         [](OrvaneWebAPI& api) { return !api.createFolderAtPath("/a/new").error; },
         {"/b: create /a/new"},
         true},
        {"a folder creation with no API fails",
         {},
         [](OrvaneWebAPI& api) { return !api.createFolderAtPath("/a/new").error; },
         {},
         false},
        {"a move goes to the first API but the last serving both paths",
         {"/b", "/a", "/c"},
         [](OrvaneWebAPI& api) { return moved(api, "/a/1", "/a/2"); },
         {"/a: move /a/1 /a/2"},
         true},
        {"a move no API serves both paths of goes to the last",
         {"/b", "/a", "/c"},
         [](OrvaneWebAPI& api) { return moved(api, "/a/1", "/b/2"); },
         {"/c: move /a/1 /b/2"},
         true},
        {"one API moves without being asked",
         {"/z"},
         [](OrvaneWebAPI& api) { return moved(api, "/a/1", "/a/2"); },
         {"/z: move /a/1 /a/2"},
         true},
        {"a move with no API fails",
         {},
         [](OrvaneWebAPI& api) { return moved(api, "/a/1", "/a/2"); },
         {},
         false},
        {"cancelling reaches only the first API",
         {"/b", "/a"},
         [](OrvaneWebAPI& api) {
             // The call returns nothing, so the answer is a fixed true and the log alone decides
             // this case.
             api.cancelListingTasks();
             return true;
         },
         {"/b: cancel"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the registry so that it is destroyed after it, as the registered APIs
        // refer to it; a new pair per case keeps entries from carrying over.
        std::vector<std::string> calls;
        OrvaneWebAPI registry;
        for (const auto& prefix : c.prefixes)
            registry.addStorageApi(std::make_shared<PrefixStorageAPI>(prefix, calls));
        // The call has to run before the log is compared; a mismatch here does not stop that
        // second check.
        EXPECT_EQ(c.call(registry), c.done);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST(OrvaneWebAPI, ServesThePathsOfItsApis)
{
    std::vector<std::string> calls;
    OrvaneWebAPI registry;
    EXPECT_FALSE(registry.canServePath("/a"));
    EXPECT_EQ(registry.getApiForPath("/a"), nullptr);
    auto first = std::make_shared<PrefixStorageAPI>("/a", calls);
    auto second = std::make_shared<PrefixStorageAPI>("/", calls);
    registry.addStorageApi(first);
    registry.addStorageApi(second);
    // Both APIs serve "/a/x", so registration order decides; "/b" below matches only "/".
    // Comparing pointers shows that the registered object itself is returned.
    EXPECT_EQ(registry.getApiForPath("/a/x"), first);
    EXPECT_EQ(registry.getApiForPath("/b"), second);
    EXPECT_TRUE(registry.canServePath("/b"));
    // Looking up an API must not make a storage call on it.
    EXPECT_TRUE(calls.empty());
}

}  // namespace
