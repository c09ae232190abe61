// Folder permissions from the fake cloud: the fixed table of texts, unknown texts and unknown folders
// denied, child folders remembered, expired answers used while they refresh.
#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"

#include "FileSystem/Metadata/Providers/DKPermissionDataProviderFactory.h"

namespace {

struct PermissionCase {
    const char* name;
    std::string body;
    int status;
    int requested;
    bool granted;
};

class PermissionProviderTest : public CloudFixture, public ::testing::WithParamInterface<PermissionCase> {};

}  // namespace

TEST_P(PermissionProviderTest, AnswersByTheTable)
{
    const auto& param = GetParam();
    m_cloud->addFault({.method = "GET", .path = "/rest/public/FsMeta/1.0/Docs", .status = param.status, .body = param.body});
    auto provider = DKPermissionDataProviderFactory::permissionDataProviderWithAPIClient(*m_api);
    std::optional<Error> error;
    EXPECT_EQ(provider->hasPermission(param.requested, "/Docs", "owner", error), param.granted);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PermissionProviderTest,
    ::testing::Values(PermissionCase{"ReadAllowsReading", R"({"permission":"READ"})", 200, 1, true},
                      PermissionCase{"ReadRefusesWriting", R"({"permission":"READ"})", 200, 2, false},
                      PermissionCase{"ReadWriteAllowsBoth", R"({"permission":"READWRITE"})", 200, 3, true},
                      PermissionCase{"ReadWriteRefusesDelete", R"({"permission":"READWRITE"})", 200, 4, false},
                      PermissionCase{"ModifyAllowsAll", R"({"permission":"MODIFY"})", 200, 7, true},
                      PermissionCase{"UnknownTextDenies", R"({"permission":"SUPERUSER"})", 200, 1, false},
                      PermissionCase{"EmptyTextDenies", R"({"permission":""})", 200, 1, false},
                      PermissionCase{"ErrorsDeny", R"({"Errors":{"description":"no"}})", 200, 1, false},
                      PermissionCase{"MissingPartDenies", R"({"other":1})", 200, 1, false},
                      PermissionCase{"UnknownFolderDenies", R"({"error":"not found"})", 404, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// How a check that did not grant the right ended: the service refused it, or the check could not tell.
enum class Outcome { granted, refused, couldNotTell };

struct FailedCheckCase {
    const char* name;
    int status;  // 0: the connection drops before an answer
    std::string body;
    Outcome outcome;
    bool askedAgainAtOnce;  // the next check asks the service again (nothing was kept, nor held back)
};

void PrintTo(const FailedCheckCase& test, std::ostream* out) { *out << test.name; }

class FailedCheckTest : public CloudFixture, public ::testing::WithParamInterface<FailedCheckCase> {};

}  // namespace

// What the file system answers a creation with depends on it: a refusal is "Permission denied", a check
// that could not tell an input/output error. Only a request left unanswered keeps the folder from being
// asked again at once; a refusal or a failure the service answered is asked again at the next check.
TEST_P(FailedCheckTest, TellsARefusalFromACheckThatCouldNotTell)
{
    const auto& param = GetParam();
    fakecloud::Fault fault;
    fault.method = "GET";
    fault.path = "/rest/public/FsMeta/1.0/Docs";
    fault.status = param.status;
    fault.body = param.body;
    fault.dropConnection = param.status == 0;
    m_cloud->addFault(std::move(fault));
    auto provider = DKPermissionDataProviderFactory::permissionDataProviderWithAPIClient(*m_api);
    std::optional<Error> error;
    const bool allowed = provider->hasPermission(2, "/Docs", "owner", error);
    const Outcome outcome = allowed && !error                                       ? Outcome::granted
                            : error && !DKPermissionDataProvider::isRefusal(*error) ? Outcome::couldNotTell
                                                                                     : Outcome::refused;
    EXPECT_EQ(static_cast<int>(outcome), static_cast<int>(param.outcome)) << (error ? error->message : "no error");
    error.reset();
    (void)provider->hasPermission(2, "/Docs", "owner", error);
    EXPECT_EQ(m_cloud->requestsTo("/rest/public/FsMeta/1.0/Docs").size(), param.askedAgainAtOnce ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FailedCheckTest,
    ::testing::Values(FailedCheckCase{"ReadOnly", 200, R"({"permission":"READ"})", Outcome::refused, false},
                      FailedCheckCase{"ErrorsAnswer", 200, R"({"Errors":{"description":"no"}})", Outcome::refused, true},
                      FailedCheckCase{"Forbidden", 403, R"({"error":"forbidden"})", Outcome::refused, true},
                      FailedCheckCase{"UnknownFolder", 404, R"({"error":"not found"})", Outcome::refused, true},
                      FailedCheckCase{"ServerError", 500, R"({"error":"down"})", Outcome::couldNotTell, true},
                      FailedCheckCase{"NotADictionary", 200, "[1]", Outcome::couldNotTell, true},
                      FailedCheckCase{"ConnectionDropped", 0, "", Outcome::couldNotTell, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudFixture, ChildFoldersAreRememberedAndExpiredAnswersRefreshInTheBackground)
{
    m_cloud->addFault({.method = "GET", .path = "/rest/public/FsMeta/1.0/Docs", .status = 200, .times = 1,
                       .body = R"({"permission":"RWD","folders":[{"name":"Sub","permission":"READ"},{"name":"..","permission":"RWD"},{"name":"x"}]})"});
    auto now = DKPermissionDataProvider::Clock::time_point{};
    auto provider = DKPermissionDataProviderFactory::permissionDataProviderWithAPIClient(*m_api, [&] { return now; });
    std::optional<Error> error;
    EXPECT_TRUE(provider->hasPermission(4, "/Docs", "owner", error));
    const auto asked = m_cloud->requests().size();
    EXPECT_TRUE(provider->hasPermission(1, "/docs/sub", "owner", error));  // from the child record
    EXPECT_FALSE(provider->hasPermission(2, "/Docs/Sub", "owner", error));
    EXPECT_EQ(m_cloud->requests().size(), asked);

    m_cloud->addFault({.method = "GET", .path = "/rest/public/FsMeta/1.0/Docs", .status = 200, .times = 1,
                       .body = R"({"permission":"READ"})"});
    now += std::chrono::seconds(11);
    EXPECT_TRUE(provider->hasPermission(4, "/Docs", "owner", error));  // the old answer while refreshing
    provider->waitForRefreshes();
    EXPECT_FALSE(provider->hasPermission(4, "/Docs", "owner", error));
}

// A folder the user has just made has its parent's rights without a question, for as long as a child
// folder's rights from its parent's answer are kept; then the cloud is asked (in the background, the old
// rights answering meanwhile). Under a folder whose rights are not kept, nothing is assumed.
TEST_F(CloudFixture, AFolderJustMadeHasItsParentsRightsUntilItsOwnAreAsked)
{
    std::filesystem::create_directories(m_dir / "root/Docs/New");
    m_cloud->addFault({.method = "GET", .path = "/rest/public/FsMeta/1.0/Docs", .status = 200, .times = 1,
                       .body = R"({"permission":"READWRITE"})"});
    auto now = DKPermissionDataProvider::Clock::time_point{};
    auto provider = DKPermissionDataProviderFactory::permissionDataProviderWithAPIClient(*m_api, [&] { return now; });
    std::optional<Error> error;
    EXPECT_TRUE(provider->hasPermission(2, "/Docs", "owner", error));
    m_cloud->clearRequests();

    provider->noteCreatedFolder("/Docs/New", "/Docs");
    provider->noteCreatedFolder("/Elsewhere/New", "/Elsewhere");  // no rights kept for the parent
    EXPECT_TRUE(provider->hasPermission(2, "/Docs/New", "owner", error));
    EXPECT_FALSE(provider->hasPermission(4, "/Docs/New", "owner", error));  // READWRITE, as its parent
    EXPECT_TRUE(m_cloud->requests().empty());
    EXPECT_FALSE(provider->cachedPermission(2, "/Elsewhere/New").has_value());

    m_cloud->addFault({.method = "GET", .path = "/rest/public/FsMeta/1.0/Docs/New", .status = 200, .times = 1,
                       .body = R"({"permission":"RWD"})"});
    now += std::chrono::seconds(21);
    EXPECT_FALSE(provider->hasPermission(4, "/Docs/New", "owner", error));  // the kept rights meanwhile
    provider->waitForRefreshes();
    EXPECT_EQ(m_cloud->requestsTo("/rest/public/FsMeta/1.0/Docs/New").size(), 1u);
    EXPECT_TRUE(provider->hasPermission(4, "/Docs/New", "owner", error));
}

// Refreshes of many folders wait for one of at most five threads; every one of them runs.
TEST_F(CloudFixture, BackgroundRefreshesRunOnAtMostFiveThreads)
{
    constexpr int kFolders = 12;
    for (int i = 0; i < kFolders; ++i)
        std::filesystem::create_directories(m_dir / "root/Docs" / ("F" + std::to_string(i)));
    m_cloud->rescan();
    auto now = DKPermissionDataProvider::Clock::time_point{};
    auto provider = DKPermissionDataProviderFactory::permissionDataProviderWithAPIClient(*m_api, [&] { return now; });
    std::optional<Error> error;
    ASSERT_TRUE(provider->hasPermission(4, "/Docs", "owner", error));  // the folders' records come with it
    for (int i = 0; i < kFolders; ++i)
        m_cloud->setFolderPermission("/Docs/F" + std::to_string(i), "READ");
    now += DKPermissionDataProviderFactory::kCacheExpirationTimeout + std::chrono::seconds(1);
    m_cloud->clearRequests();
    m_cloud->addFault({.method = "GET", .path = "/rest/public/FsMeta/1.0/Docs/F*", .times = 5, .hold = true});
    for (int i = 0; i < kFolders; ++i)
        EXPECT_TRUE(provider->hasPermission(4, "/Docs/F" + std::to_string(i), "owner", error));  // old answers
    ASSERT_TRUE(m_cloud->waitForHeldRequests(5, std::chrono::seconds(10)));
    // Five threads wait for their answers: nothing else was asked meanwhile.
    EXPECT_EQ(m_cloud->requests().size(), 5u);
    m_cloud->releaseHeldRequests();
    provider->waitForRefreshes();
    EXPECT_EQ(m_cloud->requests().size(), static_cast<size_t>(kFolders));
    for (int i = 0; i < kFolders; ++i)
        EXPECT_FALSE(provider->hasPermission(4, "/Docs/F" + std::to_string(i), "owner", error)) << i;
}

// Offline, an expired answer keeps answering: a refresh that fails leaves it in place, and only a folder
// that was never fetched answers no.
TEST_F(CloudFixture, AFailedRefreshKeepsTheExpiredAnswer)
{
    auto now = DKPermissionDataProvider::Clock::time_point{};
    auto provider = DKPermissionDataProviderFactory::permissionDataProviderWithAPIClient(*m_api, [&] { return now; });
    std::optional<Error> error;
    ASSERT_TRUE(provider->hasPermission(7, "/Docs", "owner", error));
    m_cloud->addFault({.method = "GET", .path = "/rest/public/FsMeta/1.0/*", .dropConnection = true});
    now += DKPermissionDataProvider::kFolderExpiry + std::chrono::seconds(1);
    EXPECT_TRUE(provider->hasPermission(7, "/Docs", "owner", error));
    provider->waitForRefreshes();
    EXPECT_TRUE(provider->hasPermission(7, "/Docs", "owner", error));
    provider->waitForRefreshes();
    error.reset();
    EXPECT_FALSE(provider->hasPermission(1, "/Docs/Sub/Never", "owner", error));
    EXPECT_TRUE(error);
}

// A folder whose rights the service left unanswered is not asked again for a while (the calls queued
// behind the one that waited answer at once), then it is; an answer ends the wait at once.
TEST_F(CloudFixture, AnUnansweredQueryIsNotAskedAgainForAWhile)
{
    auto now = DKPermissionDataProvider::Clock::time_point{};
    auto provider = DKPermissionDataProviderFactory::permissionDataProviderWithAPIClient(*m_api, [&] { return now; });
    m_cloud->addFault({.method = "GET", .path = "/rest/public/FsMeta/1.0/*", .dropConnection = true});
    std::optional<Error> error;
    EXPECT_FALSE(provider->hasPermission(2, "/Docs", "owner", error));
    EXPECT_EQ(m_cloud->requestsTo("/rest/public/FsMeta/1.0/Docs").size(), 1u);
    error.reset();
    EXPECT_FALSE(provider->hasPermission(2, "/docs", "owner", error));
    EXPECT_TRUE(error);
    EXPECT_EQ(m_cloud->requestsTo("/rest/public/FsMeta/1.0/Docs").size(), 1u) << "asked again at once";
    EXPECT_FALSE(provider->hasPermission(2, "/Docs/Sub", "owner", error));  // another folder is asked
    EXPECT_EQ(m_cloud->requestsTo("/rest/public/FsMeta/1.0/Docs/Sub").size(), 1u);

    m_cloud->clearFaults();
    now += DKPermissionDataProvider::kUnansweredRetryAfter;
    EXPECT_TRUE(provider->hasPermission(2, "/Docs", "owner", error));
    EXPECT_EQ(m_cloud->requestsTo("/rest/public/FsMeta/1.0/Docs").size(), 2u);
}
