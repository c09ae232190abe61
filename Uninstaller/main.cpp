// OrvaneUninstaller: removes OrvaneConnect for the user who runs it. It refuses while the application
// runs (the in-use texts, exit 0); otherwise it removes the user's items (UserItemsRemover), the data
// folders only when asked, and then has the package removed through the uninstall helper. Texts come
// from the localization file the application left ("uninstallerLocalization.plist").
//   OrvaneUninstaller                      asks on the terminal before each step
//   OrvaneUninstaller --yes [--remove-data]  asks nothing
// Exit status: 0 when everything went (or the application runs), 1 when something stayed, 2 for usage.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "Components/LanguageSettings/UninstallerStrings.h"
#include "Platform/Process/ProcessRunner.h"
#include "Uninstaller/OVUninstallerLocalizationLoader.h"
#include "Uninstaller/PackageRemoval.h"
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
    UserItemsRemover remover(locations);
    if (remover.applicationIsRunning()) {
        std::cerr << "OrvaneConnect is running.\n"
                  << texts(OVUninstallerLanguageKey::stillBeingUsedAlertMessage, UninstallerStrings::stillBeingUsedAlertMessage()) << "\n"
                  << texts(OVUninstallerLanguageKey::stillBeingUsedAlertInformation, UninstallerStrings::stillBeingUsedAlertInformation())
                  << "\n";
        return 0;
    }
    if (!yes) {
        if (!::isatty(STDIN_FILENO)) {
            std::fputs("OrvaneUninstaller: no terminal to ask on; run it with --yes\n", stderr);
            return 2;
        }
        if (!ask("Remove OrvaneConnect from this computer?"))
            return 0;
        removeData = ask("Also remove its data folders and settings?");
    }

    auto report = remover.run(removeData ? UserItemsRemover::Data::remove : UserItemsRemover::Data::keep);
    removePackage(locations, texts, report);
    for (const auto& line : report.removed)
        std::cout << "Removed: " << line << "\n";
    if (report.complete()) {
        std::cout << texts(OVUninstallerLanguageKey::uninstalledSuccessfully, UninstallerStrings::uninstalledSuccessfully()) << "\n";
        return 0;
    }
    std::cerr << texts(OVUninstallerLanguageKey::failureDescription, UninstallerStrings::failureDescription()) << "\n"
              << texts(OVUninstallerLanguageKey::failureReason, UninstallerStrings::failureReason()) << "\n"
              << texts(OVUninstallerLanguageKey::failureRecoverySuggestion, UninstallerStrings::failureRecoverySuggestion()) << "\n";
    for (const auto& line : report.stayed)
        std::cerr << "Not removed: " << line << "\n";
    return 1;
}
