/*
 * Asks one question at a time in a window-modal message box and reports the answer through
 * callbacks. Opening a question replaces the one before it, and the weak pointer to the current
 * dialog turns null by itself once the closed dialog is deleted. The variant with an option builds
 * on the plain one: it opens the dialog first, then adds a check box whose state the wrapped
 * confirm action reads.
 */
#include "UI/Settings/Drives/WindowDialogCenter.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include "Components/Strings/GenericStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Flows/ConfirmationWireframe.h"
#include "UI/Settings/Drives/ConfirmationDialog.h"

WindowDialogCenter::WindowDialogCenter(QWidget* parent) : m_parent(parent) {}

WindowDialogCenter::~WindowDialogCenter()
{
    // A dialog still open here is cut off from its handlers before its deferred deletion, so
    // neither action runs after the centre is gone.
    if (m_current) {
        m_current->disconnect();
        m_current->deleteLater();
    }
}

void WindowDialogCenter::showConfirmation(const Confirmation& confirmation, std::function<void()> confirmAction,
                                          std::function<void()> cancelAction)
{
    if (m_current) {
        // Disconnecting must come before close(), so that nothing the old dialog emits while
        // closing can reach its actions.
        m_current->disconnect();
        m_current->close();
        m_current->deleteLater();
    }
    // The raw pointer has no owner but the Qt parent, which may be null; delete-on-close below
    // then frees the dialog.
    auto* dialog = ConfirmationWireframe().instantiator().instantiate<ConfirmationDialog>(m_parent).release();
    AccessibilityIdentifier::set(*dialog, kAccessibilityIdentifier);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QString::fromStdString(GenericStrings::companyName()));
    dialog->setText(QString::fromStdString(confirmation.title));
    dialog->setInformativeText(QString::fromStdString(confirmation.message));
    auto* confirm = dialog->addButton(QString::fromStdString(confirmation.confirmTitle), QMessageBox::AcceptRole);
    auto* cancel = dialog->addButton(QString::fromStdString(confirmation.cancelTitle), QMessageBox::RejectRole);
    AccessibilityIdentifier::set(*confirm, AccessibilityIdentifier::make(kAccessibilityIdentifier, "ConfirmButton"));
    AccessibilityIdentifier::set(*cancel, AccessibilityIdentifier::make(kAccessibilityIdentifier, "CancelButton"));
    dialog->setDefaultButton(confirm);
    dialog->setEscapeButton(cancel);
    QObject::connect(dialog, &QMessageBox::buttonClicked, dialog,
                     [confirm, confirmAction = std::move(confirmAction), cancelAction = std::move(cancelAction)](QAbstractButton* pressed) {
                         // Buttons are told apart by pointer, so a press on anything but confirm
                         // counts as a cancel. An empty action is skipped.
                         if (pressed == confirm) {
                             if (confirmAction)
                                 confirmAction();
                         } else if (cancelAction) {
                             cancelAction();
                         }
                     });
    m_current = dialog;
    dialog->open();
}

void WindowDialogCenter::showConfirmationWithOption(const Confirmation& confirmation, const std::string& option,
                                                    std::function<void(bool)> confirmAction, std::function<void()> cancelAction)
{
    // The check box is the dialog's child: it is read when the confirm button is pressed, while it exists.
    auto box = std::make_shared<QPointer<QCheckBox>>();
    // The wrapped action captures the shared slot while it is still empty, because the check box
    // needs the dialog as its parent. open() returns without waiting for an answer, so the slot is
    // filled before a button can be pressed.
    showConfirmation(
        confirmation,
        [box, confirmAction = std::move(confirmAction)] {
            // A check box that is missing or already deleted counts as not ticked.
            if (confirmAction)
                confirmAction(*box && (*box)->isChecked());
        },
        std::move(cancelAction));
    if (!m_current)
        return;
    auto* check = new QCheckBox(QString::fromStdString(option), m_current);
    AccessibilityIdentifier::set(*check, AccessibilityIdentifier::make(kAccessibilityIdentifier, "Option"));
    m_current->setCheckBox(check);
    *box = check;
}

bool WindowDialogCenter::isShowingConfirmation() const { return m_current && m_current->isVisible(); }

QMessageBox* WindowDialogCenter::currentDialog() const { return m_current; }
