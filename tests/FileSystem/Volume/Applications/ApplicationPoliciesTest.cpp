// Programs as the kernel shows them (executable link, process name, command line, working folder in a
// proc folder of the test's own) against the policies the drive gives them, and the well-known
// applications' checker.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileSystem/Lifecycle/DKApplicationProvider.h"
#include "FileSystem/Volume/Applications/ApplicationChecker.h"
#include "FileSystem/Volume/Applications/DKApplicationPoliciesFactory.h"
#include "FileSystem/Volume/Applications/DKDesktopEntryNames.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// One row of the table. Rows are filled by position, so the order of the fields matters, and a row
// that ends early takes the defaults: an ordinary program that may open and lock, with no warning.
struct Program {
    const char* label;
    std::string executable;          // the target of /proc/<pid>/exe
    std::string comm;                // /proc/<pid>/comm, "" for the executable's name
    std::vector<std::string> arguments;  // /proc/<pid>/cmdline
    // A script named by a relative path is looked up from here, so this matters only for the rows
    // whose command line holds such a path.
    std::string cwd = "/home/user";
    // Expected:
    std::string policyName;
    bool rejectedToOpen = false;
    bool rejectedToLock = false;
    bool readOnlyWarning = false;
    bool office = false;
    bool finder = false;
};

class ApplicationPoliciesTable : public ::testing::Test {
protected:
    // Writes the program as process `pid` into the proc folder.
    void addProcess(int pid, const Program& program)
    {
        // Each process is a folder named after its number, as in the real proc file system. The
        // link calls below throw if the same number is used twice in one test.
        auto folder = m_proc.path() / std::to_string(pid);
        std::filesystem::create_directories(folder);
        // A symbolic link may point to something that does not exist, so none of the programs has
        // to be installed, and a target ending in " (deleted)" can be written as plain text.
        std::filesystem::create_symlink(program.executable, folder / "exe");
        std::filesystem::create_symlink(program.cwd, folder / "cwd");
        // The kernel keeps at most 15 characters of a process name. A file name of 20 characters,
        // "Adobe Photoshop 2024", becomes "Adobe Photoshop" here, so a policy name that still
        // shows the year cannot have come from this file.
        std::string comm = program.comm.empty()
                               ? std::filesystem::path(program.executable).filename().string().substr(0, 15)
                               : program.comm;
        std::ofstream(folder / "comm") << comm << '\n';
        // Every argument ends with a zero byte, the last one included, as the kernel writes them.
        // This keeps an argument with blanks in it, such as "Microsoft Word", in one piece.
        std::ofstream cmdline(folder / "cmdline", std::ios::binary);
        for (const auto& argument : program.arguments)
            cmdline << argument << '\0';
    }

    // A new folder for each test, so process numbers of one test are never seen by another.
    TemporaryFolder m_proc;
};

