// The open list of the language dropdown: one row of 29 per language (its own name), as high as all its
// rows, the row under the pointer highlighted; it loads its languages again when it opens and whenever
// its provider's refresh notifier fires while it is open.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "Components/LanguageSettings/DKLanguageSettings.h"
#include "UI/Kit/Dropdown/DropdownFace.h"

class QTableView;
class RefreshToken;
class Theme;
class ThemeProvider;
class ThemeToken;
template <typename Entry>
class GenericDataSource;
template <typename Entry>
class Provider;

// Main queue only.
class LanguageDropdownListViewController final : public QWidget, public DropdownList<Language> {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "LanguageDropdownListViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(QWidget* parent)>;
    static constexpr const char* kColumnIdentifier = "pathColumn";
    static constexpr int kRowHeight = 29;

    explicit LanguageDropdownListViewController(QWidget* parent = nullptr);
    ~LanguageDropdownListViewController() override;

    // The languages' provider (read in pages of 10) and the theme the rows follow.
    void configure(std::shared_ptr<Provider<Language>> provider, std::shared_ptr<ThemeProvider> themeProvider);
    // Asks the provider for the first page and fits the height to the rows.
    void reloadItems();

    void setItemChooser(ItemChooser chooser) override { m_itemChooser = std::move(chooser); }
    void update(const Language&) override {}
    void setAccessibility(const std::string& identifier) override;

    QTableView& tableView() const { return *m_table; }
    int rowCount() const;
    // The row under the pointer; -1 when none.
    int highlighted() const { return m_highlighted; }
    void highlight(int row);
    // Hands the row's language to the dropdown as a click would.
    void pickRow(int row);
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateHeight();
    void applyTheme(const Theme& theme);

    // Set once in the constructor.
    QTableView* m_table;  // a child
    const std::shared_ptr<QPointer<LanguageDropdownListViewController>> m_owner;
    // Main queue only.
    std::shared_ptr<Provider<Language>> m_provider;
    std::shared_ptr<GenericDataSource<Language>> m_dataSource;
    std::shared_ptr<ThemeProvider> m_themeProvider;
    std::unique_ptr<ThemeToken> m_themeToken;
    std::unique_ptr<RefreshToken> m_refreshToken;
    ItemChooser m_itemChooser;
    int m_highlighted = -1;
};
