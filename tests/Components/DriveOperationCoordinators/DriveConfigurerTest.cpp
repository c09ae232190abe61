// Drive configuration with the real connector and the fake daemon: label rules with the drive itself left
// out, the save's real outcome before anything is said, and a drive that was connected reconnected once
// under its new mount point after the save.
#include <gtest/gtest.h>

#include <future>

#include "Components/DriveOperationCoordinators/DKDriveConfigurer.h"
#include "Components/DriveOperationCoordinators/OVMountPoint.h"
#include "tests/Components/DriveOperationCoordinators/ConnectorTestSupport.h"

using namespace std::chrono_literals;
using namespace connectortest;

// The steps share one world and depend on their order: labels are checked while "Sales" is
// pending, a connect and a disconnect leave the drive unmounted, the first save renames it and
// brings it back, and the last save is refused against the name the first one stored.
TEST(DriveConfigurer, LabelRulesSaveOutcomeAndOneReconnection)
{
    ConnectorWorld world("normal");
    ASSERT_TRUE(world.started);
    DKDriveConfigurer::Collaborators parts;
    parts.drivesService = world.service;
    parts.driveConnector = world.connector;
    parts.mountPoint = std::make_shared<OVMountPoint>(world.file("Orvane"));
    // The folder is captured by value, and label and uuid are joined: "Renamed" for UUID-1 gives
    // sync/Renamed-UUID-1.
    parts.offlinePath = [folder = world.file("sync")](const std::string& label, const std::string& uuid) {
        return std::optional<std::string>((folder / (label + "-" + uuid)).string());
    };
    auto configurer = DKDriveConfigurer::create(parts);
    // This entry is what makes "SALES" below count as existing: pending drives take part in the
    // label check, and letter case does not tell two labels apart.
    ASSERT_TRUE(world.service->addPendingDrive({.username = "ann", .domainUrl = "acme.orvane.test", .driveLabel = std::nullopt,
                                                .cloudStartPath = std::nullopt},
                                               "Sales"));
    using Result = DKDriveConfigurationValidationResult;
    struct Case {
        std::string label;
        Result expected;
    };
    // "work" is the drive's own name in another letter case, so it is valid only because that
    // drive is left out. The third label is 251 characters long and is answered by its length
    // although it also ends in a colon.
    for (const auto& [label, expected] : {Case{"work", Result::valid}, Case{"SALES", Result::exists},
                                          Case{std::string(250, 'x') + ":", Result::invalidLength}, Case{".hidden", Result::invalidStructure}}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(configurer->validateWithDrive(*world.drive, label), expected);
    }

    Answer connected;
    world.connector->connect(world.drive, connected.completion());
    ASSERT_TRUE(connected.wait() && connected.outcomes.front().success);
    Answer disconnected;
    world.connector->disconnect(world.drive, false, false, disconnected.completion());
    ASSERT_TRUE(disconnected.wait() && disconnected.outcomes.front().success);

    // The drive is unmounted by now, so the mount awaited after the save can only come from the
    // reconnection.
    configurer->beginConfigurationWithDrive(*world.drive, true);
    std::promise<bool> saved;
    configurer->saveConfigurationWithDrive(world.drive, "Renamed", "", [&](Status status) { saved.set_value(status.has_value()); });
    EXPECT_TRUE(saved.get_future().get());
    auto stored = world.service->loadedDrive("UUID-1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->driveName, "Renamed");
    EXPECT_EQ(stored->mountPoint, (world.file("Orvane") / "Renamed").string());
    EXPECT_EQ(stored->cloudStartPath, "");
    // The save's answer says nothing about the mount, so it is polled for; the details file is
    // read only after that.
    ASSERT_TRUE(eventually([&] { return world.service->isDriveMounted("UUID-1"); }, 30s));
    auto details = nlohmann::json::parse(std::ifstream(world.file("UUID-1.details.json")));
    EXPECT_EQ(details["drive"]["driveName"], "Renamed");

    // The mark is gone: a cancel reconnects nothing; an unusable label is refused before anything is saved.
    configurer->cancelConfigurationWithDrive(stored);
    std::promise<bool> refused;
    configurer->saveConfigurationWithDrive(stored, "a/b", "", [&](Status status) { refused.set_value(status.has_value()); });
    EXPECT_FALSE(refused.get_future().get());
    EXPECT_EQ(world.service->loadedDrive("UUID-1")->driveName, "Renamed");
}
