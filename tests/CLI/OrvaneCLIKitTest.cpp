// Table tests of the tool's parts: request records and their parameters, reply parsers, path shaping,
// mode words and validation texts, the tree help, output, secrets in arguments, local endpoints and
// folders, the ports-file reader and the installer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "App/CommandLineToolInstaller/CommandLineToolInstaller.h"
#include "CLI/Commands/CLIRequestRecords.h"
#include "CLI/Commands/CommandArgumentValues.h"
#include "CLI/Commands/CommandGroups.h"
#include "CLI/Commands/CommandRun.h"
#include "CLI/Commands/Validation.h"
#include "CLI/Comunication/OrvaneDriveClientBuilder.h"
#include "CLI/Comunication/RunningApplications.h"
#include "CLI/Executor/CLICommandError.h"
#include "CLI/Input/LocalFolders.h"
#include "CLI/Input/SecretArguments.h"
#include "CLI/Output/CLILoggerBackend.h"
#include "CLI/Output/Prettifier.h"
#include "Common/CloudPath/CloudPath.h"
#include "Common/FileManager/PathPredicates.h"
#include "Common/IPC/LocalEndpoints.h"
#include "tests/support/TemporaryFolder.h"

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

}  // namespace

// Each record is a plain value holding a method name and a JSON object, so it can be compared
// without an executor or a connection.
TEST(CLIRequestRecords, BuildTheParametersTheApplicationExpects)
{
    struct Case {
        const char* what;
        CLICommand command;
        const char* method;
        json params;
    };
    // An option that is not given is left out of the object rather than sent as null: a proxy with
    // only host and port has two keys, and with mode, user and password five. Switches such as
    // forceSSO are sent even when false. A command without parameters sends an empty object, not
    // null.
    const std::vector<Case> cases{
        {"list drives", CLIRequestRecords::listDrives(), "cli_list_drives", json::object()},
        {"proxy without options", CLIRequestRecords::setProxy(std::nullopt, "host", 8080, std::nullopt, std::nullopt),
         "cli_set_proxy", {{"address", "host"}, {"port", 8080}}},
        {"proxy with everything", CLIRequestRecords::setProxy("disabled", "host", 8080, "u", "p"), "cli_set_proxy",
         {{"address", "host"}, {"port", 8080}, {"proxyMode", "disabled"}, {"username", "u"}, {"password", "p"}}},
        {"pending drive", CLIRequestRecords::addPendingDrive("D", std::nullopt, std::nullopt, std::nullopt, false, false),
         "cli_add_pending_drive", {{"driveName", "D"}, {"forceSSO", false}, {"openSession", false}}},
        {"pending drive with user", CLIRequestRecords::addPendingDrive("D", "ann", "https://d", std::nullopt, true, false),
         "cli_add_pending_drive",
         {{"driveName", "D"}, {"forceSSO", true}, {"openSession", false}, {"username", "ann"}, {"domainUrl", "https://d"}}},
        {"silent drive", CLIRequestRecords::addDrive("D", "ann", "https://d", "/Start", "pw"), "cli_add_drive",
         {{"driveName", "D"}, {"username", "ann"}, {"domainUrl", "https://d"}, {"password", "pw"}, {"cloudStartPath", "/Start"}}},
        {"configure, new name only", CLIRequestRecords::configureDrive("Work", "Home", std::nullopt), "cli_configure_drive",
         {{"driveName", "Work"}, {"newDriveName", "Home"}}},
        {"configure, nothing", CLIRequestRecords::configureDrive("Work", std::nullopt, std::nullopt),
         "cli_configure_drive", {{"driveName", "Work"}}},
        {"offline list, no label", CLIRequestRecords::listOfflineFolders(std::nullopt), "cli_list_offline_folders",
         json::object()},
        {"unsync-all", CLIRequestRecords::unsubscribeAll("D"), "cli_unsubscribe_all", {{"driveName", "D"}}},
        {"bandwidth", CLIRequestRecords::setMaxBandwidth(500, -1), "cli_set_max_bandwidth",
         {{"maxUploadKBps", 500}, {"maxDownloadKBps", -1}}},
        {"sync on", CLIRequestRecords::disableSync(true), "cli_disable_sync", {{"enable", true}}},
        {"shortcut on", CLIRequestRecords::disableKeyboardShortcut("openSearch", true), "cli_disable_keyboard_shortcut",
         {{"shortcutName", "openSearch"}, {"enable", true}}},
        {"double-click off", CLIRequestRecords::toggleDoubleClickCollaboration(false),
         "cli_toggle_double_click_collaboration", {{"enable", false}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.command.method, c.method) << c.what;
        EXPECT_EQ(c.command.params, c.params) << c.what;
    }
    // The port has to travel as a JSON number, not as text.
    EXPECT_TRUE(CLIRequestRecords::setProxy(std::nullopt, "h", 1, std::nullopt, std::nullopt).params["port"].is_number());
}

// Each of these operations has a notification name of its own, so the status of a removal cannot
// end the wait of a connection. The identifier then tells apart two commands of the same kind.
TEST(CLIRequestRecords, LongDriveOperationsWaitForTheirOwnStatus)
{
    const std::vector<std::pair<CLICommand, const char*>> cases{
        {CLIRequestRecords::connectDrive("D"), "cli_drive_connection_status"},
        {CLIRequestRecords::disconnectDrive("D"), "cli_drive_disconnection_status"},
        {CLIRequestRecords::removeDrive("D"), "cli_drive_removal_status"},
        {CLIRequestRecords::addDrive("D", "u", "d", std::nullopt, "p"), "cli_drive_addition_status"},
        {CLIRequestRecords::configureDrive("D", "E", std::nullopt), "cli_drive_configuration_status"},
    };
    for (const auto& [command, notification] : cases) {
        ASSERT_TRUE(command.awaitsNotification());
        EXPECT_EQ(*command.awaitedNotificationName, notification);
        const auto& id = command.commandIdentifier;
        // The usual UUID text: groups of 8, 4, 4, 4 and 12 digits are 32 characters, and four
        // hyphens make 36. The hyphens follow the first four groups, at 8, 8+1+4 = 13, 18 and 23.
        ASSERT_EQ(id.size(), 36u);
        EXPECT_EQ(id[8], '-');
        EXPECT_EQ(id[13], '-');
        EXPECT_EQ(id[18], '-');
        EXPECT_EQ(id[23], '-');
        // The hexadecimal letters are upper case. Identifiers are compared as text, so their case
        // matters.
        EXPECT_EQ(id.find_first_of("abcdef"), std::string::npos) << id;
    }
    // The same arguments still give a new identifier, so a status meant for an earlier command
    // cannot finish a repeated one.
    EXPECT_NE(CLIRequestRecords::connectDrive("D").commandIdentifier, CLIRequestRecords::connectDrive("D").commandIdentifier);
    // Adding a pending drive is answered by its reply alone and has no status to wait for.
    EXPECT_FALSE(CLIRequestRecords::addPendingDrive("D", {}, {}, {}, false, false).awaitsNotification());
}

// A parser turns the reply's object into a value or an error. It looks for a text under "error"
// first, and only without one reads the member where its kind of command has the result.
TEST(CLIRequestRecords, ReplyParsersReadErrorFirstThenTheSuccessMemberOfItsKind)
{
    // One parser of each kind: a text under "status", a list under "payload", a boolean under
    // "enable" and an object under "payload".
    auto status = CLIRequestRecords::enableProxy(true).resultParser;
    auto drives = CLIRequestRecords::listDrives().resultParser;
    auto doubleClick = CLIRequestRecords::showDoubleClickCollaboration().resultParser;
    auto proxy = CLIRequestRecords::showProxy().resultParser;
    // A row sets either value or error. The loop takes the success branch when value is present
    // and otherwise reads error unchecked.
    struct Case {
        const char* what;
        CLICommand::ResultParser parser;
        json answer;
        std::optional<json> value;      // the result, or
        std::optional<std::string> error;  // the failure's message
    };
    const std::string unexpected = "Unexpected response received";
    // What counts is that "error" is a text, not what it says: "" is a failure with an empty
    // message, while 5 is ignored and the status is used. A list has to consist of objects, so a
    // single number among them rejects the whole list, but an empty list is a valid result. The
    // boolean is turned into the words "enabled" and "disabled"; a "yes" is not converted.
    const std::vector<Case> cases{
        {"error text wins", status, {{"error", "Nope"}, {"status", "ok"}}, std::nullopt, "Nope"},
        {"error not text is passed over", status, {{"error", 5}, {"status", "ok"}}, json("ok"), std::nullopt},
        {"empty error text", status, {{"error", ""}}, std::nullopt, ""},
        {"empty error beside status", status, {{"error", ""}, {"status", "ok"}}, std::nullopt, ""},
        {"empty answer", status, json::object(), std::nullopt, unexpected},
        {"status not text", status, {{"status", 1}}, std::nullopt, unexpected},
        {"payload object for a list", drives, {{"payload", json::object()}}, std::nullopt, unexpected},
        {"empty list", drives, {{"payload", json::array()}}, json::array(), std::nullopt},
        {"number in the list", drives, {{"payload", json::array({json::object(), 5})}}, std::nullopt, unexpected},
        {"payload 5", drives, {{"payload", 5}}, std::nullopt, unexpected},
        {"double-click on", doubleClick, {{"enable", true}}, json("enabled"), std::nullopt},
        {"double-click off", doubleClick, {{"enable", false}}, json("disabled"), std::nullopt},
        {"double-click not boolean", doubleClick, {{"enable", "yes"}}, std::nullopt, unexpected},
        {"double-click error", doubleClick, {{"error", "Busy"}, {"enable", true}}, std::nullopt, "Busy"},
        {"proxy object", proxy, {{"payload", {{"address", "h"}}}}, json{{"address", "h"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto outcome = c.parser(c.answer);
        // An empty list is still a present value, so presence and not content picks the branch.
        if (c.value) {
            ASSERT_TRUE(outcome) << c.what << ": " << errorMessage(outcome.error());
            EXPECT_EQ(outcome->value, *c.value) << c.what;
        } else {
            ASSERT_FALSE(outcome) << c.what;
            EXPECT_EQ(errorMessage(outcome.error()), *c.error) << c.what;
        }
    }
    // The error's domain names the command that failed, although the parsing is the same for every
    // command with a status text.
    auto failed = status(json{{"error", "Nope"}});
    EXPECT_EQ(failed.error().domain, "EnableProxyCommandError");
}

// A slash is added only where none stands, so shaping a path twice changes nothing more. Nothing
// else is normalised: "//double" keeps both slashes and "./Docs" becomes "/./Docs".
TEST(CLIRequestRecords, PathShapingAddsAtMostOneSlash)
{
    // The third column applies both steps in turn. From "" the first step makes "/", which already
    // ends in a slash, so the second adds nothing and the result is not "//".
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        // path, leading, leading then trailing
        {"", "/", "/"},
        {"Projects/2024", "/Projects/2024", "/Projects/2024/"},
        {"/Projects/2024", "/Projects/2024", "/Projects/2024/"},
        {"//double", "//double", "//double/"},
        {"./Docs", "/./Docs", "/./Docs/"},
        {"/Projects/Old/", "/Projects/Old/", "/Projects/Old/"},
        {"Shared", "/Shared", "/Shared/"},
        {"/", "/", "/"},
    };
    for (const auto& [path, leading, both] : cases) {
        EXPECT_EQ(CloudPath::withLeadingSlash(path), leading) << path;
        EXPECT_EQ(appendingSlash(CloudPath::withLeadingSlash(path)), both) << path;
    }
    // Without the leading step an empty path still becomes the root.
    EXPECT_EQ(appendingSlash(""), "/");
}

// listText() writes the words as a quoted list that the help and the validation messages show to
// the user, so the order of declaration is visible there.
TEST(CommandArgumentValues, ModesMatchExactlyAndListInDeclarationOrder)
{
    EXPECT_EQ(ModeType::logsMode().listText(), "[\"info\", \"debug\"]");
    EXPECT_EQ(ModeType::autoLaunchMode().listText(), "[\"on\", \"off\"]");
    EXPECT_EQ(ModeType::proxyMode().listText(), "[\"enabled\", \"disabled\"]");
    // The rows hold pointers, so each mode function has to return a reference to an object that
    // outlives the table. The words are compared exactly: another case, a trailing space or an
    // empty word gives no value instead of the nearest mode.
    const std::vector<std::tuple<const ModeType*, std::string, bool>> cases{
        {&ModeType::logsMode(), "info", true},       {&ModeType::logsMode(), "debug", true},
        {&ModeType::logsMode(), "Debug", false},     {&ModeType::logsMode(), "", false},
        {&ModeType::autoLaunchMode(), "on", true},   {&ModeType::autoLaunchMode(), "ON", false},
        {&ModeType::autoLaunchMode(), "off ", false}, {&ModeType::proxyMode(), "disabled", true},
        {&ModeType::proxyMode(), "Enabled", false},
    };
    for (const auto& [mode, word, accepted] : cases)
        EXPECT_EQ(mode->valueFor(word).has_value(), accepted) << word;
}

TEST(Validation, TextsOfTheChecks)
{
    // The rejected word is quoted as it was typed, which makes the trailing space in "off "
    // visible to the user.
    EXPECT_EQ(errorMessage(Validation::incorrectModeError("off ")),
              "\"off \" logs mode is not supported. Supported modes: [\"info\", \"debug\"]");
    EXPECT_EQ(errorMessage(Validation::incorrectAutoLaunchModeError("true")),
              "\"true\" auto-lauch mode is not supported. Supported modes: [\"on\", \"off\"]");
    EXPECT_EQ(errorMessage(Validation::atLeastOneOfOptionsRequiredError({"--a"})), "At least one of \"--a\" is required");
    // The three options are checked in the order user name, domain, password, and only the first
    // missing one is named: with all of them empty the message is about "--username" alone.
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> credentials{
        {"", "", "", "\"--username\" is required."},
        {"u", "", "", "\"--domain\" is required."},
        {"u", "d", "", "\"--password\" is required."},
        {"u", "d", "p", ""},
    };
    for (const auto& [user, domain, password, message] : credentials) {
        auto checked = Validation::credentialsAllPresent(user, domain, password);
        // Success is written as an empty text, so one column of the table covers both outcomes.
        EXPECT_EQ(checked ? std::string() : errorMessage(checked.error()), message);
    }
    // Here the pair as a whole is optional: both empty passes, as do both given. One alone is an
    // error that names the other.
    const std::vector<std::tuple<std::string, std::string, std::string>> pairs{
        {"", "", ""}, {"u", "p", ""}, {"u", "", "\"--password\" is required."}, {"", "p", "\"--username\" is required."}};
    for (const auto& [user, password, message] : pairs) {
        auto checked = Validation::credentialPair(user, password);
        EXPECT_EQ(checked ? std::string() : errorMessage(checked.error()), message);
    }
    // At least one of the two values has to be given; which one does not matter.
    EXPECT_FALSE(Validation::labelOrStartPathPresent("", ""));
    EXPECT_TRUE(Validation::labelOrStartPathPresent("", "/x"));
}

// The help is built by walking the same tree of groups that runs the commands, so the texts
// checked here depend on how buildRoot registers them.
TEST(TreeHelp, IndentsGroupsCommandsAndOptionsAndPaintsOnlyWithColours)
{
    // The command tree cannot be built without an executor, and the executor needs a client and a
    // provider. These two do nothing, because printing help runs no command.
    class NoClient : public CLIClient {
    public:
        bool isConnected() const override { return false; }
        Status connect() override { return {}; }
        void call(const std::string&, const json&, Success, Failure) override {}
        void registerNotificationHandler(NotificationHandler, const std::string&) override {}
    };
    class NoApplications : public RunningApplicationsProviding {
    public:
        std::vector<RunningApplication> runningApplications(const std::string&) const override { return {}; }
    };
    CLICommandsExecutor executor(std::make_shared<NoClient>(), std::make_shared<NoApplications>());
    CommandContext context{executor, "/home/test"};
    // Ignores the action it is given, so even a command that was chosen by the parser would not
    // run.
    TreeGroup::ActionRunner runner = [](const TreeGroup::Action&) {};
    CLI::App app;
    TreeGroup root(app, runner);
    CommandGroups::buildRoot(root, context, runner);

    // The given words are repeated in the usage line; the second argument turns the colours off.
    std::string help = root.helpDescription({"orvanecli", "help"}, false);
    EXPECT_TRUE(help.starts_with("Usage:\n\n    $ orvanecli help\n\nCommands:\n\n    drives\n")) << help;
    // Each level is indented by four more spaces: the group at 4, its command at 8, "Arguments:"
    // at 12 and the argument at 16. An option whose default is an empty text still shows its
    // default, as "[default: ]".
    EXPECT_NE(help.find("\n        configure - Updates specific drive.\n            Arguments:\n"
                        "                driveName - Label associated with drive.\n"
                        "        \n"  // an empty line takes the indentation of every level above it
                        "            Options:\n"
                        "                --cloudStartPath [default: ] - Cloud path to serve as a drive's root.\n"
                        "                --driveName [default: ] - New label to set for a drive.\n        \n"),
              std::string::npos)
        << help;
    // A group inside a group moves its commands one level further in: "max-bandwidth" is at 8,
    // "set" at 12, "Options:" at 16 and the option itself at 20. A group without a description
    // prints its name only, with no dash.
    EXPECT_NE(help.find("\n        max-bandwidth\n            set - Sets bandwidth throttling as specified.\n"
                        "                Options:\n"
                        "                    --maxUploadKBps [default: -1] - Maximum upload throttling. Set 0 for "
                        "unlimited bandwidth.\n"),
              std::string::npos)
        << help;
    // The mode of "logs set" has no descriptor; its help text ends with the modes.
    EXPECT_NE(help.find("\n        set - Changes logging mode. Possible options: [\"info\", \"debug\"]\n    settings\n"),
              std::string::npos)
        << help;
    EXPECT_TRUE(help.ends_with("\n    help\n")) << help;
    // Without colours there must be no escape character anywhere, as the text may go to a file or
    // a pipe.
    EXPECT_EQ(help.find('\x1b'), std::string::npos);

    // Groups are painted green (32), options and arguments blue (34). The reset follows the name
    // directly, so defaults and descriptions keep the terminal's own colour.
    std::string painted = root.helpDescription({"orvanecli", "help"}, true);
    EXPECT_NE(painted.find("    \x1b[32mdrives\x1b[0m\n"), std::string::npos);
    EXPECT_NE(painted.find("\x1b[34m--silent\x1b[0m [default: false]"), std::string::npos);
    EXPECT_NE(painted.find("\x1b[34mdriveName\x1b[0m - Label"), std::string::npos);

    // helpLevel finds the group whose help is wanted from words that end in "help". The words
    // before it have to name nested groups; none before it means the root itself.
    EXPECT_EQ(root.helpLevel({"help"}), &root);
    ASSERT_NE(root.helpLevel({"settings", "help"}), nullptr);
    EXPECT_EQ(root.helpLevel({"settings", "help"})->name(), "settings");
    EXPECT_NE(root.helpLevel({"settings", "sync", "help"}), nullptr);
    // "list" is a command and not a group, so there is no level to show. The same holds for a
    // "help" that stands before the last word, and no words at all are not a request for help.
    EXPECT_EQ(root.helpLevel({"drives", "list", "help"}), nullptr);
    EXPECT_EQ(root.helpLevel({"help", "help"}), nullptr);
    EXPECT_EQ(root.helpLevel({}), nullptr);
}

// The printed form differs from the JSON library's own in having a space before each colon as
// well, so the text is compared character by character.
TEST(CLIOutput, PrettyJSONWithPlainSlashesAndTheFailureLine)
{
    auto text = Prettifier::prettyText(json::array({json{{"path", "/a/b"}, {"n", 1}}}));
    ASSERT_TRUE(text);
    // The members come out in the order of their names, "n" before "path", not in the order in
    // which they were written.
    EXPECT_EQ(*text, "[\n  {\n    \"n\" : 1,\n    \"path\" : \"/a/b\"\n  }\n]");
    // Only the colon between a name and its value gets the extra space. Colons inside the texts
    // have to stay as they are, which a plain replacement over the finished text would not ensure.
    auto colon = Prettifier::prettyText(json{{"a:b", "c: d"}});
    ASSERT_TRUE(colon);
    EXPECT_EQ(*colon, "{\n  \"a:b\" : \"c: d\"\n}");
    // A backslash before a slash in a name stays escaped (printing it as "\/" would lose the backslash).
    auto backslash = Prettifier::prettyText(json{{"path", "a\\/b"}});
    ASSERT_TRUE(backslash);
    EXPECT_EQ(*backslash, "{\n  \"path\" : \"a\\\\/b\"\n}");
    // Reading the output back gives the original four characters: a, backslash, slash, b.
    EXPECT_EQ(json::parse(*backslash)["path"], "a\\/b");
    // An empty list stays on one line, without a line break between the brackets.
    EXPECT_EQ(*Prettifier::prettyText(json::array()), "[]");
    // The byte 0xFF never occurs in UTF-8. Such a text is reported as an error instead of being
    // printed with a replacement character or ending the tool with an exception.
    auto broken = Prettifier::prettyText(json{{"name", std::string("bad\xff")}});
    ASSERT_FALSE(broken);
    EXPECT_EQ(errorMessage(broken.error()), "Unable to decode string");

    // The second argument turns on the red paint (31) around the message. An empty message is
    // painted too, which leaves just the two escape sequences.
    EXPECT_EQ(CommandRun::failureLine(CLICommandError::unexpectedResponse(), false), "Unexpected response received");
    EXPECT_EQ(CommandRun::failureLine(CLICommandError::applicationError(""), true), "\x1b[31m\x1b[0m");
    // A failed execution shows the message of the error it wraps, with no words added.
    EXPECT_EQ(CommandRun::failureLine(CLICommandError::executionFailed(CLICommandError::applicationError("Gone")), true),
              "\x1b[31mGone\x1b[0m");
    // A failed connection, in contrast, puts its own words before the cause.
    EXPECT_EQ(errorMessage(CLICommandError::unableToConnect(Error::make("d", 1, "no socket"))),
              "Unable to connect due to error: no socket");

    // The level number is written as a word: 400 is INFO, 500 DEBUG and 200 ERROR. An empty object
    // is still printed as params, while null leaves that part out.
    EXPECT_EQ(CLILoggerBackend::composeRecord("CLI started", 400, json{{"a", 1}}), "[INFO] CLI started params = {\"a\":1}");
    EXPECT_EQ(CLILoggerBackend::composeRecord("x", 500, json::object()), "[DEBUG] x params = {}");
    EXPECT_EQ(CLILoggerBackend::composeRecord("x", 200, nullptr), "[ERROR] x");
}

// Both ways of giving the value are covered, as the next argument and after an equals sign. The
// option itself and the arguments around it stay, so the log still shows which command was run.
TEST(SecretArguments, PasswordValuesAreMaskedInLoggedArguments)
{
    EXPECT_EQ(SecretArguments::masked({"orvanecli", "drives", "add", "D", "--password", "pw", "--username", "u"}),
              (std::vector<std::string>{"orvanecli", "drives", "add", "D", "--password", SecretArguments::kMask, "--username", "u"}));
    EXPECT_EQ(SecretArguments::masked({"orvanecli", "proxy", "set", "--password=pw", "h", "1"}),
              (std::vector<std::string>{"orvanecli", "proxy", "set", std::string("--password=") + SecretArguments::kMask, "h", "1"}));
    // As the last argument the option has no value to hide, and no mask is added for one.
    EXPECT_EQ(SecretArguments::masked({"orvanecli", "--password"}), (std::vector<std::string>{"orvanecli", "--password"}));
}

// Just two kinds of endpoint pass: the loopback address with a port, and a socket directly in the
// runtime folder.
TEST(LocalEndpoints, OnlyThisSystemsEndpointsAreAccepted)
{
    const fs::path runtime = "/run/user/0/orvane";
    // Ports run from 1 to 65535, written without leading zeros or further characters, so 0, 65536,
    // 080 and 80x are refused. The host has to be the literal address: "localhost" is refused, and
    // so is a longer name that merely begins with the address. A socket path is absolute, hence
    // three slashes, and neither a subfolder nor ".." may lead away from the runtime folder.
    const std::vector<std::pair<std::string, bool>> cases{
        {"tcp://127.0.0.1:5555", true},
        {"tcp://127.0.0.1:65535", true},
        {"tcp://127.0.0.1:0", false},
        {"tcp://127.0.0.1:65536", false},
        {"tcp://127.0.0.1:080", false},
        {"tcp://127.0.0.1:80x", false},
        {"tcp://10.0.0.1:5555", false},
        {"tcp://localhost:5555", false},
        {"tcp://127.0.0.1.evil.example:5555", false},
        {"ipc:///run/user/0/orvane/1-ab-api", true},
        {"ipc:///run/user/0/orvane/sub/1-api", false},
        {"ipc:///run/user/0/orvane/../x", false},
        {"ipc:///tmp/1-api", false},
        {"ipc://relative", false},
        {"ws://127.0.0.1:5555", false},
        {"", false},
    };
    for (const auto& [endpoint, local] : cases)
        EXPECT_EQ(LocalEndpoints::isLocal(endpoint, runtime), local) << endpoint;
}

// A path is resolved first and compared with the home afterwards, so what counts is where it
// really leads and not how it is written.
TEST(LocalFolders, CanonicalFoldersInsideTheHomeOnly)
{
    TemporaryFolder folder;
    fs::path home = folder.path() / "home";
    fs::create_directories(home / "Docs");
    fs::create_directories(folder.path() / "outside");
    // By its text this path lies inside the home, but its target does not. Only resolving the link
    // reveals that.
    fs::create_symlink(folder.path() / "outside", home / "escape");
    using E = LocalFolders::Existence;
    // A ".." within the path is harmless as long as the resolved folder is still inside, and the
    // result no longer contains it.
    auto docs = LocalFolders::canonicalUnderHome((home / "Docs" / ".." / "Docs").string(), home, E::required);
    ASSERT_TRUE(docs);
    EXPECT_EQ(*docs, fs::canonical(home / "Docs").string());
    EXPECT_FALSE(LocalFolders::canonicalUnderHome((home / "escape").string(), home, E::required));
    // The home itself is refused too: a folder has to lie below it.
    EXPECT_FALSE(LocalFolders::canonicalUnderHome(home.string(), home, E::required));
    // Allowing a missing folder does not loosen the rule about the place, so the parent of the
    // home is refused here as well.
    EXPECT_FALSE(LocalFolders::canonicalUnderHome((home / "..").string(), home, E::optional));
    EXPECT_FALSE(LocalFolders::canonicalUnderHome((home / "Gone").string(), home, E::required));
    // A folder that does not exist yet cannot be resolved itself, so its existing parent is, and
    // the name is added to that. The expected path is built the same way because the temporary
    // folder may itself be reached through a link.
    auto gone = LocalFolders::canonicalUnderHome((home / "Gone").string(), home, E::optional);
    ASSERT_TRUE(gone);
    EXPECT_EQ(*gone, (fs::canonical(home) / "Gone").string());
}

// The folder is worked out from the environment of the running application, not from the tool's
// own, because the two may have been started with different settings.
TEST(RunningApplications, ApplicationSupportFolderFollowsTheApplicationsRule)
{
    // The first usable variable wins. An absolute ORVANE_DATA_HOME is taken as it is, without
    // "Orvane" added; a relative one is passed over, so the second row falls to XDG_DATA_HOME and
    // gives "/x/Orvane". With only HOME the usual ".local/share" is put in between.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"ORVANE_DATA_HOME=/d", "XDG_DATA_HOME=/x", "HOME=/h"}, "/d"},
        {{"ORVANE_DATA_HOME=relative", "XDG_DATA_HOME=/x", "HOME=/h"}, "/x/Orvane"},
        {{"HOME=/h"}, "/h/.local/share/Orvane"},
    };
    for (const auto& [environment, expected] : cases)
        EXPECT_EQ(RunningApplicationsProvider::applicationSupportFolderOf(environment, ::getuid()), fs::path(expected));
    // Neither path exists, so nothing can count as running, whichever identifier is asked for.
    RunningApplicationsProvider provider("/nowhere/for/this/test", "/nowhere/ipcPorts.json");
    EXPECT_TRUE(provider.runningApplications("com.orvane.Orvane-Drive").empty());
    EXPECT_TRUE(provider.runningApplications("com.other").empty());
}

// A process can end while its files are read (the read then fails with ESRCH); a file that cannot be read
// (here a folder: EISDIR) stands for it. Such processes are skipped and the others are still found.
TEST(RunningApplications, ProcessesWhoseFilesCannotBeReadAreSkipped)
{
    TemporaryFolder folder;
    const fs::path proc = folder.path() / "proc";
    const fs::path support = folder.path() / "support";
    // Writes one process in the layout of /proc: the link to the executable, the name, the state
    // and the environment. The files named in unreadable are then replaced by folders, which fail
    // to read for root as well, where withdrawn permissions would not.
    auto process = [&](const std::string& pid, bool linked, const std::vector<std::string>& unreadable) {
        fs::create_directories(proc / pid);
        if (linked)
            fs::create_symlink("/opt/orvane/OrvaneConnect", proc / pid / "exe");
        std::ofstream(proc / pid / "comm") << "OrvaneConnect\n";
        std::ofstream(proc / pid / "stat") << pid << " (OrvaneConnect) S 1 1 1";
        // As in the real file, the environment entry ends with a zero byte. Its folder is the one
        // given to the provider below, so the process counts as belonging to this installation.
        std::ofstream(proc / pid / "environ") << "ORVANE_DATA_HOME=" << support.string() << '\0';
        for (const auto& name : unreadable) {
            // The file has to go first, because a folder cannot be created under a name that a
            // file already has.
            fs::remove(proc / pid / name);
            fs::create_directories(proc / pid / name);
        }
    };
    // The first process is complete. The second has neither the link nor a readable name to be
    // recognised by. The third is recognised by its link, but its state and environment cannot be
    // read.
    process("100", true, {});
    process("200", false, {"comm"});
    process("300", true, {"stat", "environ"});
    // The third argument replaces /proc, so the processes really running on the machine do not
    // affect the result.
    RunningApplicationsProvider provider(support, support / "ipcPorts.json", proc);
    auto found = provider.runningApplications("com.orvane.Orvane-Drive");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].pid, 100);
}

