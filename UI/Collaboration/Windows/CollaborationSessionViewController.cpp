/*
 * Shows a session's view model as step rows, an explanation panel, a description and a row of
 * actions. A change in the model is passed to the main queue, where updateView() compares it with
 * the state the first row displays and then keeps the content, asks the session to restart, or
 * redraws. A new view model rebuilds the whole content, and m_generation tells callbacks meant for
 * earlier content that they are stale. Closing passes through closeEvent(), with the destructor as
 * a fallback, and willClose is reported once.
 */
#include "UI/Collaboration/Windows/CollaborationSessionViewController.h"

#include "UI/Collaboration/Windows/CollaborationWindowFrame.h"

#include <QCloseEvent>
#include <QTimer>

#include "Components/Collaboration/CollaborationSessionScreen.h"
#include "Components/Strings/GenericStrings.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Collaboration/Windows/CollaborationImages.h"
#include "UI/Kit/Theme/ThemeQt.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

using Action = CollaborationSessionScreen::Action;

void dressPrimary(GenericActionButton& button)
{
    const QColor blue = paletteColor("#2189d2");
    button.setEnabledBackgroundColor(blue);
    // Qt divides the colour's brightness by the factor over 100, so 110 is slightly darker and 120
    // a little more.
    button.setHoverBackgroundColor(blue.darker(110));
    button.setHighlightBackgroundColor(blue.darker(120));
    button.setBorderColor(blue);
    button.setTextColor(Qt::white);
    button.setHorizontalInset(18);
}

void dressCancel(GenericActionButton& button)
{
    const QColor grey(0xd0, 0xd0, 0xd0);
    button.setEnabledBackgroundColor(Qt::white);
    button.setHoverBackgroundColor(QColor(0xf4, 0xf4, 0xf4));
    button.setHighlightBackgroundColor(QColor(0xea, 0xea, 0xea));
    button.setBorderColor(grey);
    button.setBorderWidth(1);
    button.setTextColor(QColor(0x4a, 0x4a, 0x4a));
    button.setHorizontalInset(18);
}

}  // namespace

CollaborationSessionViewController::CollaborationSessionViewController(std::shared_ptr<CollaborationSessionViewModel> viewModel,
                                                                       Actions actions)
    : QWidget(nullptr, Qt::Window), m_viewModel(std::move(viewModel)), m_actions(std::move(actions))
{
    setUpCollaborationWindow(*this, "CollaborationSession-Window", 440);
    // The outer layout must exist before buildContent(), which adds the content to it through
    // layout().
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    buildContent();
}

// Covers a window destroyed without an accepted close event, so the session still learns that it
// is gone.
CollaborationSessionViewController::~CollaborationSessionViewController()
{
    if (!m_closed && m_actions.willClose) {
        m_closed = true;
        m_actions.willClose();
    }
}

