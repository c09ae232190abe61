// The settings window's tab bar: one row of tab buttons over the selected page. Before another page is
// shown the shown one is asked whether it may be left (the Preferences page with unsaved edits, the Help
// page with a filled contact-support form may keep the user). The rules live in PreferencesTabBarModel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QToolButton>
#include <QWidget>

#include "Components/Preferences/PreferencesTabBarModel.h"
#include "UI/Settings/PreferencesTabBarFlowControllerProtocol.h"
#include "UI/Settings/SettingsPage.h"

class QHBoxLayout;
class QStackedWidget;

// One tab of the tab bar: its title in the selected colour and font while the tab is on, in the normal
// ones otherwise, and in the selected ones under the pointer while it is off (preferencesTabBarButtonStyle).
// It acts on the press itself (pressed()), once: the second press of a double click does nothing.
// Main queue only.
class PreferencesTabBarButton final : public QToolButton {
public:
    explicit PreferencesTabBarButton(const QString& title, QWidget* parent = nullptr);

    // Sets the state and restyles the title.
    void setOn(bool on);
    bool isOn() const { return m_on; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void restyle(bool selected);

    bool m_on = false;
};

// Main queue only. Owns the pages' widgets (Qt children, listed or not: a page taken out of the list is
// kept hidden, so that it can come back).
class PreferencesTabBarViewController final : public QWidget, public TabBarItem {
public:
    static constexpr const char* kOwner = "PreferencesTabBar";
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "PreferencesTabBarViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(QWidget*)>;

    explicit PreferencesTabBarViewController(QWidget* parent = nullptr);
    ~PreferencesTabBarViewController() override;

    // The flow that lists the pages: it is asked to load the tabs at once (the tab bar is made). Held
    // weakly: the flow owns the tab bar's pages' models, not the tab bar.
    void setFlowDelegate(std::weak_ptr<PreferencesTabBarFlowControllerProtocol> flowDelegate);
    const std::weak_ptr<PreferencesTabBarFlowControllerProtocol>& flowDelegate() const { return m_flowDelegate; }
    // Replaces the pages and reloads the tabs: the shown
    // page stays selected when it is still listed, after its own leave confirmation.
    void setPages(std::vector<SettingsPage> pages);
    // A click on the tab's button.
    void didTapOnPage(std::size_t index);
    std::optional<std::size_t> selectedIndex() const { return m_model.currentIndex(); }
    QWidget* currentWidget() const;

    // "settings_ic" and "Settings" as the main window's tab.
    static std::string tabTooltip();
    bool hasUnsavedChanges() const override { return m_model.hasUnsavedChanges(); }
    void confirmLeaving(std::function<void()> completion) override { m_model.confirmLeaving(std::move(completion)); }

private:
    void show(std::size_t index);
    // Takes an unlisted page out of the page area, hidden.
    void park(QWidget* page);

    // Set once in the constructor.
    QHBoxLayout* m_tabsStack;
    QStackedWidget* m_container;
    // Main queue only.
    std::weak_ptr<PreferencesTabBarFlowControllerProtocol> m_flowDelegate;
    std::vector<SettingsPage> m_pages;
    std::vector<PreferencesTabBarButton*> m_buttons;
    PreferencesTabBarModel m_model;
};
