/*
 * Presents a tip as a small frameless window beside its anchor, with a half-transparent veil over
 * the anchor's window that leaves the anchor free. The tip's two buttons and a click on the anchor
 * all lead to one shared callback, which runs at most once and on a later turn of the event loop.
 * The presentation returned to the caller takes down the popover, the veil and the click watcher
 * together.
 */
#include "UI/Main/Onboarding/OnboardingTipViewController.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "Components/Strings/GenericStrings.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/EventBlockingView.h"
#include "UI/Main/Flows/OnboardingWireframe.h"

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Keeps the veil over the whole window, its mask cut out where the control the tip points at is, as the
// window resizes or lays itself out again.
class VeilShape final : public QObject {
public:
    // Being a child of the veil, it is deleted with it. The veil must already have its parent,
    // whose size it follows through the event filter.
    VeilShape(EventBlockingView* veil, QWidget* highlighted) : QObject(veil), m_veil(veil), m_highlighted(highlighted)
    {
        update();
        veil->parentWidget()->installEventFilter(this);
    }
    void update()
    {
        auto* window = m_veil->parentWidget();
        // The veil is a child of the window, so the window's own rect is its geometry and both
        // share the same coordinates.
        m_veil->setGeometry(window->rect());
        QRegion region(m_veil->rect());
        if (m_highlighted)
            region -= QRegion(QRect(m_highlighted->mapTo(window, QPoint(0, 0)), m_highlighted->size()));
        // The mask limits painting and pointer input alike, so clicks in the hole reach the
        // control. A 100 by 30 control at (20, 40) leaves x 20 to 119 and y 40 to 69 uncovered.
        m_veil->setMask(region);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_veil->parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
            update();
        // The event is only observed and passed on, so the window still handles its own resize and
        // layout.
        return QObject::eventFilter(watched, event);
    }

private:
    EventBlockingView* m_veil;
    // Turns null if the control is deleted; the next update then covers the whole window.
    QPointer<QWidget> m_highlighted;
};

// Over the window's content, white at half opacity, except the control the tip points at: the pointer
// operates nothing it covers.
EventBlockingView* makeVeil(QWidget* window, QWidget* highlighted)
{
    auto* veil = new EventBlockingView(window);
    veil->setObjectName("OnboardingTip-Veil");
    veil->setAutoFillBackground(true);
    QPalette colours = veil->palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 255, 128));
    veil->setPalette(colours);
    // Not kept here because the veil owns it as its parent.
    new VeilShape(veil, highlighted);
    return veil;
}

