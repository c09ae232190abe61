/*
 * Draws an alert line, a question and a progress panel as child widgets of a host widget. Question
 * and progress share one builder, which makes a dark veil over the host with a white card in it;
 * each then fills the card's empty layout. All widgets are held by weak pointers, so they turn
 * null when the host is deleted with its children. A newer question replaces the older one, and
 * the same goes for progress panels.
 */
#include "UI/Settings/InWindowMessages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "Common/Logger/Logger.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Flows/ConfirmationWireframe.h"
#include "UI/Settings/Drives/ProgressDialog.h"
#include "UI/Settings/SettingsStyle.h"

namespace {

const char* alertStyle(Alert::Kind kind)
{
    switch (kind) {
    case Alert::Kind::error:
        return "background: #fdecea; color: #b3261e; border: 1px solid #f4c7c3; border-radius: 4px; padding: 6px 10px;";
    case Alert::Kind::warning:
        return "background: #fff4e5; color: #8a5300; border: 1px solid #ffd8a8; border-radius: 4px; padding: 6px 10px;";
    // Info leaves the switch for the final return, which also serves a kind outside the listed
    // ones.
    case Alert::Kind::info:
        break;
    }
    return "background: #e8f3fc; color: #0b4f8a; border: 1px solid #bcdaf5; border-radius: 4px; padding: 6px 10px;";
}

}  // namespace

InWindowMessages::InWindowMessages(QWidget* host) : m_host(host) {}

void InWindowMessages::show(const Alert& alert)
{
    // Logged before the host is checked, so the alert leaves a trace even when it cannot be drawn.
    Logger::sharedLogger()->info("Settings window: alert: {message}", {{"message", alert.message}});
    if (!m_host)
        return;
    // One label is reused for all alerts. It is made on the first alert, and again if it was
    // deleted together with its host.
    if (!m_alertLabel) {
        m_alertLabel = new QLabel(m_host);
        AccessibilityIdentifier::set(*m_alertLabel, "SettingsWindow-Alert");
        m_alertLabel->setTextFormat(Qt::PlainText);
        m_alertLabel->setWordWrap(true);
    }
    m_alertLabel->setText(QString::fromStdString(alert.message));
    m_alertLabel->setStyleSheet(alertStyle(alert.kind));
    // The width leaves 16 on each side: a host 800 wide gives a label of 768 at x = 16. It is
    // fixed before adjustSize(), so the height fits the wrapped text.
    m_alertLabel->setFixedWidth(m_host->width() - 32);
    m_alertLabel->adjustSize();
    m_alertLabel->move(16, 8);
    m_alertLabel->raise();
    m_alertLabel->show();
    QPointer<QLabel> label = m_alertLabel;
    // The timer remembers its own text. If alert B replaces alert A before A's time is up, A's
    // timer finds B's text and leaves it on screen.
    const QString shown = m_alertLabel->text();
    // With the label as context, Qt drops the call if the label is deleted first.
    QTimer::singleShot(static_cast<int>(alert.timeout.count()), label, [label, shown] {
        if (label && label->text() == shown)
            label->hide();
    });
}

// The caller must have checked that the host exists. The veil comes back hidden, for the caller to
// fill, raise and show.
QWidget* InWindowMessages::makePanel()
{
    auto* veil = new QWidget(m_host);
    veil->setAttribute(Qt::WA_StyledBackground);
    veil->setStyleSheet("background: rgba(0, 0, 0, 90);");
    veil->setGeometry(m_host->rect());
    auto* outer = new QVBoxLayout(veil);
    // Equal stretches above and below keep the card in the middle of the height.
    outer->addStretch(1);
    auto* card = new QWidget(veil);
    card->setObjectName("SettingsWindow-DialogCard");
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet("#SettingsWindow-DialogCard { background: #ffffff; border-radius: 6px; }");
    // At most 360 wide, with 40 kept free on a narrow host: 800 gives 360, while 300 gives 260.
    card->setFixedWidth(std::min(360, m_host->width() - 40));
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    // The layout installs itself on the card. Callers cast card->layout() to QVBoxLayout without a
    // check, so its type must not change here.
    new QVBoxLayout(card);
    return veil;
}

