// The initial-setup file from fixtures: CRLF line ends and blanks around values, section ids and their
// kinds, bad and stray lines, missing and non-UTF-8 files, and the clean-up of the proxy password.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "Components/InitialSetup/OVInitialSetupData.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"

namespace {
// The folder comes from a compile definition, so the tests do not depend on the working directory.
std::filesystem::path fixture(const char* name)
{
    return std::filesystem::path(INITIAL_SETUP_FIXTURES) / name;
}
}  // namespace

TEST(OVConfigData, SectionsKeepFileOrderAndRepeatedIds)
{
    // The text packs the odd cases together: a line before any header, which is dropped, a header
    // with doubled brackets and blanks, which comes down to "drive1", and a header that is never
    // closed.
    auto data = OVConfigData::parseText("stray=before any header\n[[ drive1 ]]\n# note\n\na=1\nb\n[other\nc=x=y\n[drive1]\nd=2");
    ASSERT_FALSE(data.error);
    ASSERT_EQ(data.sections.size(), 3u);  // a repeated id is a section of its own
    EXPECT_EQ(data.sections[0].sectionId, "drive1");
    ASSERT_EQ(data.sections[0].dataItems.size(), 2u);  // the comment and the empty line are dropped
    EXPECT_EQ(data.sections[0].dataItems[0].key, "a");
    EXPECT_EQ(data.sections[0].dataItems[0].value, "1");
    EXPECT_EQ(data.sections[0].dataItems[1].key, "b");  // no "=": the whole line is the key
    EXPECT_EQ(data.sections[0].dataItems[1].value, "");
    EXPECT_EQ(data.sections[1].sectionId, "other");  // without its closing bracket
    // A line is split when it holds exactly one "=". With two, the whole line becomes the key,
    // which then matches no known setting.
    EXPECT_EQ(data.sections[1].dataItems[0].key, "c=x=y");
    EXPECT_EQ(data.sections[2].sectionId, "drive1");
    EXPECT_EQ(data.sections[2].dataItems[0].value, "2");

    EXPECT_TRUE(OVConfigData::parseText("").sections.empty());
    EXPECT_TRUE(OVConfigData::parseText("key=value before any header\n").sections.empty());
}

TEST(InitialSetupData, CrlfAndBlanksAreTrimmedFromKeysAndValues)
{
    auto data = OVInitialSetupData::readFile(fixture("crlf.config"));
    ASSERT_FALSE(data.error);
    ASSERT_EQ(data.drivesData.size(), 1u);
    const auto& drive = data.drivesData[0];
    EXPECT_EQ(drive.driveLabel, std::optional<std::string>("Sales"));
    EXPECT_EQ(drive.username(), std::optional<std::string>("ann"));
    EXPECT_EQ(drive.userDomain(), std::optional<std::string>("acme"));
    EXPECT_TRUE(drive.isAuthTypeSSO());
    ASSERT_TRUE(data.proxyData);
    EXPECT_TRUE(data.proxyData->isProxyEnabled);
    EXPECT_TRUE(data.proxyData->isProxyAuthenticated);
    auto settings = data.proxyData->proxySettings();
    EXPECT_EQ(settings["serverip"], "proxy.local");
    EXPECT_EQ(settings["serverport"], "8080");
    EXPECT_EQ(settings["ppassword"], "secret-pw");  // the line with two "=" sets nothing; the last one wins
    // A drive or a proxy makes a configuration. Settings are asked for separately, and this file
    // has none.
    EXPECT_TRUE(data.hasConfiguration());
    EXPECT_FALSE(data.hasSettingsConfiguration());
}