TEST_F(ApplicationPoliciesTable, EachProgramGetsThePoliciesOfItsName)
{
    // The script rows show how a command line is read. In "python3 -X dev bin/Tool.py" the option
    // takes "dev" as its value, so the script is "bin/Tool.py" and the policy name "tool.py". In
    // the java row "-cp" takes "/x.jar", and the program is what follows "-jar". Code given inline
    // with "-c" has no file, so the process name decides. An interpreter with nothing to run goes
    // by its own name.
    const std::vector<Program> programs = {
        {"a browser never locks", "/usr/lib/firefox-esr/firefox-esr", "", {"firefox-esr"}, "/", "firefox-esr", false, true},
        {"mixed case matches", "/opt/Firefox/Firefox", "", {"Firefox"}, "/", "firefox", false, true},
        {"the file manager is the Finder", "/usr/bin/nautilus", "", {"nautilus", "--gapplication-service"}, "/", "nautilus",
         false, true, false, false, true},
        {"LibreOffice locks and is warned", "/usr/lib/libreoffice/program/soffice.bin", "", {"soffice.bin", "--writer"},
         "/", "soffice.bin", false, false, true, true},
        {"an office program by its own name", "/opt/Office/Microsoft Word", "", {"Microsoft Word"}, "/", "microsoft word",
         false, false, true},
        {"a versioned name by its prefix", "/opt/Adobe/Adobe Photoshop 2024", "", {"x"}, "/", "adobe photoshop 2024",
         false, false, true},
        {"an editor gets the defaults", "/usr/bin/gedit", "", {"gedit", "a.txt"}, "/", "gedit"},
        {"a replaced executable keeps its name", "/usr/bin/gedit (deleted)", "gedit", {"gedit"}, "/", "gedit"},
        {"the drive's list, any case", "/usr/libexec/MDWorker", "", {"MDWorker"}, "/", "mdworker", true},
        {"a script by its path", "/usr/bin/python3.11", "python3", {"/usr/bin/python3", "-u", "/opt/tools/quicklookd"}, "/",
         "quicklookd", true},
        {"a script relative to its folder", "/usr/bin/python3.11", "python3", {"python3", "-X", "dev", "bin/Tool.py"},
         "/srv/app", "tool.py", true},
        {"a module of an interpreter", "/usr/bin/python3.11", "python3", {"python3", "-m", "firefox"}, "/", "firefox", false,
         true},
        {"an archive of java", "/usr/lib/jvm/java-17/bin/java", "java", {"java", "-cp", "/x.jar", "-jar", "/opt/opera"},
         "/", "opera", false, true},
        {"inline code: the name the process took", "/usr/bin/dash", "sophosscand", {"sh", "-c", "scan"}, "/", "sophosscand",
         true, true},
        {"an interpreter with nothing to run", "/usr/bin/bash", "", {"bash"}, "/", "bash"},
    };
    // The names are given in mixed case while policy names are lower case, so the match must
    // ignore case. The list adds to built-in rules: the "quicklookd" row is refused to open
    // without being listed here.
    auto policies = DKApplicationPoliciesFactory::applicationsPoliciesWithExternalProcessesRestrictedToOpen({"MDWorker", "Tool.py"});
    DKApplicationProvider provider(m_proc.path(), {}, {});  // no desktop entries: programs go by their file names
    const ApplicationChecker checker;
    int pid = 100;
    for (const auto& program : programs) {
        addProcess(++pid, program);
        auto application = provider.applicationInformationForPID(pid);
        // Ends the test when nothing was found, because the lines below read through the pointer.
        ASSERT_TRUE(application) << program.label;
        EXPECT_EQ(DKApplicationPolicies::policyName(application), program.policyName) << program.label;
        // The display name keeps the letter case of the file, unlike the policy name: "Firefox"
        // here, "firefox" there.
        EXPECT_EQ(application->name, std::filesystem::path(application->applicationPath).filename().string()) << program.label;
        EXPECT_EQ(policies->isApplicationRejectedToOpen(application), program.rejectedToOpen) << program.label;
        EXPECT_EQ(policies->isApplicationRejectedToLock(application), program.rejectedToLock) << program.label;
        EXPECT_EQ(policies->shouldApplicationShowReadOnlyWindow(application), program.readOnlyWarning) << program.label;
        // A different question from the warning above: the row "Microsoft Word" expects the
        // read-only warning, but without a bundle identifier the checker does not count it here.
        // Only the "soffice.bin" row expects true.
        EXPECT_EQ(checker.isMSApplication(application), program.office) << program.label;
        EXPECT_EQ(checker.isApplication(application, ApplicationType::finder), program.finder) << program.label;
    }
}

// A process that has gone or that may not be inspected is an unknown application: the defaults, at once.
TEST_F(ApplicationPoliciesTable, AnUnknownProcessGetsTheDefaults)
{
    std::filesystem::create_directories(m_proc.path() / "7");  // no executable link: not ours to read
    DKApplicationProvider provider(m_proc.path());
    auto policies = DKApplicationPoliciesFactory::applicationsPoliciesWithExternalProcessesRestrictedToOpen({});
    // Four ways of not being known: 7 has a folder but no executable link, 8 has no folder, and 0
    // and -3 are not the number of any single process.
    for (pid_t pid : {7, 8, 0, -3}) {
        auto application = provider.applicationInformationForPID(pid);
        EXPECT_FALSE(application) << pid;
        // The policies are asked with the empty result itself, so they have to accept having no
        // application and answer with the defaults.
        EXPECT_FALSE(policies->isApplicationRejectedToOpen(application));
        EXPECT_FALSE(policies->isApplicationRejectedToLock(application)) << "an unknown caller locks";
        EXPECT_FALSE(policies->shouldApplicationShowReadOnlyWindow(application));
        EXPECT_FALSE(ApplicationChecker().isMSApplication(application));
    }
    // The real proc folder: this process, and a process id no process has.
    DKApplicationProvider real;
    auto self = real.applicationInformationForPID(::getpid());
    ASSERT_TRUE(self);
    // The name is that of the test program's own file, so renaming the test target means changing
    // it here. At 25 characters it is longer than the kernel's process name can be, which shows
    // that it comes from the executable.
    EXPECT_EQ(self->name, "OrvaneFSApplicationsTests");
    // The number is 1073741808, far above the highest process id Linux hands out (4194304), so no
    // running process can have it by chance.
    EXPECT_FALSE(real.applicationInformationForPID(0x3ffffff0));
}

