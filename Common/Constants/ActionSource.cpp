// Raw values and analytics texts of ActionSource.
#include "Common/Constants/ActionSource.h"

std::optional<ActionSource> actionSourceFromRawValue(int rawValue)
{
    if (rawValue < 0 || rawValue > static_cast<int>(ActionSource::advancedView))
        return std::nullopt;
    return static_cast<ActionSource>(rawValue);
}

std::string toString(ActionSource source)
{
    switch (source) {
    case ActionSource::traybar: return "traybar";
    case ActionSource::hometab: return "hometab";
    case ActionSource::folder: return "folder";
    case ActionSource::item: return "item";
    case ActionSource::share: return "share";
    case ActionSource::contextmenu: return "contextmenu";
    case ActionSource::bottombar: return "bottombar";
    case ActionSource::shortcut: return "shortcut";
    case ActionSource::cli: return "cli";
    case ActionSource::advancedView: return "advanced_view";
    }
    return {};
}