TEST(InitialSetupData, SectionKindsOrderAndBadLines)
{
    auto data = OVInitialSetupData::readFile(fixture("sections.config"));
    ASSERT_FALSE(data.error);
    // Ids are compared character by character: after "drive" the "1" of "drive10" comes before
    // "2". The kind of a section depends on the case of its id.
    ASSERT_EQ(data.drivesData.size(), 2u);  // "drive10" sorts before "drive2"; "Drive1" is no drive
    EXPECT_EQ(data.drivesData[0].driveLabel, std::optional<std::string>("Ten"));
    EXPECT_EQ(data.drivesData[0].cloudStartPath, std::optional<std::string>("/Team # not a comment"));
    EXPECT_EQ(data.drivesData[1].driveLabel, std::optional<std::string>("Two again"));
    // Without a domain in the section both values are absent, not empty texts.
    EXPECT_FALSE(data.drivesData[1].domainUrl());
    EXPECT_FALSE(data.drivesData[1].userDomain());
    ASSERT_TRUE(data.settingsData);
    EXPECT_EQ(data.settingsData->setLanguage, std::optional<std::string>("de_DE"));
    ASSERT_TRUE(data.proxyData);
    EXPECT_FALSE(data.proxyData->isProxyEnabled);

    auto comments = OVInitialSetupData::readFile(fixture("comments.config"));
    // A file with nothing but comments is read without an error, unlike a missing one, but gives
    // no configuration either.
    EXPECT_FALSE(comments.error);
    EXPECT_TRUE(comments.sections.empty());
    EXPECT_FALSE(comments.hasConfiguration());

    // A language alone does not count as a configuration, so callers that care about it have to
    // ask for the settings as well.
    auto settingsOnly = OVInitialSetupData::parseText("[settings]\nsetLanguage=fr\n");
    EXPECT_TRUE(settingsOnly.hasSettingsConfiguration());
    EXPECT_FALSE(settingsOnly.hasConfiguration());
}

TEST(InitialSetupData, BooleanSpellings)
{
    struct Case {
        const char* value;
        bool expected;
    };
    // Case is ignored, and any spelling outside the accepted words counts as false instead of
    // being an error. That includes "on" and "y", which a user might expect to work.
    for (auto [value, expected] : {Case{"YES", true}, Case{"True", true}, Case{"1", true}, Case{"Enable", true},
                                   Case{"ENABLED", true}, Case{"on", false}, Case{"y", false}, Case{"0", false},
                                   Case{"", false}}) {
        auto data = OVInitialSetupData::parseText(std::string("[proxy]\nisProxyEnabled=") + value + "\n");
        // The section header alone creates the proxy data, so it is there for the empty value too.
        ASSERT_TRUE(data.proxyData);
        EXPECT_EQ(data.proxyData->isProxyEnabled, expected) << value;
    }
}

TEST(InitialSetupData, MissingOrUnreadableFilesGiveNoConfiguration)
{
    TestFolder folder;
    auto missing = OVInitialSetupData::readFile(folder.path() / "initial_setup.config");
    EXPECT_TRUE(missing.error);
    EXPECT_FALSE(missing.hasConfiguration());
    // The bytes 0xff and 0xfe never occur in UTF-8. One bad value rejects the whole file,
    // including its well-formed header.
    std::ofstream(folder.path() / "bad.config") << "[drive1]\ndriveLabel=\xff\xfe\n";
    auto notText = OVInitialSetupData::readFile(folder.path() / "bad.config");
    EXPECT_TRUE(notText.error);
    EXPECT_FALSE(notText.hasDrivesConfiguration());
}

TEST(InitialSetupData, PasswordLeavesTheFileAndItsBackup)
{
    TestFolder folder;
    auto file = folder.path() / OVInitialSetupData::kFileName;
    auto backup = folder.path() / OVInitialSetupData::kBackupFileName;
    // The test works on a copy, because the calls below rewrite and move the file.
    std::filesystem::copy_file(fixture("crlf.config"), file);
    ASSERT_TRUE(removeProxyPasswordLines(file));
    auto data = OVInitialSetupData::readFile(file);
    ASSERT_TRUE(data.proxyData);
    // The line itself is gone, so the password is absent and not just empty. The checks after it
    // show that the other proxy lines and the drive survived the rewrite.
    EXPECT_FALSE(data.proxyData->proxyPassword);
    EXPECT_EQ(data.proxyData->proxyServer, std::optional<std::string>("proxy.local"));
    EXPECT_EQ(data.drivesData.size(), 1u);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask keeps the permission bits: after the rewrite the owner alone may read and write the
    // file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(backupInitialSetupFile(file, backup));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::exists(backup));
    // A missing file counts as success, so the clean-up can be run without checking for the file
    // first.
    EXPECT_TRUE(removeProxyPasswordLines(file));  // missing: nothing to do

    // A file that cannot be moved aside (the backup name is a non-empty folder) is removed instead.
    std::filesystem::copy_file(fixture("crlf.config"), file);
    // The backup from the first move is a regular file and has to go before a folder can take its
    // name.
    std::filesystem::remove(backup);
    // A file cannot be renamed over a folder, and the entry inside keeps the folder from being
    // removed as an empty one.
    std::filesystem::create_directories(backup / "occupied");
    // False says that no backup was made. The file is gone all the same, so a later start does not
    // find the same setup again.
    EXPECT_FALSE(backupInitialSetupFile(file, backup));
    EXPECT_FALSE(std::filesystem::exists(file));
}
