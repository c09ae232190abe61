/*
 * Looks up each text in a function-local static, which the language initialises once even when
 * threads race for the first call. The returned references therefore stay valid for the run, and a
 * language change after the first call does not reach a text already read.
 */
#include "Components/Recents/RecentsStrings.h"

#include "Platform/Localization/LocalizedStrings.h"

const std::string& RecentsStrings::title()
{
    static const std::string text = localizedString(kTable, "com.orvane.recents.labels.title", "Recents");
    return text;
}

const std::string& RecentsStrings::tooltipTitle()
{
    static const std::string text = localizedString(kTable, "com.orvane.recents.tooltips.title", "Home");
    return text;
}

const std::string& RecentsStrings::placeholder()
{
    static const std::string text = localizedString(kTable, "com.orvane.recents.labels.placeholder",
                                                    "You haven\u2019t accessed or uploaded any files recently");
    return text;
}

const std::string& RecentsStrings::share()
{
    static const std::string text = localizedString(kTable, "com.orvane.recents.buttons.share", "Share");
    return text;
}
