// A group of the Preferences page (language, bandwidth, proxy, the co-editing notice) and the page as the
// groups see it. Each group edits the page's one view model directly and tells the page after every edit,
// which then enables Save exactly while the model differs from what is stored.
#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "Components/Preferences/PreferencesViewModel.h"

// The hosting page. Main queue only.
class PreferencesGroupsContainer {
public:
    virtual ~PreferencesGroupsContainer() = default;
    // After an edit: Save is enabled exactly when the model has changes.
    virtual void groupDidEdit() = 0;
};

// Main queue only. `container` outlives the group (it is the group's parent page).
class PreferencesGroup : public QWidget {
public:
    PreferencesGroup(std::shared_ptr<PreferencesViewModel> viewModel, PreferencesGroupsContainer& container, QWidget* parent)
        : QWidget(parent), m_viewModel(std::move(viewModel)), m_container(container)
    {
    }
    // Refreshes the controls from the model.
    virtual void update() = 0;
    // The group's controls in keyboard order.
    virtual std::vector<QWidget*> keyViews() const = 0;

protected:
    PreferencesViewModel& viewModel() const { return *m_viewModel; }
    void didEdit() { m_container.groupDidEdit(); }

private:
    // Set once in the constructor.
    const std::shared_ptr<PreferencesViewModel> m_viewModel;
    PreferencesGroupsContainer& m_container;
};
