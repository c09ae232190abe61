// The passive bandwidth limits of the Preferences page: upload and download maxima in KB/s (empty: no
// limit), with the note that they apply only while offline folders are updated. The fields take only
// integer text; the page's Save validates them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "UI/Settings/PreferencesGroup.h"

class QLineEdit;

// Main queue only.
class BandwidthPreferencesGroup final : public PreferencesGroup {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "BandwidthPreferencesGroup"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<PreferencesViewModel>, PreferencesGroupsContainer&, QWidget*)>;
    BandwidthPreferencesGroup(std::shared_ptr<PreferencesViewModel> viewModel, PreferencesGroupsContainer& container, QWidget* parent);
    // 0 shows as an empty field.
    void update() override;
    std::vector<QWidget*> keyViews() const override;

private:
    void updateViewModel();

    // Set once in the constructor.
    QLineEdit* m_upload;
    QLineEdit* m_download;
};