// Answers the tip with "view" when the control it points at is clicked.
class AnchorClickWatcher final : public QObject {
public:
    // A child of the anchor, so it cannot outlive it; closing the tip removes it earlier.
    AnchorClickWatcher(QWidget* anchor, std::function<void()> clicked) : QObject(anchor), m_clicked(std::move(clicked))
    {
        anchor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Reacts to the release of any mouse button and lets the event go on to the control, which
        // still performs its own click. The filter runs before the control sees the release, but
        // the answer it gives is queued, so the control acts first.
        if (event->type() == QEvent::MouseButtonRelease && m_clicked)
            m_clicked();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_clicked;
};

// Handle to a tip on screen; destroying it closes the tip. It holds weak pointers because the
// window or the anchor may delete their children before the handle goes.
class QtTipPresentation final : public OnboardingTipPresentation {
public:
    QtTipPresentation(QWidget* popover, QWidget* veil, QObject* watcher) : m_popover(popover), m_veil(veil), m_watcher(watcher) {}
    ~QtTipPresentation() override { close(); }
    void close() override
    {
        for (QObject* object : {static_cast<QObject*>(m_popover.data()), static_cast<QObject*>(m_veil.data()), m_watcher.data()})
            if (object) {
                // Hidden at once, since deleteLater() acts only when the event loop gets to it.
                // The watcher is no widget and has nothing to hide.
                if (auto* widget = qobject_cast<QWidget*>(object))
                    widget->hide();
                object->deleteLater();
            }
        // Cleared pointers make a second close(), such as the destructor's after an explicit one,
        // do nothing.
        m_popover.clear();
        m_veil.clear();
        m_watcher.clear();
    }

private:
    QPointer<QWidget> m_popover;
    QPointer<QWidget> m_veil;
    QPointer<QObject> m_watcher;
};

// Beside the anchor at the tip's edge, kept on the anchor's screen.
QPoint popoverOrigin(const QWidget& anchor, const QSize& size, OnboardingTipEdge edge)
{
    constexpr int kGap = 6;
    QRect frame(anchor.mapToGlobal(QPoint(0, 0)), anchor.size());
    QPoint origin;
    // The edge picks the side: minX left of the anchor, maxX right, minY below and maxY above,
    // centred along the other axis. For an anchor with its left at 500 and its centre at y 300, a
    // 200 by 100 tip at minX starts at (500 - 200 - 6, 300 - 50) = (294, 250).
    switch (edge) {
    case OnboardingTipEdge::minX:
        origin = {frame.left() - size.width() - kGap, frame.center().y() - size.height() / 2};
        break;
    case OnboardingTipEdge::maxX:
        origin = {frame.right() + kGap, frame.center().y() - size.height() / 2};
        break;
    case OnboardingTipEdge::minY:
        origin = {frame.center().x() - size.width() / 2, frame.bottom() + kGap};
        break;
    case OnboardingTipEdge::maxY:
        origin = {frame.center().x() - size.width() / 2, frame.top() - size.height() - kGap};
        break;
    }
    if (auto* screen = anchor.screen()) {
        QRect available = screen->availableGeometry();
        // On a screen spanning x 0 to 1919, a tip 300 wide wanted at 1700 moves back to 1619. The
        // inner max covers a tip larger than the screen: std::clamp needs its upper bound no lower
        // than its lower one, and the tip then starts at the screen's left or top.
        origin.setX(std::clamp(origin.x(), available.left(), std::max(available.left(), available.right() - size.width())));
        origin.setY(std::clamp(origin.y(), available.top(), std::max(available.top(), available.bottom() - size.height())));
    }
    return origin;
}

}  // namespace

// The widget pointer is tested first, so an anchor without a widget counts as not in a window. A
// hidden widget does too.
bool WidgetTipAnchor::isInWindow() const { return m_widget && m_widget->window() && m_widget->isVisible(); }

OnboardingTipViewController::OnboardingTipViewController(const OnboardingTip& tip, const TipPopoverStyle& style, QWidget* parent)
    : QFrame(parent)
{
    setObjectName("OnboardingTip-View");
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ThemeStyles::color(style.backgroundColor));
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    setFixedWidth(static_cast<int>(style.contentWidth));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, static_cast<int>(style.topMargin), 16, 14);
    layout->setSpacing(4);
    m_titleLabel = new QLabel(qt(tip.title.value_or("")), this);
    AccessibilityIdentifier::set(*m_titleLabel, "OnboardingTip-Title");
    m_titleLabel->setWordWrap(true);
    layout->addWidget(m_titleLabel);
    m_accessoryLabel = new QLabel(qt(tip.accessory), this);
    AccessibilityIdentifier::set(*m_accessoryLabel, "OnboardingTip-Accessory");
    // The label is created even when empty, as applyStyle() dereferences it; hiding it takes it
    // out of the layout.
    m_accessoryLabel->setVisible(!tip.accessory.empty());
    layout->addWidget(m_accessoryLabel);
    m_descriptionLabel = new QLabel(qt(tip.description), this);
    AccessibilityIdentifier::set(*m_descriptionLabel, "OnboardingTip-Description");
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_descriptionLabel);
    layout->addSpacing(static_cast<int>(style.descriptionToButtons));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_dismissButton = new GenericActionButton(qt(tip.dismissButton.value_or("")), this);
    m_dismissButton->setObjectName("OnboardingTip-DismissButton");
    // Likewise made in every case and hidden when the tip has no dismiss text. The action button
    // always shows, with the general OK title as its fallback.
    m_dismissButton->setVisible(tip.dismissButton.has_value());
    m_actionButton = new GenericActionButton(qt(tip.button.value_or(GenericStrings::ok())), this);
    AccessibilityIdentifier::set(*m_actionButton, "OnboardingTip-Button");
    for (auto* button : {m_dismissButton, m_actionButton}) {
        // Clicking a button that takes no focus leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedHeight(static_cast<int>(style.buttonsHeight));
        button->setHorizontalInset(12);
    }
    buttons->addStretch(1);
    buttons->addWidget(m_dismissButton);
    buttons->addWidget(m_actionButton);
    layout->addLayout(buttons);
    // Has to come after all labels and buttons exist, since it styles each of them.
    applyStyle(style);

    // The callbacks are looked up at the click, so the presenter can set them after construction.
    connect(m_actionButton, &QPushButton::clicked, this, [this] {
        if (action)
            action();
    });
    connect(m_dismissButton, &QPushButton::clicked, this, [this] {
        if (onDismiss)
            onDismiss();
    });
}

