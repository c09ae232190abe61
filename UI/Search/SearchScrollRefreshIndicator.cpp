/*
 * Switches between a spinner and a failure line by showing one of two overlaid containers, and
 * places both by hand on every resize. setShowsError does the switching and start and stop build
 * on it, so a new round of loading clears an earlier failure. A click on the button goes through
 * retryAction, which returns to loading before it calls the stored callback.
 */
#include "UI/Search/SearchScrollRefreshIndicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "Components/Search/SearchStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/ProgressIndicators.h"

// The containers are declared before the spinner, label and button, so they exist when those take
// them as parents; keep that member order.
SearchScrollRefreshIndicator::SearchScrollRefreshIndicator(QWidget* parent)
    : QWidget(parent), m_progressContainer(new QWidget(this)), m_failureContainer(new QWidget(this)),
      m_progressIndicator(new SpinnerView(m_progressContainer)), m_label(new QLabel(m_failureContainer)),
      m_button(new QPushButton(m_failureContainer))
{
    AccessibilityIdentifier::set(*this, "SearchScrollRefreshIndicator");
    m_label->setText(QString::fromStdString(SearchStrings::failedToLoad()));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setTextFormat(Qt::PlainText);
    AccessibilityIdentifier::set(*m_label, "SearchScrollRefreshIndicator-Label");
    m_button->setText(QString::fromStdString(SearchStrings::tryAgain()));
    m_button->setFlat(true);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setStyleSheet("QPushButton { color: #1a6fd6; border: none; padding: 0; }");
    AccessibilityIdentifier::set(*m_button, "SearchScrollRefreshIndicator-Button");
    auto* failure = new QHBoxLayout(m_failureContainer);
    failure->setContentsMargins(0, 0, 0, 0);
    failure->setSpacing(9);
    failure->addWidget(m_label, 0, Qt::AlignVCenter);
    failure->addWidget(m_button, 0, Qt::AlignVCenter);
    m_progressContainer->setFixedSize(kProgressSize, kProgressSize);
    m_progressIndicator->setGeometry(0, 0, kProgressSize, kProgressSize);
    m_progressContainer->hide();
    m_failureContainer->hide();
    QObject::connect(m_button, &QPushButton::clicked, this, [this] { retryAction(); });
    layoutContainers();
}

void SearchScrollRefreshIndicator::start()
{
    setShowsError(false);
    m_progressContainer->show();
    m_progressIndicator->startAnimation();
}

void SearchScrollRefreshIndicator::stop()
{
    // Must come before the hide, because clearing the error shows the spinner's container again.
    setShowsError(false);
    m_progressContainer->hide();
    m_progressIndicator->stopAnimation();
}

void SearchScrollRefreshIndicator::setShowsError(bool showsError)
{
    m_showsError = showsError;
    m_failureContainer->setVisible(showsError);
    m_progressContainer->setVisible(!showsError);
    if (showsError)
        m_progressIndicator->stopAnimation();
}

void SearchScrollRefreshIndicator::retryAction()
{
    // Loading comes first: if the callback sets the failure at once, it stays, where a later
    // start() would clear it.
    start();
    if (m_onRetry)
        m_onRetry();
}

void SearchScrollRefreshIndicator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutContainers();
}

void SearchScrollRefreshIndicator::layoutContainers()
{
    // The spinner in the middle; the failure's line centred, 19 under the top.
    m_progressContainer->move((width() - kProgressSize) / 2, (height() - kProgressSize) / 2);
    // No layout sizes this container, so it is fitted to its contents before its width is used:
    // 200 wide in a 400 wide view lands at x = 100.
    m_failureContainer->adjustSize();
    m_failureContainer->move((width() - m_failureContainer->width()) / 2, kFailureTop);
}
