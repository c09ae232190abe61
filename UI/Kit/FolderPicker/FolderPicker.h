// Lets the user choose a folder inside one of the mounted drives, in a folder dialog opened without a
// nested loop (open(), answered by a signal), rooted at the mount root; the chosen folder is turned into
// the drive and its path in the cloud. Folders outside a drive's mount point give nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QPointer>

#include "Components/UIKit/FolderPicker/FolderPickerLocation.h"

class QFileDialog;
class QWidget;

// Owner: the main flow's user-interface dependencies. Queue: main.
class FolderPicker {
public:
    using DrivesSource = std::function<FolderPickerLocation::Drives()>;
    using Completion = std::function<void(std::shared_ptr<const Drive> drive, std::string cloudPath)>;

    // root: the mount-root setting (where the drives' folders are). drives: read at each choice.
    FolderPicker(std::string root, DrivesSource drives);
    ~FolderPicker();

    void setMessage(std::string message) { m_message = std::move(message); }
    void setButtonTitle(std::string title) { m_buttonTitle = std::move(title); }
    // Opens the dialog (nothing while one is open); the completion runs at most once, only for a folder
    // inside a drive.
    void show(QWidget* parent, Completion completion);
    // Closes an open dialog without an answer.
    void abort();
    bool isShown() const;
    // Lets the detail list's size, kind and date columns take the width of their texts (the dates were
    // cut off at the dialog's default widths); the name column takes the rest.
    static void fitColumns(QFileDialog& dialog);
    // The open dialog (tests).
    QFileDialog* dialog() const;

private:
    // Set once in the constructor.
    const std::string m_root;
    const DrivesSource m_drives;
    // Main queue only.
    std::string m_message;
    std::string m_buttonTitle;
    // A child of the window it was opened over, which deletes it when it goes first; else deleted here.
    QPointer<QFileDialog> m_dialog;
};
