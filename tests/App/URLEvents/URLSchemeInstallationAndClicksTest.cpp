// The application's side of its URL schemes and notification clicks: the desktop entry and the defaults
// list written by the installation check (in a temporary home), and which notification clicks open an
// address.
#include <gtest/gtest.h>

#include <fstream>

#include "App/Installation/OVInstallationURLSchemeValidator.h"
#include "App/Notifications/UserNotificationCenter.h"
#include "App/Notifications/UserNotificationClickHandler.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "tests/support/TemporaryFolder.h"

TEST(URLSchemeInstallation, WritesTheDesktopEntryAndBothDefaultsKeepingOtherEntries)
{
    TemporaryFolder folder;
    auto bundle = folder.path() / "my $app \"dir\"";
    std::filesystem::create_directories(bundle);
    std::ofstream(bundle / "OrvaneConnect") << "program";
    OVInstallationContext context{bundle, folder.path() / "support", folder.path() / "share" / "applications",
                                  folder.path() / "config" / "mimeapps.list"};
    std::filesystem::create_directories(context.mimeAppsListPath.parent_path());
    std::ofstream(context.mimeAppsListPath) << "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                                               "x-scheme-handler/orvane=old.desktop\nx-scheme-handler/https=browser.desktop\n";
    OVInstallationValidatorCommandsCollector collector;
    OVInstallationURLSchemeValidator validator;
    ASSERT_TRUE(validator.validate(context, collector));
    EXPECT_EQ(collector.commandsCount(), 0u);

    auto entry = readWholeFile(context.applicationsFolder / "com.orvane.OrvaneConnect.desktop");
    ASSERT_TRUE(entry);
    EXPECT_NE(entry->find("MimeType=x-scheme-handler/orvane;x-scheme-handler/orvanecollab;\n"), std::string::npos) << *entry;
    // The quoting rule's backslashes are themselves escaped in a desktop entry.
    EXPECT_NE(entry->find("Exec=\"" + folder.path().string() + "/my \\\\$app \\\\\"dir\\\\\"/OrvaneConnect\" %u\n"), std::string::npos)
        << *entry;
    auto list = readWholeFile(context.mimeAppsListPath);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                     "x-scheme-handler/orvane=com.orvane.OrvaneConnect.desktop\n"
                     "x-scheme-handler/orvanecollab=com.orvane.OrvaneConnect.desktop\n"
                     "x-scheme-handler/https=browser.desktop\n");
    // A second check changes nothing.
    ASSERT_TRUE(validator.validate(context, collector));
    EXPECT_EQ(readWholeFile(context.mimeAppsListPath).value_or(""), *list);

    // A list without the section gets one; a path with a line break gets no entry.
    EXPECT_EQ(OVInstallationURLSchemeValidator::mimeAppsListWithDefaults("[Added Associations]\na=b\n"),
              "[Added Associations]\na=b\n\n[Default Applications]\n"
              "x-scheme-handler/orvane=com.orvane.OrvaneConnect.desktop\n"
              "x-scheme-handler/orvanecollab=com.orvane.OrvaneConnect.desktop\n");
    EXPECT_FALSE(OVInstallationURLSchemeValidator::desktopEntry("/opt/a\nb/OrvaneConnect"));
    EXPECT_NE(OVInstallationURLSchemeValidator::desktopEntry("/opt/100%/OrvaneConnect")->find("/opt/100%%/"), std::string::npos);
}

TEST(NotificationClicks, OpenOnlyHTTPSHelpAddressesAndShowSkippedFiles)
{
    std::vector<std::string> opened;
    int skippedShown = 0;
    auto handler = std::make_shared<UserNotificationClickHandler>(UserNotificationClickHandler::helpHostsForDomain("orvane.com"),
                                                                  [&] { ++skippedShown; },
                                                                  [&](const std::string& url) { opened.push_back(url); });
    UserNotificationCenter center;
    int completions = 0;
    auto click = [&](nlohmann::json userInfo) {
        center.didReceiveNotificationResponse({"t", "b", std::move(userInfo)}, [&] { ++completions; });
    };
    // Without a delegate the click only completes.
    click({{"notificationRedirectPath", "https://help.orvane.com/a"}});
    EXPECT_TRUE(opened.empty());
    center.setDelegate(handler);

    struct Case {
        std::string address;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"https://help.orvane.com/connected-folders", true},
        {"https://HELP.orvane.com:443/x?y=1", true},
        {"http://help.orvane.com/a", false},
        {"https://evil.com/a", false},
        {"https://help.orvane.com.evil.com/", false},
        {"https://acme.orvane.com/a", false},
        {"https://evil.com@help.orvane.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.address);
        auto before = opened.size();
        click({{"notificationRedirectPath", testCase.address}});
        EXPECT_EQ(opened.size(), before + (testCase.opens ? 1 : 0));
    }
    click({{"notificationType", "skippedFiles"}, {"notificationRedirectPath", "https://help.orvane.com/a"}});
    EXPECT_EQ(skippedShown, 1);
    click(nlohmann::json::object());
    click({{"notificationRedirectPath", 5}});
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(completions, static_cast<int>(cases.size()) + 4);
}
