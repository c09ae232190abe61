#include "UI/Settings/Drives/WindowDialogCenter.h"

#include <QMessageBox>
#include <QPushButton>

#include "UI/Kit/AccessibilityIdentifier.h"

WindowDialogCenter::WindowDialogCenter(QWidget* parent) : m_parent(parent) {}

WindowDialogCenter::~WindowDialogCenter()
{
    if (m_current) {
        m_current->disconnect();
        m_current->deleteLater();
    }
}

void WindowDialogCenter::showConfirmation(const Confirmation& confirmation, std::function<void()> confirmAction,
                                          std::function<void()> cancelAction)
{
    if (m_current) {
        m_current->disconnect();
        m_current->close();
        m_current->deleteLater();
    }
    auto* dialog = new QMessageBox(m_parent);
    AccessibilityIdentifier::set(*dialog, kAccessibilityIdentifier);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QString::fromStdString(confirmation.title));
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

bool WindowDialogCenter::isShowingConfirmation() const { return m_current && m_current->isVisible(); }

QMessageBox* WindowDialogCenter::currentDialog() const { return m_current; }
