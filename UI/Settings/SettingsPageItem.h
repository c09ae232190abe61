// Makes any page widget a tab-bar page: its tab title and, when given, its own leave confirmation,
// which answers with a flag (true: the page may be left). The item is a child of the page, so it lives
// exactly as long as the page. This is how the Drives and offline-folders screens join the window.
#pragma once

#include <functional>
#include <string>

#include <QObject>

#include "UI/Settings/SettingsPage.h"

// Main queue only.
class SettingsPageItem final : public QObject, public PreferencesTabBarItem {
public:
    using ConfirmLeaving = std::function<void(std::function<void(bool leave)> completion)>;

    // confirmLeaving may be empty: the page is left at once.
    static SettingsPage wrap(QWidget* page, std::string title, ConfirmLeaving confirmLeaving = {},
                             std::function<bool()> hasUnsavedChanges = {});

    SettingsPageItem(QWidget* page, std::string title, ConfirmLeaving confirmLeaving, std::function<bool()> hasUnsavedChanges);

    std::string tabTitle() const override { return m_title; }
    bool hasUnsavedChanges() const override { return m_hasUnsavedChanges && m_hasUnsavedChanges(); }
    void confirmLeaving(std::function<void()> completion) override;

private:
    // Set once in the constructor.
    const std::string m_title;
    const ConfirmLeaving m_confirmLeaving;
    const std::function<bool()> m_hasUnsavedChanges;
};
