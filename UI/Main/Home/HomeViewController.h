// The home tab: the recent files of the drives with their kind icons, or a line saying there are none.
// Until the recent-files service reports, the list is empty.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;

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
    // The search field: called with its text when the user submits it (the search window's hook).
    void setOnSearch(std::function<void(const std::string& text)> onSearch) { m_onSearch = std::move(onSearch); }
    QLineEdit& searchField() const { return *m_searchField; }

private:
    QListWidget* m_list;
    QLabel* m_emptyLabel;
    QLineEdit* m_searchField;
    std::function<void(const std::string& text)> m_onSearch;
};