// build() returns a client even when no usable ports were found. The reasons are kept in the
// client and reported by connect(), so the caller has a single place to handle the error.
TEST(OrvaneDriveClientBuilder, ReadsTheNewerPortsFileAndReportsEveryIssue)
{
    TemporaryFolder folder;
    IPCLocations locations{folder.path() / "support", folder.path() / "extension", folder.path() / "run"};
    fs::create_directories(locations.applicationSupportFolder);
    fs::create_directories(locations.finderExtensionFolder);
    // The two places where the application may have left its ports: its support folder and the
    // extension's folder.
    const fs::path a = locations.applicationSupportFolder / "ipcPorts.json";
    const fs::path b = locations.finderExtensionFolder / "ipcPorts.json";
    // One builder serves the whole test: each build() and each listing of the paths looks at the
    // files anew, so the changes made in between take effect.
    OrvaneDriveClientBuilder builder(locations, {"orvanecli"});

    // Neither file: both issues, the first path first.
    auto none = builder.build();
    ASSERT_TRUE(none->configurationIssue());
    EXPECT_TRUE(none->configurationIssue()->starts_with(a.string() + " (")) << *none->configurationIssue();
    // Each issue is the path with its reason in brackets; several are joined by "; ".
    EXPECT_NE(none->configurationIssue()->find("; " + b.string() + " ("), std::string::npos);
    auto refused = none->connect();
    ASSERT_FALSE(refused);
    EXPECT_TRUE(errorMessage(refused.error()).starts_with("Cannot load OrvaneConnect IPC configuration: " + a.string()));
    // The fixed ending follows the collected issues, so the user sees both the cause and the hint
    // that starting up may take a moment.
    EXPECT_TRUE(errorMessage(refused.error())
                    .ends_with(". OrvaneConnect may still be starting up or the configuration file could not be read."));

    // Only the extension's copy, usable: the issue of the first is dropped.
    std::ofstream(b) << R"({"api":"tcp://127.0.0.1:4000","notifications":"tcp://127.0.0.1:4001"})";
    auto second = builder.build();
    EXPECT_FALSE(second->configurationIssue());
    EXPECT_EQ(second->transportConfiguration().apiEndpoint, "tcp://127.0.0.1:4000");

    // Equal dates: the application-support copy first; its missing endpoint is an issue, then B is used.
    std::ofstream(a) << R"({"api":"tcp://127.0.0.1:5000"})";
    // The two entries are the access and the modification time, each in seconds and nanoseconds.
    // Setting them explicitly makes the dates equal, which two writes in a row would not ensure.
    struct timespec times[2] = {{1000, 0}, {1000, 0}};
    ::utimensat(AT_FDCWD, a.c_str(), times, 0);
    ::utimensat(AT_FDCWD, b.c_str(), times, 0);
    EXPECT_EQ(builder.ipcConfigFilePaths(), (std::vector<fs::path>{a, b}));
    // With 2000 against 1000 seconds the extension's copy is now the newer one and moves to the
    // front.
    struct timespec later[2] = {{2000, 0}, {2000, 0}};
    ::utimensat(AT_FDCWD, b.c_str(), later, 0);
    EXPECT_EQ(builder.ipcConfigFilePaths(), (std::vector<fs::path>{b, a}));

    // Endpoints elsewhere than this system: refused and never handed to the client.
    std::ofstream(b) << R"({"api":"tcp://192.0.2.1:4000","notifications":"tcp://192.0.2.1:4001"})";
    // Writing changes the dates again, but the order does not matter here: both files are refused,
    // one for its address and the other for a socket outside the runtime folder.
    std::ofstream(a) << R"({"api":"ipc:///elsewhere/api","notifications":"ipc:///elsewhere/notify"})";
    auto foreign = builder.build();
    ASSERT_TRUE(foreign->configurationIssue());
    EXPECT_NE(foreign->configurationIssue()->find("not this system's local endpoints"), std::string::npos);
    // The refused endpoint is not kept in the configuration either, so connect() has nothing it
    // could reach and fails with the issue.
    EXPECT_EQ(foreign->transportConfiguration().apiEndpoint, "");
    EXPECT_FALSE(foreign->connect());
}

