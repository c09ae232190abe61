/*
 * Runs a list screen's title bar, column header and theme along the view's life cycle. The bar's
 * parts must be set before viewDidLoad(), which stops the program without them and then fills in
 * texts, identifiers and the button's connection. viewWillAppear() starts observing the theme
 * once, and each theme reaches applyTheme() through the main queue. viewDidAppear() reloads the
 * table on each appearance.
 */
#include "UI/Kit/Tables/GenericViewController.h"

#include <cstdio>
#include <cstdlib>

#include <QLabel>

#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Tables/GenericHeaderTableCell.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

GenericViewController::GenericViewController(QWidget* parent)
    : TableViewController(parent), m_themeOwner(std::make_shared<QPointer<GenericViewController>>(this))
{
}

GenericViewController::~GenericViewController()
{
    *m_themeOwner = nullptr;
    // A block already on the main queue has its own QPointer copy, which Qt clears when this
    // object is destroyed, so it then does nothing.
    m_themeToken.reset();
}

void GenericViewController::setDisplaysHeader(bool displays)
{
    m_displaysHeader = displays;
    if (m_headerView) {
        // A fixed height keeps a layout from stretching the bar: 46 when shown, unless
        // headerHeight() is overridden, and 0 when hidden.
        m_headerView->setFixedHeight(displays ? headerHeight() : 0);
        m_headerView->setVisible(displays);
    }
}

void GenericViewController::configureTableView()
{
    TableViewController::configureTableView();
    auto* header = new GenericHeaderTableCell(tableView());
    tableView()->setHorizontalHeader(header);
    header->setStretchLastSection(true);
    // Fixed stops the user from dragging column widths; code can still set them, and the last
    // column takes the width left over.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsMovable(false);
    header->setFixedHeight(kColumnHeaderHeight);
    // A header put in while the table shows stays hidden until told otherwise.
    header->setVisible(!tableView()->isHidden());
    m_headerCell = header;
}

void GenericViewController::setAccessibilityIdentifiers()
{
    AccessibilityIdentifier::set(*m_actionButton, "GenericView-ActionButton");
    AccessibilityIdentifier::set(*m_titleLabel, "GenericView-Title");
}

void GenericViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    // Checked before the calls below, which use these pointers directly. They are QPointers, so a
    // part that was deleted also counts as missing.
    if (!m_headerView || !m_titleLabel || !m_actionButton) {
        std::fprintf(stderr, "Fatal error: The title bar of a generic view controller is not connected\n");
        std::abort();
    }
    setTexts();
    setAccessibilityIdentifiers();
    connect(m_actionButton, &QAbstractButton::clicked, this, [this] { actionButtonClicked(); });
    // Shows the bar whatever was set earlier, so a screen without one must call
    // setDisplaysHeader(false) after this.
    setDisplaysHeader(true);
}

void GenericViewController::viewWillAppear()
{
    TableViewController::viewWillAppear();
    // The token marks an observation already running. Without a provider nothing is stored, so a
    // later appearance tries again.
    if (m_themeToken || !m_themeProvider)
        return;
    m_themeToken = m_themeProvider->observe<QPointer<GenericViewController>>(
        m_themeOwner, [](QPointer<GenericViewController>& screen, const Theme& theme) {
            // Screen and theme are captured by value because the block runs after this callback
            // has returned.
            DispatchQueue::main()->async([screen, theme] {
                if (screen)
                    screen->applyTheme(theme);
            });
        });
}

void GenericViewController::viewDidAppear()
{
    TableViewController::viewDidAppear();
    tableView()->reloadData();
}

void GenericViewController::applyTheme(const Theme& theme)
{
    // Null until configureTableView() has run, or once the table has deleted the header; the
    // button and the title were checked in viewDidLoad().
    if (m_headerCell)
        ThemeStyles::apply(theme.headerCellStyle(), *m_headerCell);
    ThemeStyles::apply(theme.actionButtonStyle(), *m_actionButton);
    ThemeStyles::apply(theme.headerTitleStyle(), *m_titleLabel);
    if (tableView()->model() && tableView()->model()->rowCount() > 0)
        tableView()->reloadData();
}
