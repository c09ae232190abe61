// The uninstaller's parts in-process: mimeapps.list loses only the application's entries, removals stay
// inside their folder and never follow a link, the mount table yields only this user's drives below the
// home folder, the localization file's texts, and the helper's one command.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "Components/LanguageSettings/DKLanguageSettings.h"
#include "Components/LanguageSettings/UninstallerStrings.h"
#include "Platform/PropertyList/PropertyList.h"
#include "Platform/FileSystem/MimeAppsListCleaner.h"
#include "Uninstaller/OVUninstallerLocalizationLoader.h"
#include "Uninstaller/PackageRemoval.h"
#include "Uninstaller/SafeRemoval.h"
#include "Uninstaller/UserItemsRemover.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// The desktop file name the cleaner looks for; it has to match a whole entry of the list, not a
// part of one.
constexpr const char* kEntry = "com.orvane.OrvaneConnect.desktop";

// Creates the missing parent folders and replaces an existing file. The stream is a temporary, so
// it is flushed and closed at the end of its statement and the text is on disk for the next call.
void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// lstat looks at the item itself, so a link counts as present even if its target is gone. With
// stat, the checks on the links below would be answered by their targets.
bool isPresent(const std::filesystem::path& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

TEST(MimeAppsListCleaner, RemovesOnlyTheApplicationsEntries)
{
    struct Case {
        const char* name;
        std::string list;
        std::string expected;
    };
    // The expected texts fix the finer rules. A key left without programs loses its whole line; a
    // list that changes is written with a semicolon after each program, so "c.desktop" becomes
    // "c.desktop;". Lines without the entry stay as they are, even without a final line break.
    const Case cases[] = {
        {"our defaults go, others stay",
         "[Default Applications]\nx-scheme-handler/orvane=com.orvane.OrvaneConnect.desktop\n"
         "x-scheme-handler/https=firefox.desktop\nx-scheme-handler/orvanecollab=com.orvane.OrvaneConnect.desktop\n",
         "[Default Applications]\nx-scheme-handler/https=firefox.desktop\n"},
        {"a list keeps the other programs in order",
         "[Added Associations]\ntext/x=a.desktop;com.orvane.OrvaneConnect.desktop;b.desktop;\n",
         "[Added Associations]\ntext/x=a.desktop;b.desktop;\n"},
        {"comments, blank lines and a missing last line break stay", "# mine\n\n[Default Applications]\ntext/plain=gedit.desktop",
         "# mine\n\n[Default Applications]\ntext/plain=gedit.desktop"},
        {"a name that only contains ours stays", "[Default Applications]\ntext/y=com.orvane.OrvaneConnect.desktop.old\n",
         "[Default Applications]\ntext/y=com.orvane.OrvaneConnect.desktop.old\n"},
        {"blanks around the entry", "[Default Applications]\ntext/z = com.orvane.OrvaneConnect.desktop ; c.desktop\n",
         "[Default Applications]\ntext/z =c.desktop;\n"},
        {"empty list", "", ""},
    };
    for (const auto& testCase : cases) {
        // Names the case in a failure message, since all cases fail at the same line.
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(MimeAppsListCleaner::withoutEntry(testCase.list, kEntry), testCase.expected);
    }
}

TEST(SafeRemoval, StaysBelowItsBaseAndNeverFollowsALink)
{
    TemporaryFolder root("uninstall-removal");
    auto base = root / "base";
    auto outside = root / "outside";
    // The file that must survive: it is checked again after each removal that could have reached
    // it through a link.
    writeFile(outside / "keep.txt", "the user's");
    writeFile(base / "data/inner/file", "x");
    // Two links to the same outside folder: one deep inside the tree that is removed, one directly
    // below the base.
    std::filesystem::create_directory_symlink(outside, base / "data/inner/link-to-outside");
    std::filesystem::create_directory_symlink(outside, base / "linked");

    // A folder holding a link to an outside folder: the link goes, the outside folder stays.
    ASSERT_TRUE(SafeRemoval::removeBelow(base, base / "data"));
    EXPECT_FALSE(isPresent(base / "data"));
    EXPECT_TRUE(isPresent(outside / "keep.txt"));

    // A path through a link is refused; the link itself is removed as a link.
    auto through = SafeRemoval::removeBelow(base, base / "linked" / "keep.txt");
    ASSERT_FALSE(through);
    // EINVAL shows that the path itself was refused; a removal that was tried and failed would
    // carry another code.
    EXPECT_EQ(through.error().code, EINVAL);
    EXPECT_TRUE(isPresent(outside / "keep.txt"));
    ASSERT_TRUE(SafeRemoval::removeBelow(base, base / "linked"));
    EXPECT_FALSE(isPresent(base / "linked"));
    EXPECT_TRUE(isPresent(outside / "keep.txt"));

    // Paths not strictly below the base.
    for (const auto& path : {base, base / ".." / "outside", root.path(), std::filesystem::path("relative")}) {
        // Four ways of not being below the base: the base itself, a path that starts with it but
        // climbs out through "..", its parent, and a relative path.
        SCOPED_TRACE(path.string());
        auto removed = SafeRemoval::removeBelow(base, path);
        ASSERT_FALSE(removed);
        EXPECT_EQ(removed.error().code, EINVAL);
    }
    EXPECT_TRUE(isPresent(outside / "keep.txt"));
    EXPECT_TRUE(SafeRemoval::removeBelow(base, base / "never-there")) << "nothing there is no failure";
}

TEST(UserItemsRemover, FindsOnlyThisUsersDrivesBelowTheHomeFolder)
{
    // Lines as in Linux's mountinfo table. The first two qualify. The others fail for one reason
    // each: another user's id, a path outside the home folder, another file system type,
    // "/home/annex" that merely begins with the same letters, the home folder itself, and a line
    // that cannot be parsed. The "shared:5" line also carries an optional field before the dash,
    // which shifts the later ones.
    const std::string table =
        "36 25 0:32 / /home/ann/Orvane/Work rw,nosuid,nodev - fuse.orvanefs orvanefs rw,user_id=1000,group_id=1000\n"
        "37 25 0:33 / /home/ann/Orvane/My\\040Drive rw - fuse.orvanefs orvanefs rw,user_id=1000,group_id=1000,default_permissions\n"
        "38 25 0:34 / /home/ann/Orvane/Bob rw - fuse.orvanefs orvanefs rw,user_id=1001,group_id=1001\n"
        "39 25 0:35 / /tmp/other-test rw - fuse.orvanefs orvanefs rw,user_id=1000,group_id=1000\n"
        "40 25 0:36 / /home/ann/mnt rw - fuse.sshfs host: rw,user_id=1000,group_id=1000\n"
        "41 25 0:37 / /home/annex/Orvane rw - fuse.orvanefs orvanefs rw,user_id=1000,group_id=1000\n"
        "42 25 0:38 / /home/ann rw shared:5 - fuse.orvanefs orvanefs rw,user_id=1000\n"
        "garbage line\n";
    // The table writes a blank as the octal escape \040, which must be decoded to get a usable
    // path: "My\040Drive" becomes "My Drive".
    EXPECT_EQ(UserItemsRemover::drivesMountedBelow(table, "/home/ann", 1000),
              (std::vector<std::string>{"/home/ann/Orvane/Work", "/home/ann/Orvane/My Drive"}));
}

TEST(UninstallerTexts, ComeFromTheLocalizationFileElseEmpty)
{
    TemporaryFolder folder("uninstall-texts");
    auto file = folder / "uninstallerLocalization.plist";
    EXPECT_EQ(OVUninstallerLocalizationLoader(file).loadLanguagePack(), nlohmann::json::object()) << "missing file";
    writeFile(file, "not a property list");
    EXPECT_EQ(OVUninstallerLocalizationLoader(file).loadLanguagePack(), nlohmann::json::object()) << "unreadable file";
    // An array makes a valid property list, so this gets past the parser and is turned down only
    // for not being a dictionary.
    ASSERT_TRUE(PropertyList::writeFile(file, nlohmann::json::array({"a"}), PropertyList::Format::xml));
    EXPECT_EQ(OVUninstallerLocalizationLoader(file).loadLanguagePack(), nlohmann::json::object()) << "not a dictionary";
    // The number is there to show that a value of the wrong type is treated like a missing one:
    // the lookup gives an empty string, not "3".
    ASSERT_TRUE(PropertyList::writeFile(file, {{OVUninstallerLanguageKey::ok, "Gut"}, {"number", 3}}, PropertyList::Format::xml));
    auto pack = OVUninstallerLocalizationLoader(file).loadLanguagePack();
    EXPECT_EQ(OVUninstallerLocalizationLoader::text(pack, OVUninstallerLanguageKey::ok), "Gut");
    EXPECT_EQ(OVUninstallerLocalizationLoader::text(pack, "number"), "");
    EXPECT_EQ(OVUninstallerLocalizationLoader::text(pack, OVUninstallerLanguageKey::failureReason), "");

    // What the application saves replaces the file and reads back the same.
    OVUninstallerLocalizationSaver(file, [] {
        return nlohmann::json{{OVUninstallerLanguageKey::ok, "D'accord"}, {OVUninstallerLanguageKey::failureReason, "Raison"}};
    }).saveLanguagePack();
    pack = OVUninstallerLocalizationLoader(file).loadLanguagePack();
    // Comparing the whole object shows that saving replaces and does not merge: the "number" entry
    // written before is gone. The apostrophe in "D'accord" also has to survive the trip through
    // the file.
    EXPECT_EQ(pack, (nlohmann::json{{OVUninstallerLanguageKey::ok, "D'accord"}, {OVUninstallerLanguageKey::failureReason, "Raison"}}));
}

TEST(UninstallerStrings, WithoutATableEveryTextIsItsDefault)
{
    // No string table is loaded in this test, so each getter has to fall back to the English text
    // built into it.
    EXPECT_EQ(UninstallerStrings::stillBeingUsedAlertMessage(), "Orvane Desktop App is still in use.");
    EXPECT_EQ(UninstallerStrings::stillBeingUsedAlertInformation(), "Please quit Orvane Desktop App and try uninstalling again.");
    EXPECT_EQ(UninstallerStrings::unableToUninstallMessage(), "Unable to uninstall Orvane Desktop App. Error: Authorization failure.");
    EXPECT_EQ(UninstallerStrings::failureDescription(), "Uninstallation was unsuccessful.");
    EXPECT_EQ(UninstallerStrings::failureReason(), "Uninstallation was unsuccessful.");
    EXPECT_EQ(UninstallerStrings::failureRecoverySuggestion(),
              "Make sure that all drives are unmounted and try again. If problem persists, contact Orvane Support.");
    EXPECT_EQ(UninstallerStrings::uninstalledSuccessfully(), "Orvane Desktop App has been uninstalled successfully.");
}

TEST(PackageRemoval, TheHelperRemovesOnlyThePackageThroughPkexec)
{
    // The command is a list of separate arguments with a full path to the program, so the test
    // pins it down word for word and PATH has no say in which dpkg is run. dpkg's --remove leaves
    // the package's configuration files, unlike --purge.
    EXPECT_EQ(PackageRemoval::removalCommand(), (std::vector<std::string>{"/usr/bin/dpkg", "--remove", "orvane-connect"}));
    // pkexec starts the helper with raised rights. The helper gets no arguments, so the caller
    // cannot name another package through this command.
    EXPECT_EQ(PackageRemoval::helperCommand(),
              (std::vector<std::string>{"/usr/bin/pkexec", "/usr/lib/orvane-connect/OrvaneUninstallHelper"}));
}
