// The start-up system checks over a fake root: the FUSE check (device, kernel table, fusermount3's
// setuid bit and version, judged by its exit status) and the single alert it shows.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "App/System/OVFuseKextVerifier.h"
#include "Common/Shell/DKShellCommandRunner.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// The permissions are set by chmod after the write, not at creation, so the umask cannot trim them
// and a setuid bit such as 04000 arrives as given.
void writeFile(const std::filesystem::path& path, const std::string& text, mode_t mode = 0644)
{
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement; a script still open for
    // writing could not be executed.
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
}

// The defaults describe a root with which the verifier finds no problem, so a case changes only
// the piece it is about.
struct FakeRoot {
    bool device = true;
    // "fuse" and "fuseblk" stand on lines of their own. A case below lists only fuseblk and
    // fusectl and expects a problem, so the name must match whole, not as a prefix.
    std::string filesystems = "nodev\tsysfs\n\text4\nnodev\tfuse\n\tfuseblk\n";
    bool program = true;
    mode_t programMode = 04755;
    std::string versionOutput = "fusermount3 version: 3.14.0";
    int versionExit = 0;

    void build(const std::filesystem::path& root) const
    {
        if (device)
            writeFile(root / "dev/fuse", "", 0600);
        // Written even when the text is empty: "nothing at all" means an empty table, not an
        // absent file.
        writeFile(root / "proc/filesystems", filesystems);
        // The program is a real shell script: the defaults print "fusermount3 version: 3.14.0" and
        // exit 0. The output stands between single quotes, so it must not contain one.
        if (program)
            writeFile(root / "usr/bin/fusermount3",
                      "#!/bin/sh\necho '" + versionOutput + "'\nexit " + std::to_string(versionExit) + "\n", programMode);
    }
};

}  // namespace

TEST(FuseKextVerifier, NamesEachMissingPieceInOneAlert)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a setuid-root fusermount3 in the fake root needs root to create";
    struct Case {
        const char* name;
        FakeRoot root;
        bool runsAsRoot;
        std::vector<OVFuseProblem> expected;
    };
    auto with = [](auto change) {
        FakeRoot root;
        change(root);
        return root;
    };
    const Case cases[] = {
        {"all fine", FakeRoot{}, false, {}},
        {"no /dev/fuse", with([](FakeRoot& r) { r.device = false; }), false, {OVFuseProblem::deviceNotOpenable}},
        {"only fuseblk and fusectl listed",
         with([](FakeRoot& r) { r.filesystems = "\tfuseblk\nnodev\tfusectl\n"; }), false,
         {OVFuseProblem::fileSystemNotListed}},
        {"no fusermount3", with([](FakeRoot& r) { r.program = false; }), false, {OVFuseProblem::mountProgramMissing}},
        {"no setuid", with([](FakeRoot& r) { r.programMode = 0755; }), false, {OVFuseProblem::mountProgramNotSetuid}},
        {"no setuid needed as root", with([](FakeRoot& r) { r.programMode = 0755; }), true, {}},
        {"version 2.x", with([](FakeRoot& r) { r.versionOutput = "fusermount version: 2.9.9"; }), false,
         {OVFuseProblem::mountProgramVersion}},
        {"prints 3.x but fails", with([](FakeRoot& r) { r.versionExit = 1; }), false,
         {OVFuseProblem::mountProgramVersion}},
        {"exits 0 printing nothing", with([](FakeRoot& r) { r.versionOutput = ""; }), false,
         {OVFuseProblem::mountProgramVersion}},
        {"nothing at all",
         with([](FakeRoot& r) {
             // With no program there is nothing to test for setuid or version, so only
             // mountProgramMissing is expected for it.
             r.device = false;
             r.filesystems = "";
             r.program = false;
         }),
         false,
         {OVFuseProblem::deviceNotOpenable, OVFuseProblem::fileSystemNotListed, OVFuseProblem::mountProgramMissing}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder root("fuse-root");
        testCase.root.build(root.path());
        std::vector<std::string> alerts;
        // Whether the check runs as root is passed in, not measured, so this test, itself run as
        // root, can still play the ordinary user.
        OVFuseKextVerifier verifier(
            std::make_shared<DKShellCommandRunner>(),
            [&](const std::string& message, const std::string& informative, const std::vector<std::string>&) {
                alerts.push_back(message + "|" + informative);
                return 1000;
            },
            root.path(), testCase.runsAsRoot);
        // The vectors compare in order: device, file system, then program. Both calls come before
        // the alerts are counted, so together they may show just one.
        EXPECT_EQ(verifier.problems(), testCase.expected);
        EXPECT_EQ(verifier.verifyKextVersion(), testCase.expected.empty());
        if (testCase.expected.empty()) {
            EXPECT_TRUE(alerts.empty());
            continue;
        }
        ASSERT_EQ(alerts.size(), 1u);
        for (auto problem : testCase.expected)
            EXPECT_NE(alerts[0].find(toString(problem)), std::string::npos) << alerts[0];
    }
}

TEST(FuseKextVerifier, ParsesTheVersionLine)
{
    EXPECT_EQ(OVFuseKextVerifier::parseVersion("fusermount3 version: 3.14.0\n"), "3.14.0");
    EXPECT_EQ(OVFuseKextVerifier::parseVersion("fusermount version: 2.9.9"), "2.9.9");
    // A line without a version gives an empty string, not an error.
    EXPECT_EQ(OVFuseKextVerifier::parseVersion("usage: fusermount3"), "");
}
