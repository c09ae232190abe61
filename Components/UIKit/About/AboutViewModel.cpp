#include "Components/UIKit/About/AboutViewModel.h"

#include "Components/Strings/GenericStrings.h"
#include "Components/Strings/PositionalFormatter.h"
#include "Platform/Localization/LocalizedStrings.h"

std::shared_ptr<AboutViewModel> AboutViewModel::create(std::shared_ptr<OVVersionUpdater> versionUpdater,
                                                       std::weak_ptr<AboutFlowControllerProtocol> flowDelegate)
{
    auto model = std::shared_ptr<AboutViewModel>(new AboutViewModel(std::move(versionUpdater), std::move(flowDelegate)));
    if (model->m_versionUpdater)
        model->m_versionUpdater->registerWithObserver(model);
    return model;
}

std::string AboutViewModel::title() { return GenericStrings::appName(); }

std::string AboutViewModel::versionText() const
{
    std::string version = m_versionUpdater ? m_versionUpdater->shortVersion() : std::string();
    auto type = m_versionUpdater ? m_versionUpdater->buildType() : std::string("Release");
    if (type != "Release")
        version += " (" + type + ")";
    auto text = PositionalFormatter::localized(kTable, "com.orvane.about.labels.version", "Version %1$@", {version});
    if (newVersionAvailable())
        text += " -";
    return text;
}

bool AboutViewModel::newVersionAvailable() const { return m_versionUpdater && m_versionUpdater->newVersionAvailable(); }

std::string AboutViewModel::copyrightText(int year)
{
    return PositionalFormatter::localized(kTable, "com.orvane.about.labels.copyright", "Copyright © %1$d Orvane. All rights reserved.",
                                          {std::int64_t{year}});
}

std::string AboutViewModel::updateButtonText()
{
    return localizedString(kTable, "com.orvane.about.buttons.updateAvailable", "update available");
}

std::string AboutViewModel::acknowledgmentsButtonText()
{
    return localizedString(kTable, "com.orvane.about.buttons.acknowledgments", "Acknowledgements");
}

void AboutViewModel::openHelpArticle() const
{
    if (auto delegate = m_flowDelegate.lock())
        delegate->openHelpArticle();
}

void AboutViewModel::versionUpdaterDidCheckNewVersion(OVVersionUpdater&, bool newVersionAvailable)
{
    if (m_versionBlock)
        m_versionBlock(newVersionAvailable);
}

void AboutViewModel::versionUpdaterDidAbortChecking(OVVersionUpdater&, const std::optional<Error>&)
{
    if (m_versionBlock)
        m_versionBlock(false);
}
