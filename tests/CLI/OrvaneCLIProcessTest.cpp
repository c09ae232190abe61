// The real orvanecli program against the test application (a real IPC server found through real ports
// files in a temporary folder), and without any application: exit statuses and the texts on both
// outputs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CLI/Input/SecretArguments.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/FilesBelow.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Bounds each wait on its own, the application's "ready" line or the end of one tool run, so a
// test with several runs may take longer in total.
constexpr auto kTimeout = 30s;

// Copies the bytes unchanged, line ends and spaces included, because the tests compare whole
// outputs. A file that cannot be opened gives an empty string, just like an empty file.
std::string readAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A status of -1 means that no exit status arrived in time; run() has then already recorded a test
// failure.
struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Gives each test its own folder tree and passes the same environment to the application and the
// tool. That shared environment is how the tool finds the ports files of this test's application
// and no other. Tests call startApplication() first when they need a server, then run() once per
// command, and read receivedCalls() to see what was sent.
class OrvaneCLIProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer.
        // m_root is set only after success, which leaves it empty for TearDown if the call fails.
        std::string pattern = "/tmp/ovcli-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "home" / "Projects");
        fs::create_directories(m_root / "data");
        // The folder is created with permissions that depend on the umask, then narrowed to its
        // owner, as the XDG rules demand of a runtime folder.
        fs::create_directories(m_root / "run");
        ::chmod((m_root / "run").c_str(), 0700);
    }

    void TearDown() override
    {
        // The child object goes before the folder, since the application keeps its ports files and
        // call record in there.
        m_application.reset();
        // The overload with an error code does not throw, so a failed cleanup cannot turn a passed
        // test into a failed one.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    using Environment = std::map<std::string, std::string>;

    // Builds the variables from nothing instead of copying those of the test process, so a
    // developer's own home, data and runtime folders do not leak in.
    Environment environment() const
    {
        Environment values{{"HOME", (m_root / "home").string()},
                           {"ORVANE_DATA_HOME", (m_root / "data").string()},
                           {"XDG_RUNTIME_DIR", (m_root / "run").string()},
                           {"PATH", "/usr/bin:/bin"}};
        // Sanitizer options must be carried over by hand, as nothing else is taken from the
        // surrounding environment.
        if (const char* options = std::getenv("ASAN_OPTIONS"))
            values["ASAN_OPTIONS"] = options;
        return values;
    }

    // Produces the NAME=value form used for process environments. The map holds each name once, so
    // an override replaces the earlier value and leaves no duplicate entry.
    static std::vector<std::string> entries(const Environment& values)
    {
        std::vector<std::string> list;
        for (const auto& [name, value] : values)
            list.push_back(name + "=" + value);
        return list;
    }

    void startApplication()
    {
        // On pipes: the application ends when its standard input closes.
        m_application = std::make_unique<ChildProcess>(CLI_TEST_APPLICATION_PATH, std::vector<std::string>{},
                                                       entries(environment()));
        ASSERT_TRUE(m_application->started());
        // The application prints "ready" only after its sockets are bound and its ports files are
        // stored. A tool started before that could find no endpoints.
        ASSERT_TRUE(m_application->waitForLineStartingWith("ready", kTimeout)) << "the test application did not start";
    }

    // Runs the tool once and blocks until it ends or the timeout passes. Entries in extra replace
    // base variables of the same name, for this run only. Each run reuses the same three files, so
    // runs must follow one another; the result holds copies and stays valid afterwards.
    ToolResult run(const std::vector<std::string>& arguments, const std::string& input = {}, Environment extra = {})
    {
        auto values = environment();
        for (auto& [name, value] : extra)
            values[name] = value;
        const ChildProcess::Files files{m_root / "tool.out", m_root / "tool.err", m_root / "tool.in", false};
        // The temporary stream is closed at the end of this statement, so the input is fully on
        // disk before the tool starts. With no input the file is empty, and a read meets its end
        // at once instead of waiting for someone to type.
        std::ofstream(*files.input, std::ios::binary) << input;
        ChildProcess tool;
        EXPECT_TRUE(tool.start(ORVANECLI_PATH, arguments, entries(values), files));
        auto status = tool.waitForExit(kTimeout);
        EXPECT_TRUE(status.has_value()) << "orvanecli did not end";
        return ToolResult{status.value_or(-1), readAll(files.output), readAll(*files.error)};
    }

    // The calls the test application received, in order.
    std::vector<nlohmann::json> receivedCalls() const
    {
        // A missing file, meaning no call has arrived yet, yields an empty list. The application
        // records a call before it answers, so once a tool run has received its reply, its call
        // can be read here.
        std::vector<nlohmann::json> calls;
        std::ifstream in(m_root / "data" / "calls.jsonl");
        for (std::string line; std::getline(in, line);)
            calls.push_back(nlohmann::json::parse(line));
        return calls;
    }

    bool received(const std::string& method) const
    {
        for (const auto& call : receivedCalls())
            if (call["method"] == method)
                return true;
        return false;
    }

    fs::path m_root;
    std::unique_ptr<ChildProcess> m_application;
};

}  // namespace

