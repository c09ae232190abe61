// The home tab: the recent files of the drives with their kind icons, or a line saying there are none.
// Until it is configured with the recents provider, the list is empty; configured, the recents list
// (RecentsViewController) takes the list's place.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "Components/Recents/HomeDependencies.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QVBoxLayout;
class RecentsViewController;

// One row of the list: the file's name, its drive-relative folder and the kind icon's image name.
struct HomeFileRow {
    std::string name;
    std::string folder;
    std::string imageName;
};

// Main queue only.
class HomeViewController : public QWidget {
public:
    static constexpr const char* kAccessibilityIdentifier = "HomeView";

    explicit HomeViewController(QWidget* parent = nullptr);
    void setRows(const std::vector<HomeFileRow>& rows);
    // Shows the recents list over the provider; once (later calls do nothing).
    void configure(const HomeDependencies& dependencies);
    RecentsViewController* recents() const { return m_recents; }
    // The search field: called with its text when the user submits it (the search window's hook).
    void setOnSearch(std::function<void(const std::string& text)> onSearch) { m_onSearch = std::move(onSearch); }
    QLineEdit& searchField() const { return *m_searchField; }
    // The open-search shortcut's description (empty when there is none), read again whenever the tab is
    // shown, since the user may change the shortcut meanwhile.
    void setHotKeyDescription(std::function<std::string()> hotKeyDescription);
    // The search field's placeholder: the search hint, then " - " and the shortcut when there is one.
    static std::string searchPlaceholder(const std::string& hotKeyDescription);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshPlaceholder();

    QListWidget* m_list;
    QLabel* m_emptyLabel;
    QLabel* m_heading;
    QVBoxLayout* m_layout;
    RecentsViewController* m_recents = nullptr;
    QLineEdit* m_searchField;
    std::function<void(const std::string& text)> m_onSearch;
    std::function<std::string()> m_hotKeyDescription;
};