TEST(CommandLineToolInstaller, LinksTheToolOnceAndLeavesExistingEntries)
{
    TemporaryFolder folder;
    // This folder does not exist yet; the installer has to create it together with its parents.
    fs::path bin = folder.path() / "home" / ".local" / "bin";
    // The tool is expected beside the application's executable, so the link's target is made from
    // the folder of this path and the tool's name.
    fs::path application = folder.path() / "app" / "OrvaneConnect";
    CommandLineToolInstaller installer(bin, application);
    installer.installCommandLineTool();
    // Asks about the link itself. A check that follows links would say no here, since the target
    // is still missing.
    ASSERT_TRUE(fs::is_symlink(bin / "orvanecli"));
    EXPECT_EQ(fs::read_symlink(bin / "orvanecli"), folder.path() / "app" / "orvanecli");

    // The link dangles until the tool exists; once it does, a second run leaves it as it is.
    fs::create_directories(folder.path() / "app");
    std::ofstream(folder.path() / "app" / "orvanecli") << "tool";
    // An application at another place would give another target, which makes it visible if the
    // existing link were replaced.
    CommandLineToolInstaller moved(bin, folder.path() / "elsewhere" / "OrvaneConnect");
    moved.installCommandLineTool();
    EXPECT_EQ(fs::read_symlink(bin / "orvanecli"), folder.path() / "app" / "orvanecli");

    // Without the path of an executable there is no folder in which the tool could be, so no link
    // is expected.
    CommandLineToolInstaller noExecutable(folder.path() / "other", fs::path());
    noExecutable.installCommandLineTool();
    EXPECT_FALSE(fs::exists(folder.path() / "other" / "orvanecli"));
}