TEST_F(OrvaneCLIProcess, RefusesEveryCommandWhileNoApplicationRunsButPrintsTheHelp)
{
    auto list = run({"drives", "list"});
    EXPECT_EQ(list.status, 1);
    EXPECT_EQ(list.out, "");
    EXPECT_EQ(list.err,
              "OrvaneConnect is not running. It needs to be launched explicitly before using any commands.\n");

    // Help leaves with the same status as the refusal and goes to standard error, so standard
    // output stays empty in both cases.
    auto help = run({"help"});
    EXPECT_EQ(help.status, 1);
    EXPECT_EQ(help.out, "");
    // The usage line repeats the program path as it was launched, so the expected text is built
    // from the same macro.
    std::string usage = std::string("Usage:\n\n    $ ") + ORVANECLI_PATH + " help\n\nCommands:\n\n";
    ASSERT_TRUE(help.err.starts_with(usage)) << help.err;
    // Each level is indented by four more spaces: the group at 4, its command at 8, "Arguments:"
    // at 12 and the argument at 16.
    EXPECT_NE(help.err.find("    drives\n        list - Lists available drives.\n        connect - Connects specific drive.\n"
                            "            Arguments:\n                driveName - Label associated with drive.\n"),
              std::string::npos)
        << help.err;
    EXPECT_NE(help.err.find("                --cloudStartPath [default: ] - Cloud path to serve as a drive's root.\n"),
              std::string::npos);
    EXPECT_NE(help.err.find("                --silent [default: false] - Instead of presenting GUI"), std::string::npos);
    EXPECT_NE(help.err.find("    settings\n        auto-launch\n            show - Shows current auto-launch mode.\n"),
              std::string::npos);
    EXPECT_TRUE(help.err.ends_with("    help\n\n")) << help.err;
    // No escape character may appear, so the help has no terminal colours when its output goes to
    // a file.
    EXPECT_EQ(help.err.find('\x1b'), std::string::npos);

    auto settingsHelp = run({"settings", "help"});
    EXPECT_EQ(settingsHelp.status, 1);
    EXPECT_TRUE(settingsHelp.err.starts_with(std::string("Usage:\n\n    $ ") + ORVANECLI_PATH +
                                             " settings help\n\nCommands:\n\n    auto-launch\n"))
        << settingsHelp.err;
    // Help below a group lists that group's children only, starting again at the first indentation
    // level.
    EXPECT_EQ(settingsHelp.err.find("drives"), std::string::npos);

    // "help" is not the only word left at the drives level: the parser rejects it as an extra argument.
    auto extra = run({"drives", "list", "help"});
    EXPECT_NE(extra.status, 0);
    EXPECT_EQ(extra.err.find("Usage:"), std::string::npos);
}

