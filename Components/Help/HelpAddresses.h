// The fixed web addresses of the Help page and the help-centre articles: a base address (a setting) and
// a fixed path; and the support mail address (a deployment setting) of a user without an account.
#pragma once

#include <string>

enum class HelpdeskArticle { collaboration, connectedFolderErrors };

// A value; the defaults are the deployment's.
struct HelpAddresses {
    std::string helpCentreBase = "https://support.orvane.example";
    std::string trainingBase = "https://university.orvane.example";
    std::string supportEmail = "support@orvane.example";

    // "/hc/en-us/categories/360001767951" on the help centre.
    std::string helpCentreCategory() const;
    // "/orvane-connect-desktop-app?ref=app_mac" on the training site.
    std::string training() const;
    // The About window's help article.
    std::string aboutHelpArticle() const;
    std::string article(HelpdeskArticle article) const;
};