void OnboardingTipViewController::applyStyle(const TipPopoverStyle& style)
{
    ThemeStyles::apply(style.titleStyle, *m_titleLabel);
    ThemeStyles::apply(style.descriptionStyle, *m_descriptionLabel);
    ThemeStyles::apply(style.accessoryStyle, *m_accessoryLabel);
    ThemeStyles::apply(style.actionButtonStyle, *m_actionButton);
    ThemeStyles::apply(style.dismissButtonStyle, *m_dismissButton);
}

std::unique_ptr<OnboardingTipPresentation> QtOnboardingTipPresenter::present(const OnboardingTip& tip,
                                                                             const std::shared_ptr<OnboardingTipAnchor>& anchor,
                                                                             const TipPopoverStyle& style,
                                                                             std::function<void(OnboardingTip::ActionOrigin)> answered)
{
    // Only widget anchors can be shown here. Another kind, a missing widget or one not visible
    // gives null, and the answer callback is then never called.
    auto* widgetAnchor = dynamic_cast<WidgetTipAnchor*>(anchor.get());
    QWidget* anchorWidget = widgetAnchor ? widgetAnchor->widget() : nullptr;
    if (!anchorWidget || !anchor->isInWindow())
        return nullptr;
    QWidget* window = anchorWidget->window();

    // One answer, on the next turn of the event loop.
    auto once = std::make_shared<std::function<void(OnboardingTip::ActionOrigin)>>(std::move(answered));
    // Each copy of this lambda shares the same stored callback, which is how three separate routes
    // yield one answer.
    auto answer = [once](OnboardingTip::ActionOrigin origin) {
        QTimer::singleShot(0, [once, origin] {
            if (!*once)
                return;
            // Moved out and emptied before the call, so a second queued answer or one made during
            // the callback finds nothing. If a button click and an anchor click are both queued,
            // the first wins. The local copy also keeps the callback alive should it close the
            // tip.
            auto callback = std::move(*once);
            *once = nullptr;
            callback(origin);
        });
    };

    // The parent makes the popover a tool window that belongs to the anchor's window and is
    // deleted with it, and showing it does not activate it.
    auto* popover = new QWidget(window, Qt::Tool | Qt::FramelessWindowHint);
    popover->setAttribute(Qt::WA_ShowWithoutActivating);
    AccessibilityIdentifier::set(*popover, OnboardingTipViewController::kPopoverIdentifier);
    auto* popoverLayout = new QVBoxLayout(popover);
    popoverLayout->setContentsMargins(0, 0, 0, 0);
    auto* view = OnboardingWireframe().instantiator().instantiate<OnboardingTipViewController>(tip, style, popover).release();
    view->action = [answer] { answer(OnboardingTip::ActionOrigin::button); };
    view->onDismiss = [answer] { answer(OnboardingTip::ActionOrigin::dimissButton); };
    popoverLayout->addWidget(view);
    // The size must be settled before popoverOrigin() uses it to place the popover.
    popover->adjustSize();

    auto* veil = makeVeil(window, anchorWidget);
    veil->show();
    // Lifts the veil over the window's other children; the popover is a window of its own and
    // stays uncovered.
    veil->raise();
    auto* watcher = new AnchorClickWatcher(anchorWidget, [answer] { answer(OnboardingTip::ActionOrigin::view); });
    // The veil blocks the pointer, not the keyboard, so without this typing would still go to the
    // covered control that had the focus.
    if (auto* focused = window->focusWidget())
        focused->clearFocus();

    popover->move(popoverOrigin(*anchorWidget, popover->size(), tip.edge));
    popover->show();
    popover->raise();
    // The caller must keep this handle for as long as the tip should stay, because dropping it
    // closes the tip.
    return std::make_unique<QtTipPresentation>(popover, veil, watcher);
}
