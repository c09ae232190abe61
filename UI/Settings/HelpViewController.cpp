/*
 * Builds the Help page and ties it to two shared objects, the help flow and the log-level updater.
 * Clicks on the links go to the flow, which calls back through the presenter interface to show the
 * contact-support form over the page. The debug switch writes to the updater and is read back from
 * it on each refresh notice. Work that can run after the page is gone checks a weak token first,
 * and the destructor withdraws the page from both shared objects.
 */
#include "UI/Settings/HelpViewController.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

#include "Components/Help/HelpStrings.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Flows/HelpWireframe.h"
#include "UI/Settings/ClickableLabel.h"
#include "UI/Settings/SettingsPageTitle.h"
#include "UI/Settings/ContactSupportViewController.h"
#include "UI/Settings/SettingsStyle.h"

namespace {

constexpr int kSlideDurationMs = 300;  // the form's slide from the bottom

}  // namespace

HelpViewController::HelpViewController(std::shared_ptr<OVUILogLevelUpdater> logLevelUpdater, std::shared_ptr<HelpFlowController> flow,
                                       std::function<void()> closeRootUIContainer, QWidget* parent)
    : QWidget(parent),
      m_logLevelUpdater(std::move(logLevelUpdater)),
      m_flow(std::move(flow)),
      m_closeRootUIContainer(std::move(closeRootUIContainer)),
      m_debugLogging(new QCheckBox(this)),
      m_contactSupportDebouncer(kContactSupportDebounce, DispatchQueue::main())
{
    AccessibilityIdentifier::set(*this, "HelpViewController");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 16);
    layout->setSpacing(6);
    auto* title = new QLabel(QString::fromStdString(HelpStrings::title()), this);
    AccessibilityIdentifier::set(*title, "HelpView-Title");
    SettingsPageTitle::apply(*title);
    layout->addWidget(title);
    layout->addSpacing(8);

    // One row of the table below. The array lasts only for this constructor, but connect() stores
    // its own copy of the action.
    struct Link {
        const std::string& button;
        const char* buttonId;
        const std::string& description;
        const char* descriptionId;
        std::function<void()> action;
    };
    // The token expires when the page's members are destroyed. Closures that run later test it
    // before they touch `this`.
    std::weak_ptr<bool> alive = m_alive;
    const Link links[] = {
        {HelpStrings::takeTrainingButton(), "HelpView-TrainingButton", HelpStrings::takeTrainingDescription(), "HelpView-TrainingLabel",
         [this] { m_flow->openTraining(); }},
        {HelpStrings::visitHelpdeskButton(), "HelpView-HelpDeskButton", HelpStrings::visitHelpdeskDescription(), "HelpView-HelpDeskLabel",
         [this] { m_flow->openHelpdesk(); }},
        {HelpStrings::contactSupportButton(), "HelpView-ContactSupportButton", HelpStrings::contactSupportDescription(),
         "HelpView-ContactSupportLabel",
         [this, alive] {
             // The outer closure runs during the click, while the page surely exists. The inner
             // one runs later from the debouncer, so it is the one that needs the check.
             m_contactSupportDebouncer.debounce([this, alive] {
                 if (!alive.expired())
                     m_flow->presentContactSupport();
             });
         }},
    };
    for (const auto& link : links) {
        auto* button = new QPushButton(QString::fromStdString(link.button), this);
        AccessibilityIdentifier::set(*button, link.buttonId);
        button->setStyleSheet(SettingsStyle::kLinkButton);
        button->setCursor(Qt::PointingHandCursor);
        button->setFlat(true);
        connect(button, &QPushButton::clicked, this, link.action);
        layout->addWidget(button, 0, Qt::AlignLeft);
        auto* description = new QLabel(QString::fromStdString(link.description), this);
        AccessibilityIdentifier::set(*description, link.descriptionId);
        description->setStyleSheet(SettingsStyle::kSecondary);
        description->setWordWrap(true);
        layout->addWidget(description);
        layout->addSpacing(10);
    }

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    AccessibilityIdentifier::set(*m_debugLogging, "HelpView-EnableDebugLogsButton");
    auto* label = new ClickableLabel(QString::fromStdString(HelpStrings::debugLogs()), this);
    AccessibilityIdentifier::set(*label, "HelpView-EnableDebugLogsLabel");
    label->setStyleSheet(SettingsStyle::kSecondary);
    // click() toggles the box and emits clicked, so pressing the text takes the same path as
    // pressing the box.
    label->setOnClick([this] { m_debugLogging->click(); });
    row->addWidget(m_debugLogging);
    row->addWidget(label);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);

    // The signal is clicked and not toggled on purpose: setChecked() in refreshSwitch() emits
    // toggled but never clicked, so showing the stored value does not write it back.
    connect(m_debugLogging, &QCheckBox::clicked, this, [this](bool on) { m_logLevelUpdater->updateDebugLogLevel(on); });
    refreshSwitch();
    // The notice is passed on to the main queue, where the switch may be touched. The token is
    // tested there and not before, since the page can go away while the block waits.
    m_refreshToken = m_logLevelUpdater->addRefreshObserver([alive, this] {
        DispatchQueue::main()->async([alive, this] {
            if (!alive.expired())
                refreshSwitch();
        });
    });
    // Registered last, so the flow gets a presenter whose widgets are already built.
    m_flow->setPresenter(this);
}

HelpViewController::~HelpViewController()
{
    // The flow is shared and can outlive the page, so it must not keep a pointer to it.
    m_flow->setPresenter(nullptr);
    m_logLevelUpdater->removeRefreshObserver(m_refreshToken);
}

std::string HelpViewController::tabTitle() const { return HelpStrings::navigationTitle(); }

void HelpViewController::refreshSwitch() { m_debugLogging->setChecked(m_logLevelUpdater->isDebugLogLevelEnabled()); }

void HelpViewController::confirmLeaving(std::function<void()> completion)
{
    // With no form open there is nothing to ask, and leaving goes on at once. Otherwise the
    // completion is handed to the form, which decides when it runs.
    if (!m_form) {
        completion();
        return;
    }
    m_form->close(std::move(completion));
}

void HelpViewController::presentContactSupport(std::shared_ptr<ContactSupportViewModel> viewModel)
{
    // The page is the form's Qt parent and owns it after release(); m_form only watches it.
    auto* form = HelpWireframe().instantiator().instantiate<ContactSupportViewController>(std::move(viewModel), this).release();
    m_form = form;
    std::weak_ptr<bool> alive = m_alive;
    // Clears the pointer at dismissal, without waiting for the widget to be deleted, so
    // isContactSupportShown() turns false right away.
    form->setOnDismissed([alive, this] {
        if (!alive.expired())
            m_form = nullptr;
    });
    // The form starts just below the visible page. On a page 600 high its top is at y = 600, and
    // the slide takes it to 0.
    form->setGeometry(rect().translated(0, height()));
    form->show();
    form->raise();
    // As a child of the form the animation cannot outlive its target; otherwise it deletes itself
    // when it stops.
    auto* slide = new QPropertyAnimation(form, "pos", form);
    slide->setDuration(kSlideDurationMs);
    slide->setStartValue(QPoint(0, height()));
    slide->setEndValue(QPoint(0, 0));
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void HelpViewController::closeRootUIContainer()
{
    if (m_closeRootUIContainer)
        m_closeRootUIContainer();
}

void HelpViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the size follows the page. The position is left alone, so a resize during the slide
    // does not make the form jump.
    if (m_form)
        m_form->resize(size());
}
