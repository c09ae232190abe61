#include "UI/Main/Home/HomeViewController.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "Platform/Localization/LocalizedStrings.h"
#include "Components/Search/SearchResultsViewModel.h"
#include "UI/Kit/Refresh/RefreshableScrollView.h"
#include "UI/Kit/TextFields/CopyableTextField.h"
#include "UI/Kit/TextFields/TextInputWithButton.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Flows/RecentsWireframe.h"
#include "UI/Main/Home/HomeViewModel.h"
#include "UI/Main/Home/RecentsViewController.h"
#include "UI/Search/SearchResultsViewController.h"

namespace {

constexpr int kSearchBarTrailingInset = 14;  // the field keeps this from the window's edge
constexpr int kBackButtonSize = 20;

}  // namespace

HomeViewController::HomeViewController(QWidget* parent)
    : QWidget(parent), m_list(nullptr), m_emptyLabel(nullptr), m_heading(nullptr), m_layout(nullptr), m_container(new QStackedWidget(this)),
      m_idlePage(new QWidget(m_container)), m_idleLayout(new QVBoxLayout(m_idlePage)), m_searchBar(new QWidget(this)),
      m_searchInput(new TextInputWithButton(m_searchBar)), m_backButton(new QToolButton(m_searchBar)), m_invalidateSearch(new QTimer(this))
{
    m_list = new QListWidget(m_idlePage);
    m_emptyLabel = new QLabel(m_idlePage);
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    AccessibilityIdentifier::set(*m_list, AccessibilityIdentifier::make(kAccessibilityIdentifier, "RecentsList"));
    AccessibilityIdentifier::set(*m_emptyLabel, AccessibilityIdentifier::make(kAccessibilityIdentifier, "EmptyLabel"));
    AccessibilityIdentifier::set(*m_container, AccessibilityIdentifier::make(kAccessibilityIdentifier, "Container"));
    auto* layout = new QVBoxLayout(this);
    m_layout = layout;
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);

    // The search bar: the back button in the leading inset, the search input with its button and spinner.
    m_searchBar->setFixedHeight(kSearchBarHeight);
    auto* bar = new QHBoxLayout(m_searchBar);
    bar->setContentsMargins(kIdleSearchInset, 10, kSearchBarTrailingInset, 10);
    bar->setSpacing(4);
    AccessibilityIdentifier::set(searchField(), "Home-SearchBar");
    AccessibilityIdentifier::set(*m_backButton, "Home-SearchBackButton");
    AccessibilityIdentifier::set(m_searchInput->button(), "Home-SearchButton");
    m_backButton->setArrowType(Qt::LeftArrow);
    m_backButton->setAutoRaise(true);
    m_backButton->setGeometry(6, (kSearchBarHeight - kBackButtonSize) / 2, kBackButtonSize, kBackButtonSize);
    auto* backOpacity = new QGraphicsOpacityEffect(m_backButton);
    backOpacity->setOpacity(0);
    m_backButton->setGraphicsEffect(backOpacity);
    m_backButton->setEnabled(false);
    bar->addWidget(m_searchInput, 1);
    refreshPlaceholder();
    // A click on the disabled field enters search mode (a disabled widget gets no clicks of its own: they
    // reach the input around it).
    m_searchInput->installEventFilter(this);
    QObject::connect(&searchField(), &QLineEdit::returnPressed, this, [this] { searchAction(); });
    QObject::connect(&m_searchInput->button(), &QAbstractButton::clicked, this, [this] { searchAction(); });
    QObject::connect(&searchField(), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (auto* results = this->results())
            results->updateQuery(text.trimmed().toStdString());
    });
    QObject::connect(m_backButton, &QToolButton::clicked, this, [this] { closeSearch(); });
    m_invalidateSearch->setSingleShot(true);
    m_invalidateSearch->setInterval(kSearchInvalidation);
    QObject::connect(m_invalidateSearch, &QTimer::timeout, this, [this] { closeSearch(); });
    layout->addWidget(m_searchBar);
    setTextFieldEnabled(false);

    // The idle page: the recent files (their heading, list and empty line) until the recents list comes.
    m_idleLayout->setContentsMargins(16, 0, 16, 0);
    auto* heading = new QLabel(QString::fromStdString(localizedString("Recents", "com.orvane.recents.labels.title", "Recents")), m_idlePage);
    m_heading = heading;
    heading->setStyleSheet("font-weight: 600; color: #1f1f1f;");
    m_idleLayout->addWidget(heading);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(24, 24));
    m_idleLayout->addWidget(m_list, 1);
    m_emptyLabel->setText(QString::fromStdString(
        localizedString("Recents", "com.orvane.recents.labels.empty", "Files you open or change appear here.")));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setStyleSheet("color: #5f5f5f;");
    m_emptyLabel->setTextFormat(Qt::PlainText);
    m_idleLayout->addWidget(m_emptyLabel, 1);
    m_container->addWidget(m_idlePage);
    layout->addWidget(m_container, 1);
    setRows({});
}