TEST(ApplicationChecker, MatchesBundleIdentifiersAndExtensionsExactly)
{
    const ApplicationChecker checker;
    // The type is a plain number, so that values which match nothing, such as -1, can be passed as
    // well.
    struct Case {
        const char* bundleID;
        const char* extension;
        int type;
        bool bundle;
        bool extensionMatches;
    };
    // Both comparisons are exact: "com.microsoft.word" fails on one letter's case,
    // "com.microsoft.Word.beta" on its added ending, and "DOC" is not "doc". Numbers 9 and -1
    // answer false to both questions.
    const Case cases[] = {
        {"com.autodesk.AutoCAD.2024", "bak", 3, true, true},
        {"com.autodesk.autocad", "bak", 3, false, true},
        {"com.microsoft.word", "doc", 7, false, true},
        {"com.microsoft.Word", "DOC", 7, true, false},
        {"com.microsoft.Word.beta", "doc", 7, false, true},
        {"", "tmp", 8, true, true},
        {"com.apple.finder", "", 4, true, false},
        {"com.adobe.InDesign", "indd", 2, true, true},
        {"com.adobe.Photoshop", "psd", 9, false, false},
        {"com.adobe.Photoshop", "psd", -1, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checker.isBundleID(c.bundleID, c.type), c.bundle) << c.bundleID << " " << c.type;
        EXPECT_EQ(checker.isExtension(c.extension, c.type), c.extensionMatches) << c.extension << " " << c.type;
        // The combined question needs both halves. The identifier "com.microsoft.Word" with "DOC"
        // matches on the first and fails on the second, so the answer is false. Mind the spelling:
        // this method ends in "Id", the one above in "ID".
        EXPECT_EQ(checker.isBundleId(c.bundleID, c.extension, c.type), c.bundle && c.extensionMatches) << c.bundleID;
    }
    EXPECT_TRUE(checker.isMSApplicationWithBundleID("com.microsoft.Powerpoint"));
    EXPECT_FALSE(checker.isMSApplicationWithBundleID("com.microsoft.Outlook"));
    EXPECT_TRUE(checker.isMSExtension("xls"));
    // The list of extensions holds the older forms: "xls" is in it, "docx" is not.
    EXPECT_FALSE(checker.isMSExtension("docx"));
    // A bundle identifier of the table names the type whatever the program is called.
    auto excel = DKApplicationInformation::applicationInformationWithName("x", "com.microsoft.Excel", "16.0", "16", "/opt/x");
    EXPECT_TRUE(checker.isApplication(excel, ApplicationType::excel));
    // Given an extension too, the check needs it to match as well: the same application passes
    // with "xls" and fails with "xlsx".
    EXPECT_TRUE(checker.isApplication(excel, "xls", ApplicationType::excel));
    EXPECT_FALSE(checker.isApplication(excel, "xlsx", ApplicationType::excel));
}

