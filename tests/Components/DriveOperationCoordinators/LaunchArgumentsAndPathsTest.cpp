// Daemon launch arguments, tasks, the mount table reader, mount points, path-component and label rules.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sys/stat.h>

#include "Common/LaunchContext/DKDriveLaunchArguments.h"
#include "Components/DriveOperationCoordinators/DKDriveLabelProvider.h"
#include "Components/DriveOperationCoordinators/DKDriveTasksFactory.h"
#include "Components/DriveOperationCoordinators/MountTable.h"
#include "Components/DriveOperationCoordinators/OVMountPoint.h"
#include "Components/DriveOperationCoordinators/PathComponentValidator.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"

// The daemon receives its settings as flag and value pairs. Writing and reading are checked
// against each other, and the exact vector pins the flag names and their order.
TEST(DriveLaunchArguments, WrittenAndReadBack)
{
    DKDriveLaunchArguments arguments{"ipc:///run/a", "ipc:///run/b", "UUID-1", true};
    auto vector = arguments.arrayRepresentation();
    EXPECT_EQ(vector, (std::vector<std::string>{"-apiEndpoint", "ipc:///run/a", "-notificationsEndpoint", "ipc:///run/b",
                                                "-driveId", "UUID-1", "-notificationsEnabled", "1"}));
    auto read = DKDriveLaunchArguments::launchArguments(vector);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->serverAPIEndpoint, "ipc:///run/a");
    EXPECT_EQ(read->serverNotificationsEndpoint, "ipc:///run/b");
    EXPECT_EQ(read->driveId, "UUID-1");
    EXPECT_FALSE(read->uiNotificationsEnabled);

    // Leaving out the -driveId flag makes the whole parse fail, whereas a flag with an empty value
    // is accepted, as the next case shows. That case also omits -notificationsEnabled, so this
    // flag is optional.
    EXPECT_FALSE(DKDriveLaunchArguments::launchArguments({"-apiEndpoint", "a", "-notificationsEndpoint", "b"}));
    auto empty = DKDriveLaunchArguments::launchArguments({"-apiEndpoint", "", "-notificationsEndpoint", "", "-driveId", ""});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->driveId, "");
}

TEST(DriveTasksFactory, DaemonTaskLanguageAndProgramChoice)
{
    DKDriveTasksFactory::Configuration configuration;
    configuration.apiEndpoint = [] { return std::optional<std::string>("ipc:///a"); };
    // Simulates an endpoint that is not known; the task must still carry its flag, so that the
    // daemon's parser finds it.
    configuration.notificationsEndpoint = [] { return std::optional<std::string>(); };
    configuration.daemonProgram = "/opt/orvane/OrvaneDriveFS";
    auto drive = Drive::make("My Drive", "UUID-1", "/home/u/Orvane/My Drive", "", "", "", "", "", "", std::nullopt);
    DKDriveTasksFactory plain(configuration);
    auto task = plain.connectTask(*drive);
    EXPECT_EQ(task.program, "/opt/orvane/OrvaneDriveFS");
    // Four flag and value pairs make eight arguments, with the values at the odd positions: 3 is
    // the notifications endpoint and 7 the notifications switch.
    ASSERT_EQ(task.arguments.size(), 8u);
    EXPECT_EQ(task.arguments[3], "");   // an absent endpoint is a present, empty value
    EXPECT_EQ(task.arguments[7], "0");

    configuration.languageCode = [] { return std::optional<std::string>("de"); };
    auto withLanguage = DKDriveTasksFactory(configuration).connectTask(*drive);
    // A language code adds one more pair after the first eight, at positions 8 and 9, with the
    // code wrapped in parentheses. Without a code the pair is left out entirely.
    ASSERT_EQ(withLanguage.arguments.size(), 10u);
    EXPECT_EQ(withLanguage.arguments[8], "-AppleLanguages");
    EXPECT_EQ(withLanguage.arguments[9], "(de)");

    auto unmount = plain.forceUnmountTask(*drive);
    EXPECT_EQ(unmount.arguments.back(), "/home/u/Orvane/My Drive");  // one argument, spaces and all

    // With no configured program the environment variable decides. It is unset again before the
    // last check, so that the built-in fallback is reached and later tests in this process don't
    // inherit it.
    configuration.daemonProgram.reset();
    ::setenv(DKDriveTasksFactory::kProgramEnvironmentVariable, "/tmp/fake-daemon", 1);
    EXPECT_EQ(DKDriveTasksFactory(configuration).daemonProgram(), "/tmp/fake-daemon");
    ::unsetenv(DKDriveTasksFactory::kProgramEnvironmentVariable);
    // Compares the file name alone, which leaves open the directory the fallback points to.
    EXPECT_EQ(std::filesystem::path(DKDriveTasksFactory(configuration).daemonProgram()).filename(), "OrvaneDriveFS");
}

