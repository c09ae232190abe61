// The about window's model: the version text with its build type, the copyright line of a year, and
// whether an update is available; every check result of the version updater refreshes the window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Components/UIKit/About/AboutFlowControllerProtocol.h"
#include "Components/UIKit/Updates/OVVersionUpdater.h"

// Queue: main for the view; the updater's callbacks arrive on its queue and are passed on as they come.
class AboutViewModel : public OVVersionUpdaterObserver, public std::enable_shared_from_this<AboutViewModel> {
public:
    static constexpr const char* kTable = "About";

    // Registers with the updater (which keeps it weakly). flowDelegate: the about window's flow (held
    // weakly; none: the acknowledgments link does nothing).
    static std::shared_ptr<AboutViewModel> create(std::shared_ptr<OVVersionUpdater> versionUpdater,
                                                  std::weak_ptr<AboutFlowControllerProtocol> flowDelegate = {});

    // Called with every check result (also an aborted check, with false); the view re-reads the updater.
    void setVersionBlock(std::function<void(bool)> block) { m_versionBlock = std::move(block); }

    static std::string title();
    // "Version 1.2.3", " (Staging)" or " (QA)" after the version outside release builds, " -" at the
    // end while a newer version is available.
    std::string versionText() const;
    bool newVersionAvailable() const;
    static std::string copyrightText(int year);
    static std::string updateButtonText();
    static std::string acknowledgmentsButtonText();
    // The acknowledgments link: asks the flow delegate, while there is one, to open the article.
    void openHelpArticle() const;

    void versionUpdaterDidCheckNewVersion(OVVersionUpdater& updater, bool newVersionAvailable) override;
    void versionUpdaterDidAbortChecking(OVVersionUpdater& updater, const std::optional<Error>& error) override;

private:
    AboutViewModel(std::shared_ptr<OVVersionUpdater> versionUpdater, std::weak_ptr<AboutFlowControllerProtocol> flowDelegate)
        : m_versionUpdater(std::move(versionUpdater)), m_flowDelegate(std::move(flowDelegate))
    {
    }

    // Set once in the constructor.
    const std::shared_ptr<OVVersionUpdater> m_versionUpdater;
    const std::weak_ptr<AboutFlowControllerProtocol> m_flowDelegate;
    // Main queue.
    std::function<void(bool)> m_versionBlock;
};
