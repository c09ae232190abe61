// The appliance device record (equality, URL, JSON both ways) and the device store on a real upload
// database file: saves replace, removal matches the id ignoring letter case but never as a pattern, and
// what was stored is read back after the database is opened again.
#include <gtest/gtest.h>

#include "FileSystem/Metadata/Repositories/SQLRepository.h"
#include "FileSystem/Networking/LoadLocalDevices.h"
#include "FileSystem/Networking/VortiqDeviceSQLiteModel.h"
#include "FileSystem/Transfers/Upload/UploadDatabaseMigrator.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// The fixed address and absent host name leave the id as what tells test devices apart. The
// version has a default because the store refuses to save a device without one.
OVVortiqDevice device(const std::string& id, std::optional<std::string> name = "box",
                      std::optional<std::string> version = "2.1.0")
{
    return std::make_shared<const VortiqDevice>(version, id, "10.0.0.5", name, std::nullopt);
}

// Sorting keeps the comparisons free of the order in which the store returns rows. Expected lists
// must therefore be in byte order, where "dev-b" comes before "dev_c". Duplicates are kept, so a
// save that added a second row for an id would show.
std::vector<std::string> idsOf(const std::vector<OVVortiqDevice>& devices)
{
    std::vector<std::string> ids;
    for (const auto& each : devices)
        ids.push_back(each->deviceId());
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(VortiqDevice, EqualityIgnoresHostNameOnly)
{
    // Arguments are version, id, address, device name, host name. Each comparison below changes
    // exactly one of them, so a failure points at one field.
    VortiqDevice base("2.0.0", "d1", "10.0.0.5", "box", "box.example.com");
    EXPECT_EQ(base, VortiqDevice("2.0.0", "d1", "10.0.0.5", "box", std::nullopt));
    EXPECT_FALSE(base == VortiqDevice(std::nullopt, "d1", "10.0.0.5", "box", "box.example.com"));
    EXPECT_FALSE(base == VortiqDevice("2.0.0", "d1", "10.0.0.6", "box", "box.example.com"));
    EXPECT_FALSE(base == VortiqDevice("2.0.0", "d1", "10.0.0.5", std::nullopt, "box.example.com"));
    EXPECT_FALSE(base == VortiqDevice("2.0.0", "d2", "10.0.0.5", "box", "box.example.com"));
}

TEST(VortiqDevice, UrlUsesHostNameBeforeDeviceName)
{
    EXPECT_EQ(VortiqDevice("2.0.0", "d1", "10.0.0.5", "box", "box.example.com:8443").urlText(),
              "https://box.example.com:8443");
    EXPECT_EQ(VortiqDevice("2.0.0", "d1", "10.0.0.5", "box", std::nullopt).urlText(), "https://box");
}

TEST(VortiqDevice, JsonKeepsAbsentValuesAbsentAndRejectsWrongTypes)
{
    // An explicit null and a missing key both decode to an absent value, and encoding leaves the
    // key out instead of writing null.
    auto minimal = VortiqDevice::fromJson({{"deviceId", "d1"}, {"ipAddress", "10.0.0.5"}, {"version", nullptr}});
    ASSERT_TRUE(minimal);
    EXPECT_FALSE(minimal->version() || minimal->deviceName() || minimal->hostname());
    EXPECT_EQ(minimal->toJson(), (nlohmann::json{{"deviceId", "d1"}, {"ipAddress", "10.0.0.5"}}));

    nlohmann::json full{{"version", "2.0.0"}, {"deviceId", "d1"}, {"ipAddress", "127.0.0.1"},
                        {"deviceName", "box"}, {"hostname", "localhost:8443"}};
    auto decoded = VortiqDevice::fromJson(full);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->toJson(), full);
    // Json objects keep their keys sorted by default, so the text matches whatever order the
    // fields were added in.
    EXPECT_EQ(decoded->toJson().dump(), full.dump());

    // Id and address are required and must be strings. Version and host name may be absent, but a
    // number or a boolean in their place rejects the whole record, as does a top level that is no
    // object.
    for (const auto& broken : {nlohmann::json{{"ipAddress", "10.0.0.5"}},
                               nlohmann::json{{"deviceId", 7}, {"ipAddress", "10.0.0.5"}},
                               nlohmann::json{{"deviceId", "d1"}},
                               nlohmann::json{{"deviceId", "d1"}, {"ipAddress", "10.0.0.5"}, {"version", 2}},
                               nlohmann::json{{"deviceId", "d1"}, {"ipAddress", "10.0.0.5"}, {"hostname", true}},
                               nlohmann::json::array()})
        EXPECT_FALSE(VortiqDevice::fromJson(broken)) << broken.dump();
}

class VortiqDeviceStore : public ::testing::Test {
protected:
    void SetUp() override { reopen(); }