void InWindowMessages::showConfirmation(const Confirmation& confirmation, std::function<void()> confirmAction,
                                        std::function<void()> cancelAction)
{
    // Neither action runs for a dropped question, so the asker gets no answer.
    if (!m_host) {
        Logger::sharedLogger()->warning("Settings window: a question without a window was dropped: {title}", {{"title", confirmation.title}});
        return;
    }
    // The older question goes without running either of its actions.
    if (m_question)
        m_question->deleteLater();
    auto* veil = makePanel();
    AccessibilityIdentifier::set(*veil, "SettingsWindow-Confirmation");
    auto* card = veil->findChild<QWidget*>("SettingsWindow-DialogCard");
    auto* layout = static_cast<QVBoxLayout*>(card->layout());
    layout->setContentsMargins(20, 16, 20, 16);
    auto* title = new QLabel(QString::fromStdString(confirmation.title), card);
    AccessibilityIdentifier::set(*title, "SettingsWindow-ConfirmationTitle");
    title->setStyleSheet(SettingsStyle::kSubtitle);
    title->setWordWrap(true);
    auto* message = new QLabel(QString::fromStdString(confirmation.message), card);
    AccessibilityIdentifier::set(*message, "SettingsWindow-ConfirmationMessage");
    message->setStyleSheet(SettingsStyle::kLabel);
    message->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QString::fromStdString(confirmation.cancelTitle), card);
    AccessibilityIdentifier::set(*cancel, "SettingsWindow-ConfirmationCancel");
    cancel->setStyleSheet(SettingsStyle::kSecondaryButton);
    auto* confirm = new QPushButton(QString::fromStdString(confirmation.confirmTitle), card);
    AccessibilityIdentifier::set(*confirm, "SettingsWindow-ConfirmationConfirm");
    confirm->setStyleSheet(SettingsStyle::kPrimaryButton);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    // Makes the click handler for one button. The veil is hidden before the action runs, so the
    // action may ask the next question. Its deletion is deferred because the button that is still
    // emitting the signal is a descendant of the veil.
    auto answer = [veil](std::function<void()> action) {
        return [veil, action = std::move(action)] {
            veil->hide();
            veil->deleteLater();
            if (action)
                action();
        };
    };
    QObject::connect(confirm, &QPushButton::clicked, veil, answer(std::move(confirmAction)));
    QObject::connect(cancel, &QPushButton::clicked, veil, answer(std::move(cancelAction)));
    m_question = veil;
    veil->raise();
    veil->show();
}

void InWindowMessages::showProgress(const std::string& text)
{
    if (!m_host)
        return;
    // Removes an earlier panel first; otherwise the new pointer would replace it and nothing could
    // dismiss it.
    dismissProgress();
    auto* veil = makePanel();
    AccessibilityIdentifier::set(*veil, "SettingsWindow-Progress");
    auto* card = veil->findChild<QWidget*>("SettingsWindow-DialogCard");
    auto* layout = static_cast<QVBoxLayout*>(card->layout());
    // The progress dialog brings its own margins, so the card adds none.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ConfirmationWireframe().instantiator().instantiate<ProgressDialog>(text, card).release());
    m_progress = veil;
    veil->raise();
    veil->show();
}

void InWindowMessages::dismissProgress()
{
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
    }
    // Cleared at once, although the widget itself lives until the event loop deletes it. Calling
    // this with no panel shown does nothing.
    m_progress = nullptr;
}

// isHidden() tells whether the panel itself was hidden, so a question counts as shown even while
// the host's window is not on screen.
bool InWindowMessages::isShowingConfirmation() const { return m_question && !m_question->isHidden(); }

bool InWindowMessages::isAnyDialogShown() const { return (m_question && !m_question->isHidden()) || (m_progress && !m_progress->isHidden()); }

std::string InWindowMessages::currentAlert() const
{
    return m_alertLabel && !m_alertLabel->isHidden() ? m_alertLabel->text().toStdString() : std::string();
}
