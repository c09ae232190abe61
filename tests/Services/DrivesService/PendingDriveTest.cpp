// A pending drive shows its entered domain, else the drives table's pending text in the user's language,
// also as its user name.
#include <gtest/gtest.h>

#include "Platform/Localization/LocalizedStrings.h"
#include "Services/DrivesService/PendingDrive.h"

namespace {

// Installs the drives table for one test and removes it again.
class ScopedDrivesTable {
public:
    explicit ScopedDrivesTable(const nlohmann::json& entries) { EXPECT_TRUE(LocalizedStrings::main().installTable("Drives", entries)); }
    ~ScopedDrivesTable() { LocalizedStrings::main().removeTable("Drives"); }
};

}  // namespace

TEST(PendingDrive, WithoutADomainShowsThePendingTextOfTheDrivesTable)
{
    PendingDrive pending;
    pending.driveID = "PENDING-1";
    pending.driveName = "Team";
    EXPECT_EQ(pending.domainUrl(), "Pending...");
    {
        ScopedDrivesTable table(nlohmann::json{{"com.orvane.drives.pending.domain", "En attente..."}});
        EXPECT_EQ(pending.domainUrl(), "En attente...");
        EXPECT_EQ(pending.username(), "En attente...");
        pending.inputDomainUrl = "acme.example.com";
        EXPECT_EQ(pending.domainUrl(), "acme.example.com");
        EXPECT_EQ(pending.username(), "acme.example.com");
    }
}
