/*
 * Builds a small window with a heading, a wrapping text and two buttons, and reports the user's
 * answer once. Both buttons lead to answer(), which marks the question as answered, closes the
 * window and then runs the callback of the button clicked.
 */
#include "UI/Collaboration/Windows/ConfirmationViewController.h"

#include "UI/Collaboration/Windows/CollaborationWindowFrame.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Components/Strings/GenericStrings.h"
#include "UI/Kit/Theme/ThemeQt.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

// The window's own title is the company name set by setUpCollaborationWindow(); `title` is shown
// as the bold heading inside. The buttons are made without a parent and become children of the
// window when they are added to its layout, so they are freed with it.
ConfirmationViewController::ConfirmationViewController(const std::string& title, const std::string& body, const std::string& confirmTitle,
                                                       const std::string& cancelTitle, std::function<void()> confirm,
                                                       std::function<void()> cancel)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      m_confirmButton(new GenericActionButton(QString::fromStdString(confirmTitle))),
      m_cancelButton(new GenericActionButton(QString::fromStdString(cancelTitle))), m_confirm(std::move(confirm)),
      m_cancel(std::move(cancel))
{
    // The width is fixed at 400, so with side margins of 26 the texts have 400 - 26 - 26 = 348 to
    // lie in.
    setUpCollaborationWindow(*this, "CollaborationConfirmation-Window", 400);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(26, 22, 26, 20);
    root->setSpacing(10);
    auto* titleLabel = new QLabel(QString::fromStdString(title));
    AccessibilityIdentifier::set(*titleLabel, "CollaborationConfirmation-Title");
    QFont font = titleLabel->font();
    font.setPointSize(13);
    font.setBold(true);
    titleLabel->setFont(font);
    auto* bodyLabel = new QLabel(QString::fromStdString(body));
    AccessibilityIdentifier::set(*bodyLabel, "CollaborationConfirmation-Message");
    // Wrapping makes the height of the layout depend on its width, which
    // QtCollaborationWindows::present() takes into account when it sizes the window.
    bodyLabel->setWordWrap(true);
    root->addWidget(titleLabel);
    root->addWidget(bodyLabel);
    auto* buttons = new QHBoxLayout;
    // The stretch comes first and takes the spare width, which pushes both buttons to the right
    // edge, cancel before confirm.
    buttons->addStretch(1);
    AccessibilityIdentifier::set(*m_cancelButton, "CollaborationConfirmation-CancelButton");
    AccessibilityIdentifier::set(*m_confirmButton, "CollaborationConfirmation-ConfirmButton");
    const QColor blue = paletteColor("#2189d2");
    m_confirmButton->setEnabledBackgroundColor(blue);
    m_confirmButton->setHoverBackgroundColor(blue.darker(110));
    m_confirmButton->setHighlightBackgroundColor(blue.darker(120));
    m_confirmButton->setTextColor(Qt::white);
    m_confirmButton->setHorizontalInset(18);
    m_cancelButton->setEnabledBackgroundColor(Qt::white);
    m_cancelButton->setHoverBackgroundColor(QColor(0xf4, 0xf4, 0xf4));
    m_cancelButton->setHighlightBackgroundColor(QColor(0xea, 0xea, 0xea));
    m_cancelButton->setBorderColor(QColor(0xd0, 0xd0, 0xd0));
    m_cancelButton->setBorderWidth(1);
    m_cancelButton->setTextColor(QColor(0x4a, 0x4a, 0x4a));
    m_cancelButton->setHorizontalInset(18);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_confirmButton);
    root->addSpacing(6);
    root->addLayout(buttons);
    // The callbacks are passed as references to the window's own members, which is why answer()
    // copies the one it is to run before it closes the window.
    connect(m_confirmButton, &QPushButton::clicked, this, [this] { answer(m_confirm); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { answer(m_cancel); });
}

// Takes the first answer and ignores later ones, so at most one of the two callbacks runs, and at
// most once. An empty callback is allowed: the window then just closes.
void ConfirmationViewController::answer(const std::function<void()>& callback)
{
    if (m_answered)
        return;
    // Set before close() and the callback, so that a second click delivered while either is
    // running returns at the check above.
    m_answered = true;
    // The window is deleted on close, and the callback may run an event loop or show further
    // windows. The copy on the stack stays valid if the member goes with the window, and nothing
    // after close() touches a member.
    auto run = callback;
    close();
    if (run)
        run();
}
