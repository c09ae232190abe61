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
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "Platform/Localization/LocalizedStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Flows/RecentsWireframe.h"
#include "UI/Main/Home/HomeViewModel.h"
#include "UI/Main/Home/RecentsViewController.h"

namespace {

constexpr int kSearchBarTrailingInset = 14;  // the field keeps this from the window's edge
constexpr int kBackButtonSize = 20;

}  // namespace

HomeViewController::HomeViewController(QWidget* parent)
    : QWidget(parent), m_list(new QListWidget(this)), m_emptyLabel(new QLabel(this)), m_heading(nullptr), m_layout(nullptr),
      m_searchBar(new QWidget(this)), m_searchField(new QLineEdit(m_searchBar)), m_backButton(new QToolButton(m_searchBar)),
      m_searchButton(new QToolButton(m_searchBar)), m_invalidateSearch(new QTimer(this))
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    AccessibilityIdentifier::set(*m_list, AccessibilityIdentifier::make(kAccessibilityIdentifier, "RecentsList"));
    AccessibilityIdentifier::set(*m_emptyLabel, AccessibilityIdentifier::make(kAccessibilityIdentifier, "EmptyLabel"));
    auto* layout = new QVBoxLayout(this);
    m_layout = layout;
    layout->setContentsMargins(0, 0, 0, 8);

    // The search bar: the back button in the leading inset, the field and its search button.
    m_searchBar->setFixedHeight(kSearchBarHeight);
    auto* bar = new QHBoxLayout(m_searchBar);
    bar->setContentsMargins(kIdleSearchInset, 10, kSearchBarTrailingInset, 10);
    bar->setSpacing(4);
    AccessibilityIdentifier::set(*m_searchField, "Home-SearchBar");
    AccessibilityIdentifier::set(*m_backButton, "Home-SearchBackButton");
    AccessibilityIdentifier::set(*m_searchButton, "Home-SearchButton");
    m_searchButton->setIcon(QIcon(QStringLiteral(":/images/search_ic.svg")));
    m_searchButton->setAutoRaise(true);
    m_backButton->setArrowType(Qt::LeftArrow);
    m_backButton->setAutoRaise(true);
    m_backButton->setGeometry(6, (kSearchBarHeight - kBackButtonSize) / 2, kBackButtonSize, kBackButtonSize);
    auto* backOpacity = new QGraphicsOpacityEffect(m_backButton);
    backOpacity->setOpacity(0);
    m_backButton->setGraphicsEffect(backOpacity);
    m_backButton->setEnabled(false);
    bar->addWidget(m_searchField, 1);
    bar->addWidget(m_searchButton);
    refreshPlaceholder();
    // A click on the disabled field enters search mode (a disabled widget gets no clicks of its own).
    m_searchBar->installEventFilter(this);
    QObject::connect(m_searchField, &QLineEdit::returnPressed, this, [this] { submitSearch(); });
    QObject::connect(m_searchButton, &QToolButton::clicked, this, [this] { submitSearch(); });
    QObject::connect(m_backButton, &QToolButton::clicked, this, [this] { closeSearch(); });
    m_invalidateSearch->setSingleShot(true);
    m_invalidateSearch->setInterval(kSearchInvalidation);
    QObject::connect(m_invalidateSearch, &QTimer::timeout, this, [this] { closeSearch(); });
    layout->addWidget(m_searchBar);
    setTextFieldEnabled(false);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(16, 0, 16, 0);
    layout->addLayout(content, 1);
    auto* heading = new QLabel(QString::fromStdString(localizedString("Recents", "com.orvane.recents.labels.title", "Recents")), this);
    m_heading = heading;
    heading->setStyleSheet("font-weight: 600; color: #1f1f1f;");
    content->addWidget(heading);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(24, 24));
    content->addWidget(m_list, 1);
    m_emptyLabel->setText(QString::fromStdString(
        localizedString("Recents", "com.orvane.recents.labels.empty", "Files you open or change appear here.")));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setStyleSheet("color: #5f5f5f;");
    m_emptyLabel->setTextFormat(Qt::PlainText);
    content->addWidget(m_emptyLabel, 1);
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
    m_searchField->setPlaceholderText(QString::fromStdString(searchPlaceholder(m_hotKeyDescription ? m_hotKeyDescription() : "")));
}

void HomeViewController::showEvent(QShowEvent* event)
{
    m_invalidateSearch->stop();
    refreshPlaceholder();
    if (m_viewModel)
        updateSearchAvailability(m_viewModel->hasMountedDrive(), m_viewModel->isSearchAvailable());
    if (m_searchActive)
        m_searchField->setFocus();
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
    if (watched == m_searchBar && event->type() == QEvent::MouseButtonPress && !m_textFieldEnabled) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (m_searchField->geometry().contains(press->position().toPoint())) {
            activateSearch();
            return true;
        }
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

void HomeViewController::activateSearch()
{
    if (m_viewModel && !m_viewModel->canActivateSearch())
        return;
    setTextFieldEnabled(true);
    m_searchField->setFocus();
    if (m_searchActive)
        return;
    m_searchActive = true;
    if (m_viewModel)
        m_viewModel->isSearchActive = true;
    m_backButton->setEnabled(true);
    animateSearchLayout(kActiveSearchInset, 1);
}

void HomeViewController::closeSearch()
{
    if (!m_searchActive)
        return;
    m_searchField->clear();
    m_searchActive = false;
    if (m_viewModel)
        m_viewModel->isSearchActive = false;
    setTextFieldEnabled(false);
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
    m_searchField->setEnabled(enabled);
    m_searchButton->setEnabled(enabled);
    if (!enabled)
        m_searchField->clearFocus();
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

void HomeViewController::submitSearch()
{
    if (m_onSearch)
        m_onSearch(m_searchField->text().trimmed().toStdString());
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
    m_recents = RecentsWireframe().instantiator().instantiate<RecentsViewController>(dependencies, this).release();
    m_heading->hide();
    m_list->hide();
    m_emptyLabel->hide();
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setStretch(1, 0);  // the plain list's place (empty now) gives its room to the recents list
    m_layout->addWidget(m_recents, 1);
}