TEST(MountTable, ReadsEscapedMountPointsAndFileSystemTypes)
{
    TestFolder folder;
    // The mountinfo format writes a space as the octal escape \040. It also allows optional fields
    // before the dash: the type is the ninth field in the line with shared:30, but the eighth in
    // the tmpfs line, so it has to be located from the dash and not by a fixed position.
    std::ofstream(folder.path() / "mountinfo")
        << "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        << "40 22 0:50 / /home/u/Orvane/My\\040Drive rw,nosuid,nodev shared:30 - fuse.OrvaneDriveFS OrvaneDriveFS rw\n"
        << "41 22 0:51 / /home/u/Orvane/Other rw - tmpfs tmpfs rw\n"
        << "garbage line\n";
    MountTable table(folder.path() / "mountinfo");
    // Four lines give three entries: a malformed line is skipped and doesn't spoil the rest.
    EXPECT_EQ(table.entries().size(), 3u);
    EXPECT_TRUE(table.isFuseMountAt("/home/u/Orvane/My Drive"));
    // A trailing slash makes no difference to the lookup.
    EXPECT_TRUE(table.isFuseMountAt("/home/u/Orvane/My Drive/"));
    // A tmpfs is a mount point but not a FUSE mount, so the two questions get different answers
    // for the same path.
    EXPECT_FALSE(table.isFuseMountAt("/home/u/Orvane/Other"));
    EXPECT_TRUE(table.isMountPoint("/home/u/Orvane/Other"));
    EXPECT_TRUE(table.hasMountAtOrBelow("/home/u/Orvane"));
    // "/home/u/Orvan" is a textual prefix of the mounted paths but not a parent directory.
    // Matching must go by whole components, or an unrelated folder would count as mounted.
    EXPECT_FALSE(table.hasMountAtOrBelow("/home/u/Orvan"));
    EXPECT_TRUE(MountTable().isMountPoint("/"));  // the real table
}

