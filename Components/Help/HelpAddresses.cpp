#include "Components/Help/HelpAddresses.h"

std::string HelpAddresses::helpCentreCategory() const { return helpCentreBase + "/hc/en-us/categories/360001767951"; }

std::string HelpAddresses::training() const { return trainingBase + "/orvane-connect-desktop-app?ref=app_mac"; }

std::string HelpAddresses::aboutHelpArticle() const { return helpCentreBase + "/hc/en-us/articles/360007071732"; }

std::string HelpAddresses::article(HelpdeskArticle article) const
{
    switch (article) {
    case HelpdeskArticle::collaboration:
        return helpCentreBase + "/hc/en-us/articles/360053677912";
    case HelpdeskArticle::connectedFolderErrors:
        break;
    }
    return helpCentreBase + "/hc/en-us/articles/360058514212";
}
