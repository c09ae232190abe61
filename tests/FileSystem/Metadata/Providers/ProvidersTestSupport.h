// A fake cloud serving a temporary folder, a backend to it, a migrated metadata database and the storage
// API, for the provider tests.
#pragma once

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "FileSystem/Metadata/MetadataStorageMigrator.h"
#include "FileSystem/Metadata/SQLitePureMetadataStorage.h"
#include "FileSystem/Metadata/Providers/CFSWebAPI.h"
#include "FileSystem/Metadata/Providers/DKListingDataProvider.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/RequestIdentificationBackendMiddleware.h"
#include "tests/support/FakeCloud/FakeCloud.h"

class CloudFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A parameterised test's name holds a slash ("Case/3"): one folder, not a parent left behind.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        m_dir = std::filesystem::temp_directory_path() / ("orvane-fs-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "root/Docs/Sub");
        std::filesystem::create_directories(m_dir / "data");
        writeCloudFile("Docs/a.txt", "hello world");
        writeCloudFile("Docs/b.txt", "second");
        auto cloud = fakecloud::FakeCloud::start({m_dir / "root"});
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        auto configuration = std::make_shared<BackendConfiguration>(m_cloud->baseURL(), HeaderMap{{"User-Agent", "test"}},
                                                                    BackendType::cloud);
        m_logger = std::make_shared<Logger>(Logger::Backends{});
        m_backend = BackendFactory::backend(configuration, {std::make_shared<RequestIdentificationBackendMiddleware>()}, m_logger);
        m_api = std::make_unique<CFSWebAPI>(m_backend, [this] { ++m_rejections; });
        auto database = m_dir / "data" / SQLitePureMetadataStorage::kDatabaseFileName;
        auto storage = SQLitePureMetadataStorage::create(database);
        ASSERT_TRUE(storage) << storage.error().message;
        m_storage = std::move(*storage);
        MetadataStorageMigrator migrator(std::move(*SQLiteDatabase::open(database.string())));
        ASSERT_TRUE(migrator.run());
    }
    void TearDown() override
    {
        m_api.reset();
        m_backend.reset();
        m_cloud.reset();
        m_storage.reset();
        std::filesystem::remove_all(m_dir);
    }
    void writeCloudFile(const std::string& relative, const std::string& content)
    {
        std::ofstream out(m_dir / "root" / relative, std::ios::binary);
        out << content;
    }

    std::filesystem::path m_dir;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::shared_ptr<Logger> m_logger;
    BackendPtr m_backend;
    std::unique_ptr<CFSWebAPI> m_api;
    std::unique_ptr<SQLitePureMetadataStorage> m_storage;
    std::atomic<int> m_rejections{0};
};

// A listing data provider over the fixture's cloud, with a clock of the listing cache the test moves.
class ListingProviderFixture : public CloudFixture {
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_provider = std::make_unique<DKListingDataProvider>(DKListingDataProvider::Dependencies{
            .apiClient = *m_api, .metadataDb = *m_storage, .userName = "owner", .delegate = delegate(),
            .now = [this] { return m_now; }});
    }
    void TearDown() override
    {
        m_provider.reset();
        CloudFixture::TearDown();
    }
    // The provider's delegate; none unless a test fixture gives one.
    virtual ListingDataProviderDelegate* delegate() { return nullptr; }
    // The listing requests the cloud received for the folder.
    std::vector<fakecloud::RecordedRequest> listingRequests(const std::string& folder) const
    {
        return m_cloud->requestsTo("/api/v1/fs" + folder);
    }

    DKCacheTimeBasedExpirationPolicy<DKListing>::Clock::time_point m_now{};
    std::unique_ptr<DKListingDataProvider> m_provider;
};
