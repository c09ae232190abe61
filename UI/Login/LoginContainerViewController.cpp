/*
 * Holds the window's icon and title and, below them, one login page at a time, swapped at once or
 * with a slide or fade. transition() makes the new page current straight away and remembers the
 * old one as outgoing; settleTransition() ends the animation, drops the old page and reports the
 * new one as shown. Both ways of changing pages settle first, so two transitions don't overlap.
 * Nothing here calls a page's load().
 */
#include "UI/Login/LoginContainerViewController.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "Common/Logger/Logger.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Login/LoginBaseViewController.h"
#include "UI/Login/LoginStyles.h"

namespace {
// The application's mark: a blue disc with a white cloud line.
QPixmap iconImage()
{
    QPixmap image(56, 56);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x38, 0x98, 0xec));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 52, 52);
    painter.setBrush(Qt::white);
    painter.drawEllipse(14, 26, 16, 14);
    painter.drawEllipse(22, 18, 18, 22);
    painter.drawEllipse(32, 26, 12, 14);
    painter.drawRect(20, 32, 20, 8);
    return image;
}
}  // namespace

LoginContainerViewController::LoginContainerViewController(const std::string& mainTitle, QSize contentSize, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(contentSize);
    setAutoFillBackground(true);
    QPalette white;
    white.setColor(QPalette::Window, QColor(0xff, 0xff, 0xff));
    setPalette(white);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 24, 0, 0);
    layout->setSpacing(8);
    m_iconImageView = new QLabel(this);
    m_iconImageView->setPixmap(iconImage());
    m_iconImageView->setAlignment(Qt::AlignCenter);
    AccessibilityIdentifier::set(*m_iconImageView, "LoginContainerView-Icon");
    layout->addWidget(m_iconImageView);
    m_titleLabel = new QLabel(QString::fromStdString(mainTitle), this);
    AccessibilityIdentifier::set(*m_titleLabel, "LoginContainerView-Title");
    LoginStyles::title(*m_titleLabel);
    layout->addWidget(m_titleLabel);
    m_containerView = new QWidget(this);
    m_containerView->setObjectName("LoginContainerView-Content");
    layout->addWidget(m_containerView, 1);
}

void LoginContainerViewController::resizeEvent(QResizeEvent*)
{
    // The container view has no layout, which leaves pages free to slide; their size therefore has
    // to be set by hand.
    if (m_content)
        m_content->setGeometry(m_containerView->rect());
}

void LoginContainerViewController::replaceContent(LoginBaseViewController* page)
{
    settleTransition();
    // Deleted later rather than now, since the change may have been started from one of the old
    // page's own signals. Passing the current page again keeps it alive.
    if (m_content && m_content != page)
        m_content->deleteLater();
    m_content = page;
    page->setParent(m_containerView);
    page->setGraphicsEffect(nullptr);
    page->setGeometry(m_containerView->rect());
    // Needed even for a page that was visible before, because setParent() hides a widget.
    page->show();
    pageDidAppear(*page);
}

void LoginContainerViewController::settleTransition()
{
    // Stopping does not emit finished: a transition settled early is settled here only once.
    if (auto running = m_runningTransition) {
        m_runningTransition = nullptr;
        running->stop();
    }
    if (m_outgoing) {
        m_outgoing->hide();
        m_outgoing->deleteLater();
        m_outgoing = nullptr;
    }
    // m_settling is set by transition() alone, so calls with nothing pending don't announce the
    // current page again.
    if (m_content && m_settling) {
        // Cleared before pageDidAppear(), as didAppear() may start another page change that comes
        // back into this method.
        m_settling = false;
        m_content->setGraphicsEffect(nullptr);
        m_content->setGeometry(m_containerView->rect());
        m_content->show();
        pageDidAppear(*m_content);
    }
}

void LoginContainerViewController::pageDidAppear(LoginBaseViewController& page)
{
    std::string name = page.pageName();  // the page may start what ends the window
    page.didAppear();
    Logger::sharedLogger()->info("Sign-in window page shown", {{"page", name}});
}

void LoginContainerViewController::transition(LoginBaseViewController* page, LoginTransitionStyle style)
{
    // A page shown while another transition runs: that one ends at once, its page shown for good.
    settleTransition();
    QPointer<LoginBaseViewController> old = m_content;
    // With no page to leave, the first one is placed without animation.
    if (!old) {
        replaceContent(page);
        return;
    }
    const int width = m_containerView->width();
    page->setParent(m_containerView);
    page->resize(m_containerView->size());
    // With a width of 400, slideFromLeft starts the new page at -400 and sends the old one to 400;
    // slideFromRight mirrors this. A cross-fade gives 0 for both, so the pages lie on top of each
    // other.
    int newStart = style == LoginTransitionStyle::slideFromLeft ? -width : style == LoginTransitionStyle::slideFromRight ? width : 0;
    int oldEnd = -newStart;
    page->move(newStart, 0);
    // Shown after the move, so a sliding page isn't seen in its final place first.
    page->show();
    auto* group = new QParallelAnimationGroup(this);
    if (style == LoginTransitionStyle::crossFade) {
        auto fade = [&](QWidget* widget, double from, double to) {
            auto* effect = new QGraphicsOpacityEffect(widget);
            effect->setOpacity(from);
            widget->setGraphicsEffect(effect);
            // The group is the parent of its animations and takes them along when it is deleted.
            auto* animation = new QPropertyAnimation(effect, "opacity", group);
            animation->setDuration(kTransitionMilliseconds);
            animation->setEasingCurve(QEasingCurve::InOutQuad);
            animation->setStartValue(from);
            animation->setEndValue(to);
            group->addAnimation(animation);
        };
        fade(page, 0, 1);
        fade(old, 1, 0);
    } else {
        auto slide = [&](QWidget* widget, int from, int to) {
            auto* animation = new QPropertyAnimation(widget, "pos", group);
            animation->setDuration(kTransitionMilliseconds);
            animation->setEasingCurve(QEasingCurve::InOutQuad);
            animation->setStartValue(QPoint(from, 0));
            animation->setEndValue(QPoint(to, 0));
            group->addAnimation(animation);
        };
        slide(page, newStart, 0);
        slide(old, 0, oldEnd);
    }
    // From here on the new page counts as the current one, even though it is still moving; a
    // further transition() would treat it as the page to leave.
    m_content = page;
    m_outgoing = old;
    m_settling = true;
    m_runningTransition = group;
    QObject::connect(group, &QAbstractAnimation::finished, this, [this, group] {
        // A group that is no longer the running one must not settle a transition that came after
        // it. Clearing the field first keeps settleTransition() from stopping a group that has
        // already finished.
        if (m_runningTransition == group) {
            m_runningTransition = nullptr;
            settleTransition();
        }
    });
    // The group deletes itself whether it runs to its end or is stopped early.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}