// Desktop entries give the applications their names: by the program an entry starts (through a link to
// its real place, behind "env" and its settings, or its TryExec), the application itself before one of its
// modes, a user's entry before the system's, and "<name>.bin" under the entry of "<name>". Hidden entries
// and other kinds of entries name nothing; the policies still go by the program's file name.
TEST_F(ApplicationPoliciesTable, DesktopEntriesNameTheApplications)
{
    TemporaryFolder entries;
    auto user = entries.path() / "user/applications";
    auto system = entries.path() / "system/applications";
    std::filesystem::create_directories(user);
    std::filesystem::create_directories(system / "vendor");
    // An office suite whose command is a link to its launcher script, which runs "soffice.bin".
    auto suite = entries.path() / "suite/program";
    std::filesystem::create_directories(suite);
    std::ofstream(suite / "soffice") << "#!/bin/sh\n";
    std::filesystem::permissions(suite / "soffice", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(entries.path() / "bin");
    // The entries below name this link, yet the running program is "soffice.bin". Following the
    // link gives "soffice", and the program's name without ".bin" is also "soffice", so the two
    // meet. The name of the link itself stays usable, as the "/usr/bin/officesuite" case shows.
    std::filesystem::create_symlink(suite / "soffice", entries.path() / "bin/officesuite");
    const std::string launcher = (entries.path() / "bin/officesuite").string();
    auto write = [](const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; };
    // Starts the same program as the next entry but with an option of its own, which makes it one
    // mode of the application. The plain entry must win, so the expected name is "Suite".
    write(system / "suite-writer.desktop",
          "[Desktop Entry]\nType=Application\nName=Suite Writer\nExec=" + launcher + " --writer %U\n");
    write(system / "suite-startcenter.desktop",
          "[Desktop Entry]\nType=Application\nName=Suite\nExec=" + launcher + " %U\n");
    // Lies in a subfolder, which is searched too. It also has a translated name and a second group
    // with a "Name" of its own, neither of which is the entry's name.
    write(system / "vendor/editor.desktop", "# an editor\n[Desktop Entry]\nType=Application\nName=Text Editor\n"
                                            "Name[de]=Texteditor\nExec=gedit %U\n[Desktop Action new]\nName=New Window\n");
    // The text written to the file is "My\sEditor", and "\s" stands for a blank in desktop
    // entries. This entry has an option and the system's has none, yet it wins: the order of the
    // folders counts before the preference for a plain command.
    write(user / "my-editor.desktop", "[Desktop Entry]\nType=Application\nName=My\\sEditor\nExec=gedit --new-window\n");
    // The program is neither the first word, which is "env", nor the setting after it, but the
    // quoted path, whose blank must not split it. TryExec gives a second program name for the same
    // entry.
    write(system / "tool.desktop",
          "[Desktop Entry]\nType=Application\nName=Tool\nExec=env LANG=C \"/opt/my tools/tool\" --x\nTryExec=tool-launcher\n");
    write(system / "hidden.desktop", "[Desktop Entry]\nType=Application\nName=Hidden\nExec=vim\nHidden=true\n");
    // It has an Exec line, but its type is not Application, so "bash" must stay without a name.
    write(system / "link.desktop", "[Desktop Entry]\nType=Link\nName=Web Page\nURL=https://example.test\nExec=bash\n");
    write(system / "notes.txt", "[Desktop Entry]\nType=Application\nName=Not an entry\nExec=gedit\n");

    // The folders are given in order of precedence, the user's first. The last one does not exist,
    // which must be no error.
    DKDesktopEntryNames names({user, system, entries.path() / "missing/applications"});
    struct Case {
        const char* program;
        std::optional<std::string> name;
    };
    // The folder of the program plays no part: "/opt/suite/program/soffice.bin" is found although
    // the entry points into the test's own folder. For "/usr/bin/.bin" nothing is left once the
    // ending is removed, so there is nothing to look up.
    const Case cases[] = {
        {"/opt/suite/program/soffice.bin", "Suite"},
        {"/usr/bin/officesuite", "Suite"},
        {"/usr/bin/gedit", "My Editor"},
        {"/opt/my tools/tool", "Tool"},
        {"/usr/bin/tool-launcher", "Tool"},
        {"/usr/bin/vim", std::nullopt},
        {"/usr/bin/bash", std::nullopt},
        {"/usr/bin/unknown", std::nullopt},
        {"/usr/bin/.bin", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names.nameForProgram(c.program), c.name) << c.program;

    // The provider names the program so; its policies stay those of its file name.
    addProcess(300, {"office", "/opt/suite/program/soffice.bin", "", {"soffice.bin"}, "/", "soffice.bin"});
    DKApplicationProvider provider(m_proc.path(), {}, {user, system});
    auto application = provider.applicationInformationForPID(300);
    ASSERT_TRUE(application);
    // The display name comes from the entry while the policy name still comes from the file. If
    // policies went by "Suite", the read-only warning expected below would depend on what a
    // desktop entry says.
    EXPECT_EQ(application->name, "Suite");
    EXPECT_EQ(DKApplicationPolicies::policyName(application), "soffice.bin");
    EXPECT_TRUE(DKApplicationPoliciesFactory::applicationsPoliciesWithExternalProcessesRestrictedToOpen({})
                    ->shouldApplicationShowReadOnlyWindow(application));
}

}  // namespace
