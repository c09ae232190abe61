/*
 * Shows the uninstaller's questions and messages as modal Qt message boxes. confirm() and inform()
 * each make sure a QApplication exists, build a box on the stack, run it with exec() and read the
 * answer before the box is destroyed. isAvailable() is to be asked first, because constructing a
 * QApplication ends the program when no display can be reached.
 */
#include "Uninstaller/UninstallerDialogs.h"

#include <cstdlib>

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

namespace {

void ensureApplication()
{
    if (QApplication::instance())
        return;
    // QApplication keeps references to argc and argv, so they must live as long as it does; hence
    // static.
    static int argc = 1;
    static char name[] = "OrvaneUninstaller";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives until the program ends
}

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

bool UninstallerDialogs::isAvailable()
{
    // Looks at the variables only and connects to nothing; one set to an empty string counts as
    // unset.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

bool UninstallerDialogs::confirm(const std::string& title, const std::string& question, const std::string& checkBoxText,
                             bool& checked, const std::string& yesButton, const std::string& noButton)
{
    ensureApplication();
    QMessageBox box(QMessageBox::Question, text(title), text(question));
    auto* yes = box.addButton(text(yesButton), QMessageBox::DestructiveRole);
    auto* no = box.addButton(text(noButton), QMessageBox::RejectRole);
    // Enter and Escape both lead to "no", so the destructive answer takes a deliberate click or
    // focus change.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    QCheckBox* check = nullptr;
    if (!checkBoxText.empty()) {
        check = new QCheckBox(text(checkBoxText), &box);
        check->setChecked(checked);
        box.setCheckBox(check);
    }
    box.exec();
    // Stored whichever button was chosen, so after a "no" `checked` may have changed too.
    if (check)
        checked = check->isChecked();
    return box.clickedButton() == yes;
}

void UninstallerDialogs::inform(Kind kind, const std::string& title, const std::string& message, const std::string& information,
                            const std::string& details, const std::string& button)
{
    ensureApplication();
    auto icon = kind == Kind::critical ? QMessageBox::Critical : kind == Kind::warning ? QMessageBox::Warning : QMessageBox::Information;
    QMessageBox box(icon, text(title), text(message));
    if (!information.empty())
        box.setInformativeText(text(information));
    if (!details.empty())
        box.setDetailedText(text(details));
    box.addButton(text(button), QMessageBox::AcceptRole);
    box.exec();
}