TEST_F(OrvaneCLIProcess, ListsAddsAndRemovesDrivesWaitingForTheirStatusNotifications)
{
    startApplication();

    auto list = run({"drives", "list"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.err, "");
    EXPECT_NE(list.out.find("\"mountPoint\" : \"/home/ann/Orvane/Work\""), std::string::npos) << list.out;
    // Slashes in paths must be printed plainly, not in the escaped form that JSON also permits.
    EXPECT_EQ(list.out.find("\\/"), std::string::npos);
    EXPECT_TRUE(list.out.starts_with("[\n  {\n    \"")) << list.out;

    // Silent addition with the password on standard input: the tool waits for the addition status that
    // carries its own identifier (the application first publishes another caller's).
    auto add = run({"drives", "add", "Home", "--silent", "--username", "ann", "--domain", "https://home.example.com",
                    "--password-stdin"},
                   "s3cret\n");
    EXPECT_EQ(add.status, 0) << add.err;
    EXPECT_EQ(add.err, "");
    // The label comes from the payload of the tool's own notification. Had the tool accepted the
    // first one published, which carries another identifier and only a status, this text would be
    // missing.
    EXPECT_NE(add.out.find("\"label\" : \"Home\""), std::string::npos) << add.out;
    auto calls = receivedCalls();
    ASSERT_FALSE(calls.empty());
    const auto& addCall = calls.back();
    EXPECT_EQ(addCall["method"], "cli_add_drive");
    // The input was "s3cret" plus a line end; the line end must be cut off, since the application
    // compares the password exactly.
    EXPECT_EQ(addCall["params"]["password"], "s3cret");
    // 36 is the length of a UUID in text form: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(addCall["params"]["commandIdentifier"].get<std::string>().size(), 36u);
    // An option that was not given is left out of the call, not sent as an empty string.
    EXPECT_FALSE(addCall["params"].contains("cloudStartPath"));

    auto listed = run({"drives", "list"});
    EXPECT_NE(listed.out.find("\"label\" : \"Home\""), std::string::npos) << listed.out;

    // A wrong password: the status notification carries the application's error text.
    auto refused = run({"drives", "add", "Other", "--silent", "--username", "bob", "--domain", "https://x.example.com",
                        "--password", "wrong"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, std::string(
                               "Warning: a password given with --password is visible to other processes of this "
                               "computer; use --password-stdin or leave it out to be asked for it.\n"
                               "Invalid credentials\n"));

    auto remove = run({"drives", "remove", "Home"});
    EXPECT_EQ(remove.status, 0) << remove.err;
    // This is the text of the later notification; the immediate reply, "Command queued", must not
    // be printed.
    EXPECT_EQ(remove.out, "Drive removed\n");

    // The reply itself carries the error: the command ends at once with exactly that text.
    auto missing = run({"drives", "remove", "Home"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "Drive not found\n");

    auto connect = run({"drives", "connect", "Work"});
    EXPECT_EQ(connect.status, 0) << connect.err;
    EXPECT_EQ(connect.out, "Connected\n");
}

TEST_F(OrvaneCLIProcess, SilentAdditionChecksCredentialsBeforeSendingAnything)
{
    startApplication();
    auto noPassword = run({"drives", "add", "Home", "--silent", "--username", "ann", "--domain", "https://h.example.com"});
    EXPECT_EQ(noPassword.status, 1);
    EXPECT_EQ(noPassword.err, "\"--password\" is required.\n");
    // With both credentials absent, the user name is reported first; the run above, which has one,
    // gets as far as the password.
    auto nothing = run({"drives", "add", "Home", "--silent"});
    EXPECT_EQ(nothing.err, "\"--username\" is required.\n");
    auto configure = run({"drives", "configure", "Work"});
    EXPECT_EQ(configure.status, 1);
    EXPECT_EQ(configure.err, "At least one of \"--driveName\" or \"--cloudStartPath\" is required\n");
    // The application records every call before looking at its method, so an absent entry shows
    // that the tool stopped by itself.
    EXPECT_FALSE(received("cli_add_drive"));
    EXPECT_FALSE(received("cli_configure_drive"));
}

TEST_F(OrvaneCLIProcess, SetsAndShowsProxyAndBandwidth)
{
    startApplication();
    auto set = run({"proxy", "set", "proxy.example.com", "8080", "--enable", "enabled", "--username", "pat",
                    "--password-stdin"},
                   "pw\n");
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out, "Proxy settings updated\n");
    // A separate process asks for the settings, so the values come from the application's state
    // and not from anything the earlier run remembered.
    auto show = run({"proxy", "show"});
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_NE(show.out.find("\"address\" : \"proxy.example.com\""), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("\"port\" : 8080"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("\"proxyMode\" : \"enabled\""), std::string::npos) << show.out;

    auto wrongMode = run({"proxy", "set", "host", "80", "--enable", "Enabled"});
    EXPECT_EQ(wrongMode.status, 1);
    EXPECT_EQ(wrongMode.err, "\"Enabled\" proxy mode is not supported. Supported modes: [\"enabled\", \"disabled\"]\n");
    // Both the missing password and the mode are wrong here; the expected text fixes the order,
    // credentials before mode.
    auto unpaired = run({"proxy", "set", "host", "80", "--username", "pat", "--enable", "bad"});
    EXPECT_EQ(unpaired.err, "\"--password\" is required.\n");
    auto disable = run({"proxy", "disable"});
    EXPECT_EQ(disable.out, "Proxy disabled\n");

    auto bandwidth = run({"settings", "max-bandwidth", "set", "--maxUploadKBps", "500"});
    EXPECT_EQ(bandwidth.status, 0) << bandwidth.err;
    EXPECT_EQ(bandwidth.out, "Bandwidth throttling applied\n");
    auto shown = run({"settings", "max-bandwidth", "show"});
    EXPECT_NE(shown.out.find("\"maxUploadKBps\" : 500"), std::string::npos) << shown.out;
    // Only the upload limit was set, so the download limit reads -1, the value the application
    // uses when none is given.
    EXPECT_NE(shown.out.find("\"maxDownloadKBps\" : -1"), std::string::npos) << shown.out;
    // The value starts with a hyphen, yet it has to be read as the option's value and not as
    // another option to reach this message.
    auto tooLow = run({"settings", "max-bandwidth", "set", "--maxDownloadKBps", "-5"});
    EXPECT_EQ(tooLow.status, 1);
    EXPECT_EQ(tooLow.err, "Incorrect value for maxDownloadKBps\n");
    auto none = run({"settings", "max-bandwidth", "set"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "At least one of \"--maxUploadKBps\" or \"--maxDownloadKBps\" is required\n");

    // Only the valid settings were sent; the refused ones never left the tool.
    int proxyCalls = 0;
    for (const auto& call : receivedCalls()) {
        if (call["method"] != "cli_set_proxy")
            continue;
        ++proxyCalls;
        // Compares the whole object, so an extra or missing parameter fails too. The port must be
        // a number although it was typed as text.
        EXPECT_EQ(call["params"], (nlohmann::json{{"address", "proxy.example.com"},
                                                  {"port", 8080},
                                                  {"proxyMode", "enabled"},
                                                  {"username", "pat"},
                                                  {"password", "pw"}}));
    }
    // "proxy disable" does not add to the count, because it uses a different method from "proxy
    // set".
    EXPECT_EQ(proxyCalls, 1);
}

TEST_F(OrvaneCLIProcess, ModesAndUnexpectedAnswers)
{
    startApplication();
    auto logs = run({"logs", "show"});
    EXPECT_EQ(logs.out, "info\n");
    auto badMode = run({"logs", "set", "Debug"});
    EXPECT_EQ(badMode.status, 1);
    EXPECT_EQ(badMode.err, "\"Debug\" logs mode is not supported. Supported modes: [\"info\", \"debug\"]\n");
    auto badLaunch = run({"settings", "auto-launch", "set", "true"});
    EXPECT_EQ(badLaunch.err, "\"true\" auto-lauch mode is not supported. Supported modes: [\"on\", \"off\"]\n");
    EXPECT_FALSE(received("cli_set_logs_mode"));
    auto doubleClick = run({"settings", "double-click", "show"});
    // The application answers with a false boolean, which the tool turns into a word.
    EXPECT_EQ(doubleClick.out, "disabled\n");
    // The application deliberately answers with the number 1 as the mode; the tool must report
    // that instead of printing it.
    auto broken = run({"settings", "auto-launch", "show"});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err, "Unexpected response received\n");
    auto unknown = run({"settings", "sync", "show"});
    EXPECT_EQ(unknown.status, 1);
    // Matches the application's last answer, given for methods it has no branch for.
    EXPECT_EQ(unknown.err, "Unknown command\n");
}

TEST_F(OrvaneCLIProcess, DebugLogGoesToStandardErrorWithThePasswordMasked)
{
    startApplication();
    auto add = run({"drives", "add", "Home", "--silent", "--username", "ann", "--domain", "https://h.example.com",
                    "--password", "s3cret"},
                   {}, {{"ORVANE_CLI_DEBUG", "1"}});
    // The application accepts only the real password, so success shows that masking touches the
    // log and not the call.
    EXPECT_EQ(add.status, 0) << add.err;
    EXPECT_NE(add.out.find("\"label\" : \"Home\""), std::string::npos);
    EXPECT_NE(add.err.find("OrvaneDriveCLI [INFO] CLI started params = "), std::string::npos) << add.err;
    EXPECT_NE(add.err.find("OrvaneDriveCLI [DEBUG] CLI connecting to OrvaneConnect params = "), std::string::npos);
    // Both checks are needed: without the mask check, a log that left out the parameters
    // altogether would pass as well.
    EXPECT_NE(add.err.find(SecretArguments::kMask), std::string::npos);
    EXPECT_EQ(add.err.find("s3cret"), std::string::npos) << add.err;
}

TEST_F(OrvaneCLIProcess, LocalFoldersMustLieInsideTheHomeFolder)
{
    startApplication();
    auto outside = run({"connected-folders", "add", "Work", "/tmp", "Shared/Docs"});
    EXPECT_EQ(outside.status, 1);
    EXPECT_TRUE(outside.err.starts_with("Local folder must lie inside the home folder ")) << outside.err;
    // The detour through ".." still ends inside the home folder, so it is accepted, and the call
    // must carry the resolved path.
    auto inside = run({"connected-folders", "add", "Work", (m_root / "home" / "Projects" / ".." / "Projects").string(),
                       "Shared/Docs"});
    EXPECT_EQ(inside.status, 0) << inside.err;
    auto calls = receivedCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back()["method"], "cli_add_connected_folder");
    // canonical() also resolves symbolic links, so the comparison holds even where the temporary
    // folder is reached through one.
    EXPECT_EQ(calls.back()["params"]["localPath"], (fs::canonical(m_root / "home" / "Projects")).string());
    // The cloud path was given as "Shared/Docs"; the tool adds the leading and trailing slash
    // before sending.
    EXPECT_EQ(calls.back()["params"]["cloudPath"], "/Shared/Docs/");
}

TEST_F(OrvaneCLIProcess, RefusesEndpointsThatAreNotLocal)
{
    startApplication();
    // Someone rewrote the ports files: the tool must not send its calls there.
    for (const auto& file : filesBelow(m_root / "data")) {
        // The file is looked up by name because its place below the data folder is chosen by the
        // application's configuration.
        if (file.filename() == "ipcPorts.json") {
            std::ofstream ports(file, std::ios::trunc);
            ports << R"({"api":"tcp://10.1.2.3:4000","notifications":"tcp://10.1.2.3:4001"})";
        }
    }
    auto list = run({"drives", "list"});
    // The application is still running, so this failure comes from the rewritten endpoints and not
    // from the running check.
    EXPECT_EQ(list.status, 1);
    EXPECT_EQ(list.out, "");
    EXPECT_TRUE(list.err.starts_with("Unable to connect due to error: Cannot load OrvaneConnect IPC configuration: "))
        << list.err;
    EXPECT_NE(list.err.find("not this system's local endpoints"), std::string::npos) << list.err;
}

TEST_F(OrvaneCLIProcess, UsageErrorsEndWithAFailureStatus)
{
    // In order: no words at all, a group without a command, a missing argument, an unknown word,
    // and a port that is not a number.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {}, {"drives"}, {"drives", "connect"}, {"nothing"}, {"proxy", "set", "host", "port"}}) {
        auto result = run(arguments);
        // One test covers several argument lists, so each message prints the list that failed; the
        // loop goes on to the others.
        EXPECT_NE(result.status, 0) << ::testing::PrintToString(arguments);
        EXPECT_EQ(result.out, "") << ::testing::PrintToString(arguments);
        EXPECT_FALSE(result.err.empty()) << ::testing::PrintToString(arguments);
    }
}