TEST(PathComponents, LabelsBecomeOnePlainComponentUnderThePrivateMountDirectory)
{
    // Joined to a base directory, these would name the base itself, its parent, a nested path or,
    // for "/x", a path that replaces the base altogether.
    for (const char* bad : {"", ".", "..", "a/b", "/x"})
        EXPECT_FALSE(PathComponentValidator::isPlainComponent(bad)) << bad;
    // Common Linux file systems allow 255 bytes in a name, so 256 is one too many.
    EXPECT_FALSE(PathComponentValidator::isPlainComponent(std::string(256, 'a')));
    // Two dots are refused only as the whole component; inside a longer name they are ordinary
    // characters.
    EXPECT_TRUE(PathComponentValidator::isPlainComponent("My Drive ..x"));

    TestFolder folder;
    OVMountPoint mountPoint(folder.path() / "Orvane");
    EXPECT_FALSE(mountPoint.mountPointForLabel(".."));
    auto path = mountPoint.mountPointForLabel("Work");
    ASSERT_TRUE(path);
    ASSERT_TRUE(mountPoint.prepareMountPoint(*path));
    struct stat info {};
    ASSERT_EQ(::stat((folder.path() / "Orvane").c_str(), &info), 0);
    // The mask drops the file type bits. Both the mount directory and the mount point must be open
    // to their owner alone; a default mkdir under a umask of 022 would leave 0755.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(path->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A symbolic link placed as a mount point that leads out of the mount directory is refused.
    std::filesystem::create_directory(folder.path() / "outside");
    std::filesystem::create_directory_symlink(folder.path() / "outside", folder.path() / "Orvane" / "Evil");
    EXPECT_FALSE(mountPoint.prepareMountPoint(folder.path() / "Orvane" / "Evil"));
    // The path is compared after its links are resolved, so Evil counts as outside although its
    // text starts with the base. The base is not below itself either.
    EXPECT_FALSE(PathComponentValidator::canonicalBelow(folder.path() / "Orvane" / "Evil", folder.path() / "Orvane"));
    EXPECT_FALSE(PathComponentValidator::canonicalBelow(folder.path() / "Orvane", folder.path() / "Orvane"));
    EXPECT_TRUE(PathComponentValidator::canonicalBelow(folder.path() / "Orvane" / "Work", folder.path() / "Orvane"));
}

TEST(DriveLabels, ValidatorAndProvider)
{
    // The label is a std::string because one case contains a zero byte, which a C string could not
    // carry.
    struct Case {
        std::string label;
        DKDriveLabelValidationResult expected;
    };
    auto validator = DKDriveLabelValidator::defaultDriveLabelValidator();
    // The zero byte case passes its length of 3, since otherwise the string would end after "a"
    // and be valid. Length is counted in bytes: 250 letters pass, while 84 euro signs of 3 bytes
    // each make 252 and fail.
    for (const auto& [label, expected] : std::vector<Case>{
             {"Work", DKDriveLabelValidationResult::valid},
             {"9 lives (old).v2", DKDriveLabelValidationResult::valid},
             {"\xC3\x89quipe", DKDriveLabelValidationResult::valid},
             {"", DKDriveLabelValidationResult::invalidStructure},
             {" Work", DKDriveLabelValidationResult::invalidStructure},
             {".", DKDriveLabelValidationResult::invalidStructure},
             {"..", DKDriveLabelValidationResult::invalidStructure},
             {"a/b", DKDriveLabelValidationResult::invalidStructure},
             {"a:b", DKDriveLabelValidationResult::invalidStructure},
             {std::string("a\0b", 3), DKDriveLabelValidationResult::invalidStructure},
             {std::string(250, 'a'), DKDriveLabelValidationResult::valid},
             {[] { std::string s; for (int i = 0; i < 84; ++i) s += "\xE2\x82\xAC"; return s; }(),
              DKDriveLabelValidationResult::invalidLength}})
        EXPECT_EQ(validator.isValid(label), expected) << label;

    std::set<std::string> taken = {"acme", "acme (2)", "Sales"};
    // The callback answers true when a label is still free.
    DKDriveLabelProvider provider([&](const std::string& label) { return !taken.contains(label); });
    EXPECT_EQ(provider.labelWithSubdomain("acme", "Team"), std::optional<std::string>("Team"));
    // "Sales" is taken, so the subdomain is tried instead: "acme" and "acme (2)" are taken as
    // well, which leaves "acme (3)".
    EXPECT_EQ(provider.labelWithSubdomain("acme", "Sales"), std::optional<std::string>("acme (3)"));
    EXPECT_EQ(provider.labelWithSubdomain("beta", "bad/label"), std::optional<std::string>("beta"));
    EXPECT_EQ(provider.labelWithSubdomain(std::nullopt, "bad/label"), std::nullopt);
    // The subdomain has to pass validation too, so an unusable one gives no label instead of a
    // numbered variant.
    EXPECT_EQ(provider.labelWithSubdomain("..", std::nullopt), std::nullopt);
}
