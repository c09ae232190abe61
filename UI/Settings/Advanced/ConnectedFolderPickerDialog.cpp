#include "UI/Settings/Advanced/ConnectedFolderPickerDialog.h"

#include <filesystem>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QSortFilterProxyModel>

#include "UI/Kit/FolderPicker/FolderPicker.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

// Greys out (disables) the folders the picker's rules refuse; the list shows them all.
class EnabledFoldersProxyModel final : public QSortFilterProxyModel {
public:
    EnabledFoldersProxyModel(std::shared_ptr<ConnectedFolderPicker> picker, QObject* parent)
        : QSortFilterProxyModel(parent), m_picker(std::move(picker))
    {
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        auto flags = QSortFilterProxyModel::flags(index);
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!files || !index.isValid())
            return flags;
        auto path = files->filePath(mapToSource(index)).toStdString();
        if (!m_picker->shouldEnable(path))
            flags &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return flags;
    }

private:
    const std::shared_ptr<ConnectedFolderPicker> m_picker;
};

// Confirming holds the folder to every rule again; a refused one keeps the dialog open with the reason.
class CheckingFileDialog final : public QFileDialog {
public:
    CheckingFileDialog(std::shared_ptr<ConnectedFolderPicker> picker, QWidget* parent, const QString& caption, const QString& directory)
        : QFileDialog(parent, caption, directory), m_picker(std::move(picker))
    {
    }
    void accept() override
    {
        auto chosen = selectedFiles();
        auto refusal = chosen.isEmpty() ? std::optional<std::string>("") : m_picker->validate(chosen.front().toStdString());
        if (!refusal) {
            QFileDialog::accept();
            return;
        }
        if (refusal->empty())
            return;
        auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), QString::fromStdString(*refusal), QMessageBox::Ok, this);
        AccessibilityIdentifier::set(*box, AccessibilityIdentifier::make(ConnectedFolderPickerDialog::kAccessibilityIdentifier, "Refusal"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }

private:
    const std::shared_ptr<ConnectedFolderPicker> m_picker;
};

}  // namespace

ConnectedFolderPickerDialog::ConnectedFolderPickerDialog(std::shared_ptr<ConnectedFolderPicker> picker) : m_picker(std::move(picker)) {}

ConnectedFolderPickerDialog::~ConnectedFolderPickerDialog()
{
    if (m_dialog) {
        m_dialog->disconnect();
        m_dialog->deleteLater();
    }
}

void ConnectedFolderPickerDialog::show(QWidget* parent, Completion completion)
{
    if (m_dialog)
        return;
    // A folder that is not there (a cloud without the user's private folder) would open the dialog in the
    // process's working folder with its name typed in: the nearest folder above it that exists instead.
    std::filesystem::path start = m_picker->initialDirectory();
    std::error_code error;
    while (start.has_relative_path() && !std::filesystem::is_directory(start, error))
        start = start.parent_path();
    auto directory = QString::fromStdString(start.string());
    auto* dialog = new CheckingFileDialog(m_picker, parent, QString::fromStdString(m_message), directory);
    AccessibilityIdentifier::set(*dialog, kAccessibilityIdentifier);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setProxyModel(new EnabledFoldersProxyModel(m_picker, dialog));
    if (!m_prompt.empty())
        dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(m_prompt));
    dialog->setDirectory(directory);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [picker = m_picker, completion = std::move(completion)](const QString& file) {
                         // The folder may have left its drive (unmounted) while the dialog was open.
                         if (auto choice = picker->choice(file.toStdString()); choice && completion)
                             completion(choice->first, choice->second);
                     });
    FolderPicker::fitColumns(*dialog);
    m_dialog = dialog;
    dialog->open();
}
