/*
 * Presents queued alerts one by one and records which dialog appeared for each and where its image
 * was saved. start enters showNext, which presents one step and returns to the event loop; the
 * dialog's completion schedules showNext again, whoever closed it. With a folder, a timer runs
 * capture, which saves the image and dismisses the dialog, and so drives the same chain. When the
 * steps run out, the finished callback gets the records.
 */
#include "UI/TestHarness/AlertWalk.h"

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include "Common/Logger/Logger.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Alerts/DialogAlertDisplay.h"

// Lives as long as the walk or its last pending step, whichever is later: the steps hold it weakly.
struct AlertWalk::State {
    // Null once the walk is destroyed; showNext and capture test it before they go on.
    DialogAlertDisplay* display = nullptr;
    std::vector<Step> steps;
    std::optional<std::filesystem::path> folder;
    std::function<void(const std::vector<Shown>&)> finished;
    std::vector<Shown> shown;
    // Index of the step to present next, so while a dialog is up its own step is at next - 1.
    std::size_t next = 0;
    bool done = false;

    static void showNext(const std::shared_ptr<State>& state);
    static void capture(const std::shared_ptr<State>& state, QPointer<QMessageBox> box);
};

std::string AlertWalk::fileNameForLabel(const std::string& label)
{
    auto name = label;
    // A slash would be read as a folder: "Sync/Paused" becomes "Sync_Paused.png".
    for (auto& character : name)
        if (character == '/')
            character = '_';
    return name + ".png";
}

AlertWalk::AlertWalk(DialogAlertDisplay& display, std::vector<Step> steps, std::optional<std::filesystem::path> folder,
                     std::function<void(const std::vector<Shown>&)> finished)
    : m_state(std::make_shared<State>())
{
    m_state->display = &display;
    m_state->steps = std::move(steps);
    m_state->folder = std::move(folder);
    m_state->finished = std::move(finished);
}

AlertWalk::~AlertWalk()
{
    // A step still pending finds no walk and stops; the dialog shown goes with the display.
    m_state->display = nullptr;
}

void AlertWalk::start()
{
    if (m_state->folder) {
        std::error_code error;
        std::filesystem::create_directories(*m_state->folder, error);
        // A failure is only logged, and the alerts are still shown.
        if (error)
            Logger::sharedLogger()->error("Cannot make the alerts' screenshot folder",
                                          {{"folder", m_state->folder->string()}, {"error", error.message()}});
    }
    State::showNext(m_state);
}

bool AlertWalk::isFinished() const { return m_state->done; }

void AlertWalk::State::showNext(const std::shared_ptr<State>& state)
{
    if (!state->display || state->done)
        return;
    if (state->next >= state->steps.size()) {
        // Set before the callback, so isFinished is already true inside it. With no steps at all
        // this happens within start, with an empty list.
        state->done = true;
        if (state->finished)
            state->finished(state->shown);
        return;
    }
    const auto& step = state->steps[state->next++];
    std::weak_ptr<State> weak = state;
    // The next alert once this one has closed, on a later turn (the display is still finishing it).
    state->display->present(step.message, [weak](int) {
        QTimer::singleShot(0, qApp, [weak] {
            if (auto state = weak.lock())
                showNext(state);
        });
    });
    // The QPointer turns null when the dialog is deleted, which lets capture notice that it has
    // gone. If there is no dialog here, the step is recorded with an empty identifier.
    QPointer<QMessageBox> box = state->display->currentDialog();
    Shown shown{step.label, {}, std::nullopt};
    if (box) {
        AccessibilityIdentifier::set(*box, step.label);
        shown.dialogIdentifier = box->objectName().toStdString();
    }
    // Recorded before the timer is set, since capture writes the screenshot's path into the last
    // record.
    state->shown.push_back(std::move(shown));
    if (!state->folder || !box)
        return;  // the user (or a test) answers it
    QTimer::singleShot(kSettle, qApp, [weak, box] {
        if (auto state = weak.lock())
            capture(state, box);
    });
}

void AlertWalk::State::capture(const std::shared_ptr<State>& state, QPointer<QMessageBox> box)
{
    if (!box || !state->display)
        return;  // closed meanwhile: its completion moved on
    const auto& step = state->steps[state->next - 1];
    auto folder = step.subfolder.empty() ? *state->folder : *state->folder / step.subfolder;
    std::error_code error;
    // The error isn't read here: without the folder the save below fails, and that is logged.
    std::filesystem::create_directories(folder, error);
    auto path = folder / fileNameForLabel(step.label);
    if (box->grab().save(QString::fromStdString(path.string()), "PNG"))
        state->shown.back().screenshot = path;
    else
        Logger::sharedLogger()->error("Cannot write the alert's screenshot", {{"path", path.string()}});
    // Done whether or not the image was written, because the walk moves on only when the dialog
    // closes.
    state->display->dismissCurrent();
}