void CollaborationSessionViewController::buildContent()
{
    // Raised before anything is replaced, so refreshes and timers still pending for the old
    // content do nothing when they fire.
    ++m_generation;
    // Deletion is deferred because a rebuild can start inside updateView(), by way of the
    // session's restart, while that method still refers to a row of the old content.
    if (m_content)
        m_content->deleteLater();
    // The map only points to the rows; the old ones die with the old content.
    m_steps.clear();
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    auto* root = new QVBoxLayout(m_content);
    root->setContentsMargins(28, 26, 28, 22);
    root->setSpacing(14);

    m_contentView = new QVBoxLayout;
    m_contentView->setSpacing(8);
    root->addLayout(m_contentView);
    // Indexed by the category's numeric value, so the array must cover each category in the
    // initial steps. The ready sequence later slides the second and third rows by 40 and 60, the
    // same amounts.
    const int indents[] = {0, 40, 60};
    for (const auto& step : CollaborationSessionScreen::initialSteps()) {
        auto* row = new CollaborationStepView;
        row->configure(step.category, step.state, step.disabled, indents[static_cast<int>(step.category)]);
        m_contentView->addWidget(row);
        m_steps[step.category] = row;
    }
    // The third row never shows a badge: it starts hidden and a later state does not reveal it.
    m_steps[CollaborationStepCategory::beginToCoEdit]->stateContainer().hide();
    m_reasonView = new CollaborationReasonView;
    // Index 1 puts the panel directly below the first row.
    m_contentView->insertWidget(1, m_reasonView);

    auto* descriptionRow = new QHBoxLayout;
    descriptionRow->setSpacing(8);
    m_iconView = new QLabel;
    m_iconView->setPixmap(CollaborationImages::pixmap("info_ic", 16));
    m_iconView->setFixedSize(16, 16);
    AccessibilityIdentifier::set(*m_iconView, "CollaborationSession-Icon");
    m_descriptionLabel = new QLabel;
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setStyleSheet("color: #6b6b6b;");
    AccessibilityIdentifier::set(*m_descriptionLabel, "CollaborationSession-Description");
    descriptionRow->addWidget(m_iconView, 0, Qt::AlignTop);
    descriptionRow->addWidget(m_descriptionLabel, 1);
    root->addLayout(descriptionRow);

    m_actionContainer = new QHBoxLayout;
    m_actionContainer->setSpacing(10);
    root->addLayout(m_actionContainer);
    m_progressIndicator = new UploadProgressIndicatorView;
    m_progressIndicator->setFixedHeight(30);
    m_actionButton = new GenericActionButton(QString::fromStdString(CollaborationSessionScreen::actionTitle(Action::continueCollaboration)));
    m_cancelButton = new GenericActionButton(QString::fromStdString(CollaborationSessionScreen::actionTitle(Action::cancel)));
    m_tryAgainButton = new GenericActionButton(QString::fromStdString(CollaborationSessionScreen::actionTitle(Action::tryAgain)));
    AccessibilityIdentifier::set(*m_actionButton, "CollaborationSession-ConfirmButton");
    AccessibilityIdentifier::set(*m_cancelButton, "CollaborationSession-CancelButton");
    m_tryAgainButton->setObjectName("CollaborationSession-TryAgainButton");
    dressPrimary(*m_actionButton);
    dressPrimary(*m_tryAgainButton);
    dressCancel(*m_cancelButton);
    // These widgets belong to the content but sit in no layout yet. showActions() moves them in
    // and out of the action row, and until then they stay hidden.
    for (auto* widget : std::initializer_list<QWidget*>{m_progressIndicator, m_actionButton, m_cancelButton, m_tryAgainButton}) {
        widget->setParent(m_content);
        widget->hide();
    }
    connect(m_actionButton, &QPushButton::clicked, this, &CollaborationSessionViewController::actionButtonClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &CollaborationSessionViewController::cancelButtonClicked);
    connect(m_tryAgainButton, &QPushButton::clicked, this, &CollaborationSessionViewController::tryAgainButtonClicked);

    updateView();
    startObserving();
}

// One closure serves both the model's observation and its paused timer, so either of them leads to
// the same redraw.
void CollaborationSessionViewController::startObserving()
{
    // The closure may outlive the window, hence the guarded pointer, which is looked at only after
    // the hop to the main queue.
    QPointer<CollaborationSessionViewController> self(this);
    const int generation = m_generation;
    auto refresh = [self, generation] {
        // The observations may call on any thread: the window updates on the main queue.
        DispatchQueue::main()->async([self, generation] {
            // If a refresh made for generation 1 arrives after setViewModel() has raised the count
            // to 2, it is dropped; the new content has its own observation.
            if (self && self->m_generation == generation)
                self->updateView();
        });
    };
    m_viewModel->observe(refresh);
    m_viewModel->startPausedTimer(refresh);
}

void CollaborationSessionViewController::setViewModel(std::shared_ptr<CollaborationSessionViewModel> viewModel)
{
    m_viewModel = std::move(viewModel);
    buildContent();
}

// Rebuilds the action row from nothing on each call, so the order of the list is the order on
// screen.
void CollaborationSessionViewController::showActions(const std::vector<Action>& actions)
{
    // Deleting a layout item frees only the item or the stretch; the widgets stay alive under the
    // content and can be added again.
    while (m_actionContainer->count() > 0)
        delete m_actionContainer->takeAt(0);
    for (auto* widget : std::initializer_list<QWidget*>{m_progressIndicator, m_actionButton, m_cancelButton, m_tryAgainButton})
        widget->hide();
    // The rotation stops in any case and starts again only if the indicator is among the new
    // actions.
    m_progressIndicator->stopRotation();
    bool buttons = false;
    for (auto action : actions) {
        switch (action) {
        case Action::progressIndicator:
            m_actionContainer->addWidget(m_progressIndicator, 1, Qt::AlignTop);
            m_progressIndicator->show();
            m_progressIndicator->startRotation();
            break;
        case Action::cancel:
            m_actionContainer->addWidget(m_cancelButton);
            m_cancelButton->show();
            buttons = true;
            break;
        case Action::tryAgain:
            m_actionContainer->addWidget(m_tryAgainButton);
            m_tryAgainButton->show();
            buttons = true;
            break;
        case Action::continueCollaboration:
            m_actionContainer->addWidget(m_actionButton);
            m_actionButton->show();
            buttons = true;
            break;
        }
    }
    // A stretch at the front pushes the buttons to the right. The indicator alone needs none, as
    // its own stretch factor fills the row.
    if (buttons)
        m_actionContainer->insertStretch(0, 1);
}

