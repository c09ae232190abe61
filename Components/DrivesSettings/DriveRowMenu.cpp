/*
 * Builds a drives page row's menu as a flat list in display order, branching first on whether the
 * row holds a drive or a pending drive and then on the mount state.
 */
#include "Components/DrivesSettings/DriveRowMenu.h"

#include "Components/DrivesSettings/DrivesStrings.h"

std::vector<DriveRowMenuItem> DriveRowMenu::items(const DrivesListItem& item, bool uiTestsMode)
{
    using Action = DriveRowMenuItem::Action;
    std::vector<DriveRowMenuItem> menu;
    auto add = [&](Action action, const std::string& title, const char* key) {
        menu.push_back({action, title, uiTestsMode ? key : ""});
    };
    auto separator = [&] { menu.push_back({Action::separator, "", ""}); };
    // A mounted drive gets seven entries, two of them separators; an unmounted one gets configure,
    // connect and remove. An item with neither member set gives an empty menu.
    if (item.drive) {
        if (item.mounted) {
            add(Action::openFolder, DrivesStrings::contextMenuOpen(), "O");
            separator();
        }
        add(Action::configure, DrivesStrings::contextMenuConfigure(), "K");
        if (item.mounted)
            add(Action::disconnect, DrivesStrings::contextMenuDisconnect(), "U");
        else
            add(Action::connect, DrivesStrings::contextMenuConnect(), "M");
        add(Action::remove, DrivesStrings::contextMenuRemove(), "R");
        if (item.mounted) {
            separator();
            add(Action::advanced, DrivesStrings::contextMenuAdvanced(), "A");
        }
    } else if (item.pendingDrive) {
        add(Action::connectPending, DrivesStrings::contextMenuConnect(), "M");
        add(Action::removePending, DrivesStrings::contextMenuRemove(), "R");
    }
    return menu;
}