    // Opens the same file again and builds a new repository on it, so that later reads come from
    // what was written to disk and not from objects kept by the earlier repository.
    void reopen()
    {
        repository.reset();
        auto database = UploadDatabaseMigrator::openAndMigrate((folder.path() / "uploads.sqlite").string());
        ASSERT_TRUE(database) << database.error().message;
        // The local result hides the member of the same name, hence the explicit this.
        this->database = *database;
        repository = std::make_shared<SQLRepository<VortiqDeviceSQLiteModel>>(
            std::make_shared<SQLiteDriver<VortiqDeviceSQLiteModel>>(this->database));
    }
    // A failed read also gives an empty list, so the expectation inside is what tells it from an
    // empty store. It cannot be an ASSERT, which needs a function returning void.
    std::vector<std::string> storedIds()
    {
        auto all = repository->findAll();
        EXPECT_TRUE(all);
        return all ? idsOf(*all) : std::vector<std::string>{};
    }

    // Declared first so that it is destroyed last, after the repository and the database that use
    // the file in it.
    TemporaryFolder folder;
    std::shared_ptr<SQLiteDatabase> database;
    std::shared_ptr<SQLRepository<VortiqDeviceSQLiteModel>> repository;
};

TEST_F(VortiqDeviceStore, SavesReplaceAndSurviveReopening)
{
    ASSERT_TRUE(repository->save(device("dev-a")));
    ASSERT_TRUE(repository->save(device("dev-b")));
    // Same id as the first save, with every other field changed. The absent name must overwrite
    // the stored "box", which shows that a save replaces the row instead of merging into it.
    ASSERT_TRUE(repository->save(std::make_shared<const VortiqDevice>("2.2.0", "dev-a", "10.0.0.9", std::nullopt,
                                                                      "a.example.com")));
    reopen();
    EXPECT_EQ(storedIds(), (std::vector<std::string>{"dev-a", "dev-b"}));
    auto found = repository->find("dev-a");
    // The outer check is that the read succeeded, the inner one that a row was found.
    ASSERT_TRUE(found && *found);
    EXPECT_EQ((**found)->ipAddress(), "10.0.0.9");
    EXPECT_EQ((**found)->deviceName(), std::nullopt);
    EXPECT_EQ((**found)->hostname(), "a.example.com");
    EXPECT_EQ((**found)->version(), "2.2.0");
}

TEST_F(VortiqDeviceStore, DeviceWithoutVersionIsRefusedAndNotKept)
{
    EXPECT_FALSE(repository->save(device("dev-a", "box", std::nullopt)));
    EXPECT_TRUE(storedIds().empty());
    // The first check covers the open connection, the one after this covers the file.
    reopen();
    EXPECT_TRUE(storedIds().empty());
}

// Removal by id: letter case is ignored, but wildcards in an id from the cloud match only themselves.
TEST_F(VortiqDeviceStore, RemovalMatchesIdIgnoringCaseNeverAsPattern)
{
    struct Case {
        const char* removed;
        std::vector<std::string> left;
    };
    // As an SQL LIKE pattern "%" would match all three ids, and "dev_a" would match "dev-a"
    // because "_" stands for any one character. Here both leave every row in place, while "dev_c"
    // removes only the row with that very id.
    const std::vector<Case> cases{
        {"dev-b", {"dev-a", "dev_c"}},
        {"DEV-B", {"dev-a", "dev_c"}},
        {"%", {"dev-a", "dev-b", "dev_c"}},
        {"dev-%", {"dev-a", "dev-b", "dev_c"}},
        {"dev_a", {"dev-a", "dev-b", "dev_c"}},
        {"dev_c", {"dev-a", "dev-b"}},
        {"\\", {"dev-a", "dev-b", "dev_c"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.removed);
        for (const char* id : {"dev-a", "dev-b", "dev_c"})
            ASSERT_TRUE(repository->save(device(id)));
        // Removing an id that matches nothing still counts as success, so only the ids left over
        // tell the cases apart.
        ASSERT_TRUE(repository->remove(device(each.removed)));
        reopen();
        EXPECT_EQ(storedIds(), each.left);
        // Empties the store so that the next case starts from the same three rows. The list is
        // read once, before the first removal.
        for (const auto& id : storedIds())
            ASSERT_TRUE(repository->remove(device(id)));
    }
}

TEST_F(VortiqDeviceStore, LoadLocalDevicesReadsTheStoreOrFails)
{
    ASSERT_TRUE(repository->save(device("dev-a")));
    // Unlike the version, the device name may be absent in a stored row.
    ASSERT_TRUE(repository->save(device("dev-b", std::nullopt)));
    reopen();
    // The outer optional stays empty until the callback runs, which separates "never called" from
    // "called with an error". The checks follow without waiting, so the callback must have run by
    // the time perform returns.
    std::optional<Expected<std::vector<OVVortiqDevice>>> result;
    LoadLocalDevices(nullptr, repository).perform([&](auto devices) { result = std::move(devices); });
    ASSERT_TRUE(result && *result);
    EXPECT_EQ(idsOf(**result), (std::vector<std::string>{"dev-a", "dev-b"}));

    reopen();
    // The drop goes through the connection the new repository was built on, so its next read has
    // no table to read from.
    ASSERT_TRUE(database->execute("DROP TABLE VortiqDevice"));
    // Without this, the first result could pass for an answer from the second load.
    result.reset();
    LoadLocalDevices(nullptr, repository).perform([&](auto devices) { result = std::move(devices); });
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
}

}  // namespace
