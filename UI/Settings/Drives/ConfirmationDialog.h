// The confirmation dialog of the settings pages' dialog centre: a message box that the centre fills with
// the confirmation's texts and buttons and opens over its window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QMessageBox>

// Main queue only.
class ConfirmationDialog final : public QMessageBox {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "ConfirmationDialog"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(QWidget* parent)>;

    explicit ConfirmationDialog(QWidget* parent = nullptr) : QMessageBox(parent) {}
};
