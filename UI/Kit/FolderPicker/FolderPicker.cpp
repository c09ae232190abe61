/*
 * Runs one folder dialog at a time and maps its answer to a drive and cloud path. The last dialog
 * is kept after closing, until the next show or the destructor deletes it.
 */
#include "UI/Kit/FolderPicker/FolderPicker.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

FolderPicker::FolderPicker(std::string root, DrivesSource drives) : m_root(std::move(root)), m_drives(std::move(drives)) {}

FolderPicker::~FolderPicker() { delete m_dialog.data(); }

QFileDialog* FolderPicker::dialog() const { return m_dialog.data(); }

bool FolderPicker::isShown() const { return m_dialog && m_dialog->isVisible(); }

void FolderPicker::show(QWidget* parent, Completion completion)
{
    // A call while the dialog is visible is dropped together with its completion.
    if (isShown())
        return;
    delete m_dialog.data();
    m_dialog = new QFileDialog(parent, QString::fromStdString(m_message), QString::fromStdString(m_root));
    m_dialog->setFileMode(QFileDialog::Directory);
    m_dialog->setOption(QFileDialog::ShowDirsOnly);
    // Our own dialog: the desktop's would not let the choice be limited to the drives.
    m_dialog->setOption(QFileDialog::DontUseNativeDialog);
    m_dialog->setLabelText(QFileDialog::LookIn, QString::fromStdString(m_message));
    if (!m_buttonTitle.empty())
        m_dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(m_buttonTitle));
    // With the dialog as context, the connection ends with it; the destructor deletes the dialog,
    // so the captured this stays valid. The drives are fetched at the moment of choice.
    QObject::connect(m_dialog.data(), &QFileDialog::fileSelected, m_dialog.data(),
                     [this, completion = std::move(completion)](const QString& file) {
                         auto location = FolderPickerLocation::cloudLocation(file.toStdString(), m_root, m_drives());
                         if (location && completion)
                             completion(location->first, location->second);
                     });
    fitColumns(*m_dialog);
    m_dialog->open();
}

void FolderPicker::fitColumns(QFileDialog& dialog)
{
    for (auto* view : dialog.findChildren<QTreeView*>()) {
        auto* header = view->header();
        // Otherwise the last column would take spare width meant for the name.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        // Must follow the call for all columns, which would overwrite it.
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

void FolderPicker::abort()
{
    // Rejecting does not emit fileSelected, so the completion does not run.
    if (m_dialog)
        m_dialog->reject();
}
