#include "CLI/Commands/CommandGroups.h"

#include "CLI/Commands/CLIRequestRecords.h"
#include "CLI/Commands/CommandArgumentValues.h"
#include "CLI/Commands/Validation.h"
#include "CLI/Input/LocalFolders.h"
#include "CLI/Input/SecretArguments.h"
#include "CLI/Output/TerminalColors.h"
#include "Common/CloudPath/CloudPath.h"
#include "Common/FileManager/PathPredicates.h"

namespace {

using Action = TreeGroup::Action;
using Runner = TreeGroup::ActionRunner;

constexpr const char* kLabelHelp = "Label associated with drive.";
constexpr const char* kPasswordStdinHelp = "Reads the password from the first line of standard input.";

std::optional<std::string> nonEmpty(const std::string& text)
{
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// The password of a command: from standard input when asked, else the option's value (with a warning
// that other processes can read it), else from a terminal prompt when the command needs one.
std::string resolvePassword(const std::string& option, bool fromStandardInput, bool needed)
{
    if (fromStandardInput)
        return SecretArguments::readPasswordFromStandardInput().value_or("");
    if (!option.empty()) {
        StderrOutputStream::write(std::string(SecretArguments::kVisiblePasswordWarning) + "\n");
        return option;
    }
    if (needed && SecretArguments::standardInputIsTerminal())
        return SecretArguments::promptForPassword("Password: ").value_or("");
    return {};
}

Action executing(CommandContext& context, std::function<CLICommand()> build)
{
    return [&context, build = std::move(build)] { return context.executor.execute(build()); };
}

}  // namespace

std::unique_ptr<TreeGroup> CommandGroups::drives(CommandContext& context, const Runner& runner)
{
    auto group = std::make_unique<TreeGroup>("drives", runner);
    group->addCommand("list", "Lists available drives.",
                      [&](CommandSpec&) { return executing(context, [] { return CLIRequestRecords::listDrives(); }); });
    group->addCommand("connect", "Connects specific drive.", [&](CommandSpec& spec) {
        auto& label = spec.textArgument("driveName", kLabelHelp);
        return executing(context, [&label] { return CLIRequestRecords::connectDrive(label); });
    });
    group->addCommand("disconnect", "Disconnects specific drive.", [&](CommandSpec& spec) {
        auto& label = spec.textArgument("driveName", kLabelHelp);
        return executing(context, [&label] { return CLIRequestRecords::disconnectDrive(label); });
    });
    group->addCommand("add", "Adds new drive.", [&](CommandSpec& spec) -> Action {
        auto& silent = spec.flag("silent", "Instead of presenting GUI it tries to add a drive immediately.");
        auto& forceSSO = spec.flag("forceSSO", "Forces SSO authentication. Using this flag causes username to be "
                                               "ignored and makes domain option required.");
        auto& openSession =
            spec.flag("openSession", "If specified, user interface would be immediately opened to finish configuration.");
        auto& username = spec.textOption("username", "Username within the specified domain. Required in silent mode.");
        auto& domain = spec.textOption("domain", "Domain URL for which to add a drive. Required in silent mode.");
        auto& cloudStartPath = spec.textOption("cloudStartPath", "Cloud path to serve as a drive's root.");
        auto& password = spec.textOption(
            "password", "Password for a given username. Required and taken into consideration only in silent mode.");
        auto& passwordStdin = spec.flag("password-stdin", kPasswordStdinHelp);
        auto& label = spec.textArgument("driveName", kLabelHelp);
        return [&, &context = context]() -> Expected<CommandPayload> {
            if (!silent) {
                if (!password.empty())
                    StderrOutputStream::write(std::string(SecretArguments::kVisiblePasswordWarning) + "\n");
                return context.executor.execute(CLIRequestRecords::addPendingDrive(
                    label, nonEmpty(username), nonEmpty(domain), nonEmpty(cloudStartPath), forceSSO, openSession));
            }
            if (username.empty())
                return makeUnexpected(Validation::missingOptionError("--username"));
            if (domain.empty())
                return makeUnexpected(Validation::missingOptionError("--domain"));
            std::string secret = resolvePassword(password, passwordStdin, true);
            if (auto present = Validation::credentialsAllPresent(username, domain, secret); !present)
                return makeUnexpected(present.error());
            return context.executor.execute(
                CLIRequestRecords::addDrive(label, username, domain, nonEmpty(cloudStartPath), secret));
        };
    });
    group->addCommand("configure", "Updates specific drive.", [&](CommandSpec& spec) -> Action {
        auto& cloudStartPath = spec.textOption("cloudStartPath", "Cloud path to serve as a drive's root.");
        auto& newLabel = spec.textOption("driveName", "New label to set for a drive.");
        auto& label = spec.textArgument("driveName", kLabelHelp);
        return [&, &context = context]() -> Expected<CommandPayload> {
            if (auto present = Validation::labelOrStartPathPresent(newLabel, cloudStartPath); !present)
                return makeUnexpected(present.error());
            return context.executor.execute(
                CLIRequestRecords::configureDrive(label, nonEmpty(newLabel), nonEmpty(cloudStartPath)));
        };
    });
    group->addCommand("remove", "Removes specific drive.", [&](CommandSpec& spec) {
        auto& label = spec.textArgument("driveName", kLabelHelp);
        return executing(context, [&label] { return CLIRequestRecords::removeDrive(label); });
    });
    return group;
}

std::unique_ptr<TreeGroup> CommandGroups::offline(CommandContext& context, const Runner& runner)
{
    auto group = std::make_unique<TreeGroup>("offline", runner);
    group->addCommand("list", "Lists subscribed offline folders.", [&](CommandSpec& spec) {
        auto& label = spec.textOption("driveName", "Narrow search to drive with specific label.");
        return executing(context, [&label] { return CLIRequestRecords::listOfflineFolders(nonEmpty(label)); });
    });
    using PathRecord = CLICommand (*)(const std::string&, const std::string&);
    auto pathCommand = [&](const char* name, const char* details, const char* pathHelp, PathRecord record) {
        group->addCommand(name, details, [&, pathHelp, record](CommandSpec& spec) {
            auto& label = spec.textArgument("driveName", kLabelHelp);
            auto& path = spec.textArgument("path", pathHelp);
            return executing(context,
                             [&label, &path, record] { return record(label, CloudPath::withLeadingSlash(path)); });
        });
    };
    pathCommand("sync", "Marks the specific path for offline use.", "Path to sync.", &CLIRequestRecords::subscribePath);
    pathCommand("unsync", "Unmarks the specific path from offline use.", "Path to unsync.",
                &CLIRequestRecords::unsubscribePath);
    group->addCommand("unsync-all", "Unmarks all paths from offline use.", [&](CommandSpec& spec) {
        auto& label = spec.textArgument("driveName", kLabelHelp);
        return executing(context, [&label] { return CLIRequestRecords::unsubscribeAll(label); });
    });
    pathCommand("include", "Marks the specific path as included.", "Path to include.", &CLIRequestRecords::includePath);
    pathCommand("exclude", "Marks the specific path as excluded.", "Path to exclude.", &CLIRequestRecords::excludePath);
    return group;
}

std::unique_ptr<TreeGroup> CommandGroups::connectedFolders(CommandContext& context, const Runner& runner)
{
    auto group = std::make_unique<TreeGroup>("connected-folders", runner);
    group->addCommand("list", "Lists connected folders.", [&](CommandSpec& spec) {
        auto& label = spec.textOption("driveName", "Narrow search to drive with specific label.");
        return executing(context, [&label] { return CLIRequestRecords::listConnectedFolders(nonEmpty(label)); });
    });
    group->addCommand("add", "Establishes connection between given local and cloud paths.", [&](CommandSpec& spec) -> Action {
        auto& label = spec.textArgument("driveName", kLabelHelp);
        auto& localPath = spec.textArgument("localPath", "Local path for which to establish the connection.");
        auto& cloudPath = spec.textArgument("cloudPath", "Cloud path for which to establish the connection.");
        return [&, &context = context]() -> Expected<CommandPayload> {
            auto local = LocalFolders::canonicalUnderHome(CloudPath::withLeadingSlash(localPath), context.homeFolder,
                                                          LocalFolders::Existence::required);
            if (!local)
                return makeUnexpected(local.error());
            return context.executor.execute(CLIRequestRecords::addConnectedFolder(
                label, *local, appendingSlash(CloudPath::withLeadingSlash(cloudPath))));
        };
    });
    group->addCommand("remove", "Removes the connection for given local path.", [&](CommandSpec& spec) -> Action {
        auto& label = spec.textArgument("driveName", kLabelHelp);
        auto& localPath = spec.textArgument("localPath", "Local path for which to remove the connection.");
        return [&, &context = context]() -> Expected<CommandPayload> {
            auto local = LocalFolders::canonicalUnderHome(CloudPath::withLeadingSlash(localPath), context.homeFolder,
                                                          LocalFolders::Existence::optional);
            if (!local)
                return makeUnexpected(local.error());
            return context.executor.execute(CLIRequestRecords::removeConnectedFolder(label, *local));
        };
    });
    return group;
}

std::unique_ptr<TreeGroup> CommandGroups::proxy(CommandContext& context, const Runner& runner)
{
    auto group = std::make_unique<TreeGroup>("proxy", runner);
    group->addCommand("show", "Shows current proxy settings.",
                      [&](CommandSpec&) { return executing(context, [] { return CLIRequestRecords::showProxy(); }); });
    group->addCommand("set", "Sets proxy settings as specified.", [&](CommandSpec& spec) -> Action {
        auto& enable = spec.textOption("enable", "Enables proxy after setting if specified. Possible options: " +
                                                     ModeType::proxyMode().listText());
        auto& username =
            spec.textOption("username", "Username of a proxy service. Using this option makes --password required.");
        auto& password =
            spec.textOption("password", "Password of a proxy service. Using this option makes --username required.");
        auto& passwordStdin = spec.flag("password-stdin", kPasswordStdinHelp);
        auto& address = spec.textArgument("address", "Address of a proxy service.");
        auto& port = spec.integerArgument("port", "Port of a proxy service.");
        return [&, &context = context]() -> Expected<CommandPayload> {
            std::string secret = resolvePassword(password, passwordStdin, !username.empty());
            if (auto paired = Validation::credentialPair(username, secret); !paired)
                return makeUnexpected(paired.error());
            std::optional<std::string> mode;
            if (!enable.empty()) {
                mode = ModeType::proxyMode().valueFor(enable);
                if (!mode)
                    return makeUnexpected(Validation::incorrectProxyModeError(enable));
            }
            return context.executor.execute(
                CLIRequestRecords::setProxy(mode, address, port, nonEmpty(username), nonEmpty(secret)));
        };
    });
    group->addCommand("enable", "Enables proxy.",
                      [&](CommandSpec&) { return executing(context, [] { return CLIRequestRecords::enableProxy(true); }); });
    group->addCommand("disable", "Disables proxy.",
                      [&](CommandSpec&) { return executing(context, [] { return CLIRequestRecords::enableProxy(false); }); });
    return group;
}

std::unique_ptr<TreeGroup> CommandGroups::logs(CommandContext& context, const Runner& runner)
{
    auto group = std::make_unique<TreeGroup>("logs", runner);
    group->addCommand("show", "Shows current logging mode.",
                      [&](CommandSpec&) { return executing(context, [] { return CLIRequestRecords::showLogsMode(); }); });
    group->addCommand("set", "Changes logging mode. Possible options: " + ModeType::logsMode().listText(),
                      [&](CommandSpec& spec) -> Action {
                          auto& word = spec.unlistedTextArgument("mode");
                          return [&word, &context = context]() -> Expected<CommandPayload> {
                              auto mode = ModeType::logsMode().valueFor(word);
                              if (!mode)
                                  return makeUnexpected(Validation::incorrectModeError(word));
                              return context.executor.execute(CLIRequestRecords::setLogsMode(*mode));
                          };
                      });
    return group;
}

std::unique_ptr<TreeGroup> CommandGroups::settings(CommandContext& context, const Runner& runner)
{
    auto autoLaunch = std::make_unique<TreeGroup>("auto-launch", runner);
    autoLaunch->addCommand("show", "Shows current auto-launch mode.", [&](CommandSpec&) {
        return executing(context, [] { return CLIRequestRecords::showAutoLaunchMode(); });
    });
    autoLaunch->addCommand("set", "Changes auto-launch mode. Possible options: " + ModeType::autoLaunchMode().listText(),
                           [&](CommandSpec& spec) -> Action {
                               auto& word = spec.unlistedTextArgument("mode");
                               return [&word, &context = context]() -> Expected<CommandPayload> {
                                   auto mode = ModeType::autoLaunchMode().valueFor(word);
                                   if (!mode)
                                       return makeUnexpected(Validation::incorrectAutoLaunchModeError(word));
                                   return context.executor.execute(CLIRequestRecords::setAutoLaunchMode(*mode));
                               };
                           });

    auto sync = std::make_unique<TreeGroup>("sync", runner);
    sync->addCommand("enable", "Enable sync.",
                     [&](CommandSpec&) { return executing(context, [] { return CLIRequestRecords::disableSync(true); }); });
    sync->addCommand("disable", "Disable sync.",
                     [&](CommandSpec&) { return executing(context, [] { return CLIRequestRecords::disableSync(false); }); });
    sync->addCommand("show", "Shows current state of the sync.",
                     [&](CommandSpec&) { return executing(context, [] { return CLIRequestRecords::showSyncState(); }); });

    auto bandwidth = std::make_unique<TreeGroup>("max-bandwidth", runner);
    bandwidth->addCommand("set", "Sets bandwidth throttling as specified.", [&](CommandSpec& spec) -> Action {
        constexpr int64_t kNotGiven = -1;  // the application's default value of a limit
        constexpr int64_t kUnlimited = 0;
        auto& upload = spec.integerOption(
            "maxUploadKBps", "Maximum upload throttling. Set " + std::to_string(kUnlimited) + " for unlimited bandwidth.",
            kNotGiven);
        auto& download = spec.integerOption(
            "maxDownloadKBps",
            "Maximum download throttling. Set " + std::to_string(kUnlimited) + " for unlimited bandwidth.", kNotGiven);
        return [&, &context = context]() -> Expected<CommandPayload> {
            if (upload == kNotGiven && download == kNotGiven)
                return makeUnexpected(
                    Validation::atLeastOneOfOptionsRequiredError({"--maxUploadKBps", "--maxDownloadKBps"}));
            return context.executor.execute(CLIRequestRecords::setMaxBandwidth(upload, download));
        };
    });
    bandwidth->addCommand("show", "Shows current bandwidth settings.", [&](CommandSpec&) {
        return executing(context, [] { return CLIRequestRecords::showMaxBandwidth(); });
    });

    auto shortcuts = std::make_unique<TreeGroup>("shortcuts", runner);
    shortcuts->addCommand("list", "Lists available keyboard shortcuts.", [&](CommandSpec&) {
        return executing(context, [] { return CLIRequestRecords::listKeyboardShortcuts(); });
    });
    shortcuts->addCommand("enable", "Enables keyboard shortcut.", [&](CommandSpec& spec) {
        auto& name = spec.textArgument("shortcutName", "Shortcut name.");
        return executing(context, [&name] { return CLIRequestRecords::disableKeyboardShortcut(name, true); });
    });
    shortcuts->addCommand("disable", "Disables keyboard shortcut.", [&](CommandSpec& spec) {
        auto& name = spec.textArgument("shortcutName", "Shortcut name.");
        return executing(context, [&name] { return CLIRequestRecords::disableKeyboardShortcut(name, false); });
    });
    shortcuts->addCommand("reset", "Resets all keyboard shortcuts.", [&](CommandSpec&) {
        return executing(context, [] { return CLIRequestRecords::resetKeyboardShortcuts(); });
    });

    auto doubleClick = std::make_unique<TreeGroup>("double-click", runner);
    doubleClick->addCommand("show", "Shows current double-click collaboration toggle state.", [&](CommandSpec&) {
        return executing(context, [] { return CLIRequestRecords::showDoubleClickCollaboration(); });
    });
    doubleClick->addCommand("enable", "Enables double-click collaboration.", [&](CommandSpec&) {
        return executing(context, [] { return CLIRequestRecords::toggleDoubleClickCollaboration(true); });
    });
    doubleClick->addCommand("disable", "Disables double-click collaboration.", [&](CommandSpec&) {
        return executing(context, [] { return CLIRequestRecords::toggleDoubleClickCollaboration(false); });
    });

    auto group = std::make_unique<TreeGroup>("settings", runner);
    group->addGroup(std::move(autoLaunch));
    group->addGroup(std::move(sync));
    group->addGroup(std::move(bandwidth));
    group->addGroup(std::move(shortcuts));
    group->addGroup(std::move(doubleClick));
    return group;
}

void CommandGroups::buildRoot(TreeGroup& root, CommandContext& context, const Runner& runner)
{
    root.addGroup(drives(context, runner));
    root.addGroup(offline(context, runner));
    root.addGroup(connectedFolders(context, runner));
    root.addGroup(proxy(context, runner));
    root.addGroup(logs(context, runner));
    root.addGroup(settings(context, runner));
    root.addHelpEntry();
}
