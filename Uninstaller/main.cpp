// OrvaneUninstaller: removes OrvaneConnect for the user who runs it. It refuses while the application
// runs (the in-use texts, exit 0); otherwise it removes the user's items (UserItemsRemover), the data
// folders only when asked, and then has the package removed through the uninstall helper. Texts come
// from the localization file the application left ("uninstallerLocalization.plist").
//   OrvaneUninstaller                        asks first: in dialogs when started from the desktop, on
//                                            the terminal when started from one
//   OrvaneUninstaller --yes [--remove-data]  asks nothing
// Exit status: 0 when everything went (or the application runs), 1 when something stayed, 2 for usage.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "Components/LanguageSettings/UninstallerStrings.h"
#include "Platform/Process/ProcessRunner.h"
#include "Uninstaller/UninstallerDialogs.h"
#include "Uninstaller/OVUninstallerLocalizationLoader.h"
#include "Uninstaller/PackageRemoval.h"
#include "Uninstaller/UnsentUploads.h"
#include "Uninstaller/UserItemsRemover.h"

namespace {

constexpr const char* kUsage =
    "Usage: OrvaneUninstaller [--yes [--remove-data]]\n"
    "  --yes          remove OrvaneConnect without asking\n"
    "  --remove-data  also remove its data folders and settings\n";

// The localization file's text, else the application's own default for it.
struct Texts {
    nlohmann::json pack;
    std::string operator()(const char* key, const std::string& fallback) const
    {
        auto text = OVUninstallerLocalizationLoader::text(pack, key);
        return text.empty() ? fallback : text;
    }
};

constexpr const char* kTitle = "OrvaneConnect Uninstaller";
constexpr const char* kQuestion = "Remove OrvaneConnect from this computer?";
constexpr const char* kDataQuestion = "Also remove its data folders and settings";

enum class Mode { unattended, terminal, dialogs };

bool ask(const std::string& question)
{
    std::cout << question << " [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return answer == "y" || answer == "Y" || answer == "yes";
}

// Removes the package through the installed helper; nothing when these programs are not the package's.
void removePackage(const UninstallerLocations& locations, const Texts& texts, UninstallReport& report)
{
    if (locations.installationFolder != PackageRemoval::kInstallationFolder) {
        std::cout << "OrvaneConnect Uninstaller - the programs in " << locations.installationFolder.string()
                  << " were not installed by the package manager; they stay\n";
        return;
    }
    auto command = PackageRemoval::helperCommand();
    std::cout << "Running OrvaneConnect uninstall helper at path: " << command.back() << "\n" << std::flush;
    auto ran = ProcessRunner::run(command.front(), {command.begin() + 1, command.end()});
    if (ran && ran->succeeded()) {
        report.removed.push_back(std::string("package ") + PackageRemoval::kPackageName);
        return;
    }
    if (ran && (ran->exitStatus == PackageRemoval::kNotAuthorized || ran->exitStatus == PackageRemoval::kAuthenticationDismissed)) {
        report.stayed.push_back(std::string("package ") + PackageRemoval::kPackageName + ": " +
                                texts(OVUninstallerLanguageKey::unableToUninstallMessage, UninstallerStrings::unableToUninstallMessage()));
        return;
    }
    report.stayed.push_back(std::string("package ") + PackageRemoval::kPackageName + ": " +
                            (ran ? ran->standardError : ran.error().message));
}

}  // namespace

