/*
 * Shows the languages of a provider in a table and hands the picked one to the dropdown. configure
 * builds the data source and the table's model; after each reload the widget's height is set again
 * from the row count. Showing the list reloads it and subscribes to the provider's refreshes, and
 * hiding it drops that subscription. Callbacks that may outlive the list hold the shared m_owner
 * instead of this, and do nothing once it is empty.
 */
#include "UI/Kit/Dropdown/LanguageDropdownListViewController.h"

#include <QEvent>
#include <QTableView>

#include "Components/Preferences/LanguageSettingsProvider.h"
#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Dropdown/LanguageDropdownFace.h"
#include "UI/Kit/Dropdown/DropdownListTable.h"
#include "UI/Kit/Tables/GenericDataSourceModel.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

constexpr int kPageLimit = 10;

}  // namespace

LanguageDropdownListViewController::LanguageDropdownListViewController(QWidget* parent)
    : QWidget(parent), m_table(new QTableView(this)), m_owner(std::make_shared<QPointer<LanguageDropdownListViewController>>(this))
{
    setObjectName("LanguageDropdownList");
    AccessibilityIdentifier::set(*m_table, "LanguageDropdown-List");
    setUpDropdownListTable(*m_table, *this, kRowHeight);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setFocusPolicy(Qt::NoFocus);
    // Pointer events of a table go to its viewport, and the entered signal does not tell when the
    // pointer leaves the rows, so eventFilter watches for Leave there.
    m_table->viewport()->installEventFilter(this);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) { pickRow(index.row()); });
    connect(m_table, &QTableView::entered, this, [this](const QModelIndex& index) { highlight(index.row()); });
    applyTheme(ThemeProvider::shared()->currentTheme());
    updateHeight();
}

// The owner is emptied first: by itself a QPointer clears only in the base destructors, when this
// class's members are already gone. A reload or refresh that finishes later then finds null.
LanguageDropdownListViewController::~LanguageDropdownListViewController()
{
    *m_owner = nullptr;
    m_themeToken.reset();
    m_refreshToken.reset();
}

void LanguageDropdownListViewController::configure(std::shared_ptr<Provider<Language>> provider, std::shared_ptr<ThemeProvider> themeProvider)
{
    m_provider = std::move(provider);
    m_themeProvider = std::move(themeProvider);
    m_dataSource = std::make_shared<GenericDataSource<Language>>(m_provider, ResultsPage{kPageLimit, 0});
    m_dataSource->columnRegistry().registerColumn(kColumnIdentifier, [](const Language& language, const IndexPath&) {
        return CellContents{LanguageSettingsProvider::ownName(language), std::nullopt, "LanguageDropdown-Cell"};
    });
    auto* old = m_table->model();
    m_table->setModel(new GenericDataSourceModel<Language>(m_dataSource, kRowHeight, this));
    // setModel does not delete the model it replaces. The old one goes after the swap, so the
    // table does not point to a deleted model; on the first call it is null and delete does
    // nothing.
    delete old;
    reloadItems();
}

void LanguageDropdownListViewController::reloadItems()
{
    if (!m_dataSource)
        return;
    // The error is ignored: the height follows whatever rows the data source has by then.
    m_dataSource->reload([owner = m_owner](std::optional<Error>) {
        if (auto* list = owner->data())
            list->updateHeight();
    });
}

void LanguageDropdownListViewController::updateHeight()
{
    // Three languages give 87, none gives 0. A fixed height also sets the minimum size, which
    // DropdownBase::expand reads when it sizes the window.
    setFixedHeight(rowCount() * kRowHeight);
    updateGeometry();
}

int LanguageDropdownListViewController::rowCount() const { return m_dataSource ? m_dataSource->numberOfRows() : 0; }

void LanguageDropdownListViewController::highlight(int row)
{
    // Skips setting the style sheet again while the pointer stays on one row.
    if (row == m_highlighted)
        return;
    m_highlighted = row;
    if (m_themeProvider)
        applyTheme(m_themeProvider->currentTheme());
    m_table->viewport()->update();
}

void LanguageDropdownListViewController::pickRow(int row)
{
    if (!m_dataSource || !m_itemChooser)
        return;
    auto path = m_dataSource->indexPathForRow(row);
    // A row that is not an item is passed over and the dropdown stays open.
    if (!path || path->kind != IndexPath::Kind::item)
        return;
    // In a dropdown this runs Dropdown::choose, which hides the window, so hideEvent and its
    // highlight(-1) run before this call returns.
    m_itemChooser(m_dataSource->item(*path));
}

void LanguageDropdownListViewController::setAccessibility(const std::string& identifier)
{
    AccessibilityIdentifier::set(*m_table, identifier);
}

QSize LanguageDropdownListViewController::sizeHint() const
{
    // The face's width, so that list and face line up, and the same height as updateHeight sets.
    return {LanguageDropdownFace::kWidth, rowCount() * kRowHeight};
}

void LanguageDropdownListViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reloadItems();
    // The test of m_refreshToken keeps a second show from registering twice. The block itself
    // touches no widget: it queues the reload on the main queue, and the owner is asked only
    // there, since the list may be gone by then.
    if (m_provider && m_provider->refreshNotifier() && !m_refreshToken)
        m_refreshToken = m_provider->refreshNotifier()->registerBlock([owner = m_owner] {
            DispatchQueue::main()->async([owner] {
                if (auto* list = owner->data())
                    list->reloadItems();
            });
        });
    // Unlike the refresh token, this one is kept when the list hides, so it is made once, on the
    // first show with a theme provider.
    if (m_themeProvider && !m_themeToken)
        m_themeToken = m_themeProvider->observe<QPointer<LanguageDropdownListViewController>>(
            m_owner, [](QPointer<LanguageDropdownListViewController>& list, const Theme& theme) {
                if (list)
                    list->applyTheme(theme);
            });
}

void LanguageDropdownListViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_refreshToken.reset();
    // Otherwise the row last pointed at would still count as highlighted at the next opening.
    highlight(-1);
}

bool LanguageDropdownListViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Leave)
        highlight(-1);
    return QWidget::eventFilter(watched, event);
}

// The colours are constants, so each call sets the same sheet whichever theme comes in. The blue
// row comes from the :hover rule, not from m_highlighted.
void LanguageDropdownListViewController::applyTheme(const Theme&)
{
    // White rows in the face's grey border; the row under the pointer blue with white text.
    m_table->setStyleSheet("QTableView { background: #ffffff; border: 1px solid #cccccc; border-radius: 3px; }"
                           "QTableView::item { padding-left: 9px; color: #333333; }"
                           "QTableView::item:hover { background: #4297fe; color: #ffffff; }");
}