void CollaborationSessionViewController::updateView()
{
    auto& processing = *m_steps.at(CollaborationStepCategory::processingFile);
    const auto now = m_viewModel->state();
    // The first row's state stands for what is on screen; when the comparison says keep, nothing
    // is touched and a running sequence is not disturbed.
    switch (CollaborationSessionScreen::update(processing.state(), now)) {
    case CollaborationSessionScreen::Update::keep: return;
    case CollaborationSessionScreen::Update::restart:
        // The session answers by setting a new view model, which replaces the rows, so the method
        // returns without using its row again. If the session is gone, nothing happens.
        if (auto flow = m_actions.flow.lock())
            flow->restart();
        return;
    case CollaborationSessionScreen::Update::show: break;
    }
    processing.setState(now);
    processing.refreshState();
    processing.setPausedStyle(false);

    const auto shown = m_viewModel->state();
    const auto screen = CollaborationSessionScreen::forState(shown);
    if (screen.reason) {
        m_reasonView->configure(*screen.reason);
        m_reasonView->showAnimated();
    } else {
        m_reasonView->hideAnimated();
    }
    // In the next state the present actions stay as they are; when the ready sequence plays,
    // showReadySequenceEnd() puts the final ones in place.
    if (!shown.is(CollaborationStepState::Kind::next))
        showActions(screen.actions);
    processing.setPausedStyle(screen.processingPaused);
    m_descriptionLabel->setText(QString::fromStdString(screen.description));
    if (screen.playsReadySequence)
        playReadySequence();
    m_iconView->setVisible(screen.showsIcon);
    // The panel and the wrapped description change the height the content needs, so the window is
    // fitted again.
    adjustSize();
}

// Plays the step-by-step transition. Both timers start now, so the end delay counts from the start
// of the sequence and not from the slide.
void CollaborationSessionViewController::playReadySequence()
{
    m_steps.at(CollaborationStepCategory::processingFile)->showArrow();
    QPointer<CollaborationSessionViewController> self(this);
    const int generation = m_generation;
    // With this window as its context the timer dies with it; the generation check covers content
    // that was rebuilt in the meantime.
    QTimer::singleShot(kReadySlideMilliseconds, this, [self, generation] {
        if (self && self->m_generation == generation)
            self->m_steps.at(CollaborationStepCategory::connectWithCloud)->slide(-40);
    });
    QTimer::singleShot(kReadyEndMilliseconds, this, [self, generation] {
        if (self && self->m_generation == generation)
            self->showReadySequenceEnd();
    });
}

// Brings the last two rows to ready and shows the closing actions and text. It changes only the
// view: the first row's state, which updateView() compares against, is left alone.
void CollaborationSessionViewController::showReadySequenceEnd()
{
    auto& connect = *m_steps.at(CollaborationStepCategory::connectWithCloud);
    connect.showArrow();
    connect.setState(CollaborationStepState::ready());
    connect.refreshState();
    auto& begin = *m_steps.at(CollaborationStepCategory::beginToCoEdit);
    begin.slide(-60);
    begin.setState(CollaborationStepState::ready());
    begin.refreshState();
    const auto end = CollaborationSessionScreen::readySequenceEnd();
    showActions(end.actions);
    m_descriptionLabel->setText(QString::fromStdString(end.description));
}

void CollaborationSessionViewController::actionButtonClicked() { m_viewModel->continueCollaboration(); }

// Cancelling goes to the session, which decides whether the document opens locally, while the
// other two buttons talk to the view model. Without a session the click has no effect.
void CollaborationSessionViewController::cancelButtonClicked()
{
    if (auto flow = m_actions.flow.lock())
        flow->cancel();
}

void CollaborationSessionViewController::tryAgainButtonClicked() { m_viewModel->tryAgain(); }

void CollaborationSessionViewController::closeWithoutAsking()
{
    // Set before close(), so that closeEvent() skips the shouldClose question. The session needs
    // this, as its confirmation may already have been answered.
    m_closing = true;
    close();
}

void CollaborationSessionViewController::closeEvent(QCloseEvent* event)
{
    // An empty shouldClose lets the window close. Ignoring the event keeps it open, for instance
    // while the session's confirmation is waiting for an answer.
    if (!m_closing && m_actions.shouldClose && !m_actions.shouldClose()) {
        event->ignore();
        return;
    }
    event->accept();
    if (!m_closed) {
        // Set before the callback, because the session drops its handle there; a second close
        // event or the destructor then does not report again.
        m_closed = true;
        if (m_actions.willClose)
            m_actions.willClose();
    }
}
