// The connected-folder picker on screen: a folder dialog of our own (not the desktop's, which could not
// grey folders out) whose list goes through a proxy model that disables the folders the picker's rules
// refuse; confirming checks the rules again and keeps the dialog open with the refusal's text. It opens
// with open(), never a nested loop; the completion runs at most once per dialog, for a mappable choice.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QFileDialog>
#include <QPointer>

#include "Components/AdvancedSettings/ConnectedFolderPicker.h"

class QFileDialog;
class QWidget;

// Main queue only. Owner: the page that asks; the dialog is deleted when it closes.
class ConnectedFolderPickerDialog {
public:
    static constexpr const char* kAccessibilityIdentifier = "ConnectedFolderPicker";
    using Completion = std::function<void(std::shared_ptr<const Drive> drive, std::string folderInVolume)>;

    explicit ConnectedFolderPickerDialog(std::shared_ptr<ConnectedFolderPicker> picker);
    ~ConnectedFolderPickerDialog();

    void setMessage(std::string message) { m_message = std::move(message); }
    void setPrompt(std::string prompt) { m_prompt = std::move(prompt); }
    // Nothing while a dialog of this picker is open (its completion is never called).
    void show(QWidget* parent, Completion completion);
    bool isShown() const { return m_dialog != nullptr; }
    QFileDialog* dialog() const { return m_dialog; }

private:
    // Set once in the constructor.
    const std::shared_ptr<ConnectedFolderPicker> m_picker;
    // Main queue only.
    std::string m_message;
    std::string m_prompt;
    QPointer<QFileDialog> m_dialog;
};