std::string HomeViewController::searchPlaceholder(const std::string& hotKeyDescription)
{
    std::string placeholder = localizedString("Search", "com.orvane.search.labels.placeholder", "Search for files and folders...");
    if (!hotKeyDescription.empty())
        placeholder += " - " + hotKeyDescription;
    return placeholder;
}

void HomeViewController::setHotKeyDescription(std::function<std::string()> hotKeyDescription)
{
    m_hotKeyDescription = std::move(hotKeyDescription);
    refreshPlaceholder();
}

void HomeViewController::refreshPlaceholder()
{
    searchField().setPlaceholderText(QString::fromStdString(searchPlaceholder(m_hotKeyDescription ? m_hotKeyDescription() : "")));
}

QLineEdit& HomeViewController::searchField() const { return m_searchInput->textField(); }

QWidget* HomeViewController::currentController() const { return m_container->currentWidget(); }

void HomeViewController::setResultsViewController(SearchResultsViewController* results)
{
    if (!results || results == this->results())
        return;
    if (auto* previous = this->results()) {
        // The search of the child it replaces ends with it.
        closeSearch();
        m_container->removeWidget(previous);
        previous->viewModel()->onSearchStatusChange = {};
        previous->deleteLater();
    }
    m_results = results;
    m_resultsAlive = results;
    results->setParent(m_container);
    results->setWindowFlags(Qt::Widget);
    results->setHostedBySearchBar(true);
    m_container->addWidget(results);
    if (m_searchActive)
        m_container->setCurrentWidget(results);
    // The search reports its start and end, perhaps from the updater's queue: the spinner follows on the
    // main queue.
    QPointer<HomeViewController> weakSelf(this);
    results->viewModel()->onSearchStatusChange = [weakSelf](bool searching) {
        QMetaObject::invokeMethod(qApp, [weakSelf, searching] {
            if (!weakSelf)
                return;
            if (searching)
                weakSelf->showSearchProgress();
            else
                weakSelf->hideSearchProgress();
        }, Qt::QueuedConnection);
    };
}

void HomeViewController::showSearchProgress() { m_searchInput->showProgress(); }

void HomeViewController::hideSearchProgress() { m_searchInput->hideProgress(); }

void HomeViewController::showEvent(QShowEvent* event)
{
    m_invalidateSearch->stop();
    if (results() && results()->viewModel()->updater()->searchInProgress())
        showSearchProgress();
    refreshPlaceholder();
    if (m_viewModel)
        updateSearchAvailability(m_viewModel->hasMountedDrive(), m_viewModel->isSearchAvailable());
    if (m_searchActive)
        searchField().setFocus();
    QWidget::showEvent(event);
}

void HomeViewController::hideEvent(QHideEvent* event)
{
    // A search survives the tab being hidden (window closed, other tab) for a while, not for ever.
    m_invalidateSearch->start();
    QWidget::hideEvent(event);
}