int main(int argc, char** argv)
{
    bool yes = false;
    bool removeData = false;
    for (int index = 1; index < argc; ++index) {
        std::string argument = argv[index];
        if (argument == "--yes")
            yes = true;
        else if (argument == "--remove-data")
            removeData = true;
        else {
            std::fputs(argument == "--help" ? kUsage : (std::string("OrvaneUninstaller: unknown argument: ") + argument + "\n" + kUsage).c_str(),
                       argument == "--help" ? stdout : stderr);
            return argument == "--help" ? 0 : 2;
        }
    }
    if (removeData && !yes) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    auto locations = UninstallerLocations::fromEnvironment();
    // Read before anything is removed: the file lies in a folder that may go.
    Texts texts{OVUninstallerLocalizationLoader(locations.localizationFile()).loadLanguagePack()};
    Mode mode = yes ? Mode::unattended : ::isatty(STDIN_FILENO) ? Mode::terminal : Mode::dialogs;
    if (mode == Mode::dialogs && !UninstallerDialogs::isAvailable()) {
        std::fputs("OrvaneUninstaller: no terminal or display to ask on; run it with --yes\n", stderr);
        return 2;
    }
    const std::string ok = texts(OVUninstallerLanguageKey::ok, "OK");
    UserItemsRemover remover(locations);
    if (remover.applicationIsRunning()) {
        auto message = texts(OVUninstallerLanguageKey::stillBeingUsedAlertMessage, UninstallerStrings::stillBeingUsedAlertMessage());
        auto information =
            texts(OVUninstallerLanguageKey::stillBeingUsedAlertInformation, UninstallerStrings::stillBeingUsedAlertInformation());
        std::cerr << "OrvaneConnect is running.\n" << message << "\n" << information << "\n";
        if (mode == Mode::dialogs)
            UninstallerDialogs::inform(UninstallerDialogs::Kind::warning, kTitle, message, information, "", ok);
        return 0;
    }
    if (mode == Mode::terminal) {
        if (!ask(kQuestion))
            return 0;
        removeData = ask(std::string(kDataQuestion) + "?");
    } else if (mode == Mode::dialogs && !UninstallerDialogs::confirm(kTitle, kQuestion, kDataQuestion, removeData, "Uninstall", "Cancel")) {
        return 0;
    }

    // Removing the data loses the uploads the drives have not finished: said first, and asked again
    // where there is someone to ask.
    if (removeData) {
        if (auto unsent = UnsentUploads::count(locations.applicationSupport); unsent > 0) {
            std::string warning = std::to_string(unsent) + (unsent == 1 ? " file has" : " files have") +
                                  " not been uploaded yet; removing the data folders loses " + (unsent == 1 ? "it." : "them.");
            std::cerr << "OrvaneConnect Uninstaller - " << warning << "\n";
            bool keep = false;
            if (mode == Mode::terminal)
                keep = !ask("Remove the data folders anyway?");
            else if (mode == Mode::dialogs)
                keep = !UninstallerDialogs::confirm(kTitle, warning + " Remove the data folders anyway?", "", removeData, "Remove",
                                                    "Keep the data");
            if (keep)
                removeData = false;
        }
    }
    auto report = remover.run(removeData ? UserItemsRemover::Data::remove : UserItemsRemover::Data::keep);
    removePackage(locations, texts, report);
    for (const auto& line : report.removed)
        std::cout << "Removed: " << line << "\n";
    if (report.complete()) {
        auto done = texts(OVUninstallerLanguageKey::uninstalledSuccessfully, UninstallerStrings::uninstalledSuccessfully());
        std::cout << done << "\n";
        if (mode == Mode::dialogs)
            UninstallerDialogs::inform(UninstallerDialogs::Kind::information, kTitle, done, "", "", ok);
        return 0;
    }
    auto description = texts(OVUninstallerLanguageKey::failureDescription, UninstallerStrings::failureDescription());
    auto reason = texts(OVUninstallerLanguageKey::failureReason, UninstallerStrings::failureReason());
    auto suggestion = texts(OVUninstallerLanguageKey::failureRecoverySuggestion, UninstallerStrings::failureRecoverySuggestion());
    std::string stayed;
    for (const auto& line : report.stayed)
        stayed += "Not removed: " + line + "\n";
    std::cerr << description << "\n" << reason << "\n" << suggestion << "\n" << stayed;
    if (mode == Mode::dialogs)
        UninstallerDialogs::inform(UninstallerDialogs::Kind::critical, kTitle, description, reason + "\n" + suggestion, stayed, ok);
    return 1;
}
