// A list screen with a title bar above the list: the title, the bar's action button
// ("GenericView-Title", "GenericView-ActionButton"), a header height of 46 points (0 when the screen
// hides its title bar), column titles in a GenericHeaderTableCell 27 points high, and the theme applied
// on the next turn of the main queue after the first appearance (never again on later ones). After each
// appearance the table reads its rows again.
#pragma once

#include <memory>

#include <QLabel>

#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Tables/GenericHeaderTableCell.h"
#include "UI/Kit/Tables/TableViewController.h"

class GenericActionButton;
class GenericHeaderTableCell;
class QLabel;
class Theme;
class ThemeProvider;
class ThemeToken;

// Main queue only.
class GenericViewController : public TableViewController {
public:
    static constexpr int kColumnHeaderHeight = 27;

    explicit GenericViewController(QWidget* parent = nullptr);
    ~GenericViewController() override;

    // The title bar's parts; set before the view loads.
    QWidget* headerView() const { return m_headerView; }
    void setHeaderView(QWidget* header) { m_headerView = header; }
    QLabel* titleLabel() const { return m_titleLabel; }
    void setTitleLabel(QLabel* label) { m_titleLabel = label; }
    GenericActionButton* actionButton() const { return m_actionButton; }
    void setActionButton(GenericActionButton* button) { m_actionButton = button; }
    // Set before the screen shows; none leaves it unstyled.
    void setThemeProvider(std::shared_ptr<ThemeProvider> provider) { m_themeProvider = std::move(provider); }
    bool isObservingTheme() const { return m_themeToken != nullptr; }
    // The column titles (made by configureTableView()).
    GenericHeaderTableCell* headerCell() const { return m_headerCell; }

    virtual int headerHeight() const { return 46; }
    bool displaysHeader() const { return m_displaysHeader; }
    // The title bar's height becomes headerHeight(), or 0.
    void setDisplaysHeader(bool displays);

    void configureTableView() override;
    virtual void setAccessibilityIdentifiers();
    // Subclasses put their title and button texts in place.
    virtual void setTexts() {}
    // The column titles' style, the action button's and the title's; then the rows again (when any).
    virtual void applyTheme(const Theme& theme);
    virtual void actionButtonClicked() {}

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;

private:
    QPointer<QWidget> m_headerView;
    QPointer<QLabel> m_titleLabel;
    QPointer<GenericActionButton> m_actionButton;
    QPointer<GenericHeaderTableCell> m_headerCell;
    std::shared_ptr<ThemeProvider> m_themeProvider;
    std::unique_ptr<ThemeToken> m_themeToken;
    // What the provider holds weakly: this screen while it lives.
    std::shared_ptr<QPointer<GenericViewController>> m_themeOwner;
    bool m_displaysHeader = true;
};