bool HomeViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_searchInput && event->type() == QEvent::MouseButtonPress && !m_textFieldEnabled) {
        activateSearch();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HomeViewController::setViewModel(std::shared_ptr<HomeViewModel> viewModel)
{
    m_viewModel = std::move(viewModel);
    if (!m_viewModel)
        return;
    QPointer<HomeViewController> weakSelf(this);
    // Reported from the drives' or the connection's queue: applied on the main queue.
    m_viewModel->onSearchAvailabilityChanged = [weakSelf](bool hasMountedDrive, bool isSearchAvailable) {
        QMetaObject::invokeMethod(qApp, [weakSelf, hasMountedDrive, isSearchAvailable] {
            if (weakSelf)
                weakSelf->updateSearchAvailability(hasMountedDrive, isSearchAvailable);
        }, Qt::QueuedConnection);
    };
    updateSearchAvailability(m_viewModel->hasMountedDrive(), m_viewModel->isSearchAvailable());
}

void HomeViewController::activateSearch(const std::optional<SearchLocation>& location)
{
    if (m_viewModel && !m_viewModel->canActivateSearch())
        return;
    if (location) {
        // Another place to search starts from a cleared search; the same one keeps the query.
        std::optional<SearchLocation> current;
        if (results())
            current = results()->viewModel()->queryBuilder().location;
        if (!current || !(*current == *location))
            closeSearch();
    }
    setTextFieldEnabled(true);
    searchField().setFocus();
    if (!m_searchActive) {
        m_searchActive = true;
        if (m_viewModel)
            m_viewModel->isSearchActive = true;
        if (results())
            m_container->setCurrentWidget(results());
        m_backButton->setEnabled(true);
        animateSearchLayout(kActiveSearchInset, 1);
    }
    if (results())
        results()->resetSearchFilters(location);
}

void HomeViewController::closeSearch()
{
    if (!m_searchActive)
        return;
    searchField().clear();
    m_searchActive = false;
    if (m_viewModel)
        m_viewModel->isSearchActive = false;
    setTextFieldEnabled(false);
    if (results()) {
        results()->hideFilters();
        results()->viewModel()->cancelSearch();
    }
    m_container->setCurrentWidget(m_idlePage);
    hideSearchProgress();
    m_backButton->setEnabled(false);
    animateSearchLayout(kIdleSearchInset, 0);
}

int HomeViewController::searchBarHeight() const { return m_searchBar->maximumHeight(); }

int HomeViewController::searchInset() const { return m_searchBar->layout()->contentsMargins().left(); }

void HomeViewController::setTextFieldEnabled(bool enabled)
{
    if (enabled == m_textFieldEnabled)
        return;
    m_textFieldEnabled = enabled;
    searchField().setEnabled(enabled);
    m_searchInput->button().setEnabled(enabled);
    if (!enabled)
        searchField().clearFocus();
}

void HomeViewController::updateSearchAvailability(bool hasMountedDrive, bool isSearchAvailable)
{
    m_searchBar->setFixedHeight(hasMountedDrive ? kSearchBarHeight : 0);
    m_searchBar->setVisible(hasMountedDrive);
    if (isSearchAvailable)
        refreshPlaceholder();
    else
        closeSearch();
}

void HomeViewController::animateSearchLayout(int inset, double backButtonOpacity)
{
    if (m_searchAnimation)
        m_searchAnimation->stop();
    auto* opacity = static_cast<QGraphicsOpacityEffect*>(m_backButton->graphicsEffect());
    const int fromInset = searchInset();
    const double fromOpacity = opacity->opacity();
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(static_cast<int>(kSearchAnimation.count()));
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QObject::connect(animation, &QVariantAnimation::valueChanged, this, [this, opacity, fromInset, inset, fromOpacity, backButtonOpacity](const QVariant& value) {
        const double progress = value.toDouble();
        auto margins = m_searchBar->layout()->contentsMargins();
        margins.setLeft(static_cast<int>(fromInset + (inset - fromInset) * progress + 0.5));
        m_searchBar->layout()->setContentsMargins(margins);
        opacity->setOpacity(fromOpacity + (backButtonOpacity - fromOpacity) * progress);
    });
    m_searchAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void HomeViewController::searchAction()
{
    if (!results() || !m_searchActive)
        return;
    // The field's text is the query, also when it was there before search mode began.
    results()->updateQuery(searchField().text().trimmed().toStdString());
    if (!results()->viewModel()->isQueryLongEnough())
        return;
    if (!results()->viewModel()->updater()->searchInProgress())
        showSearchProgress();
    // A page the list was waiting for, or its failure, ends with the new search.
    results()->scrollView().endRefreshing(RefreshableSide::bottom);
    results()->submitQuery();
}

void HomeViewController::setRows(const std::vector<HomeFileRow>& rows)
{
    if (m_recents)
        return;  // the recents list shows the rows
    m_list->clear();
    for (const auto& row : rows) {
        auto* item = new QListWidgetItem(QIcon(QString(":/images/%1.svg").arg(QString::fromStdString(row.imageName))),
                                         QString::fromStdString(row.name), m_list);
        item->setToolTip(QString::fromStdString(row.folder));
    }
    m_list->setVisible(!rows.empty());
    m_emptyLabel->setVisible(rows.empty());
}

void HomeViewController::configure(const HomeDependencies& dependencies)
{
    if (m_recents || !dependencies.recentsProvider)
        return;
    m_recents = RecentsWireframe().instantiator().instantiate<RecentsViewController>(dependencies, m_idlePage).release();
    m_heading->hide();
    m_list->hide();
    m_emptyLabel->hide();
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_idleLayout->setContentsMargins(0, 0, 0, 0);
    m_idleLayout->addWidget(m_recents, 1);
}
