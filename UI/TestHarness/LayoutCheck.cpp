#include "UI/TestHarness/LayoutCheck.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFocusFrame>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRubberBand>
#include <QSizeGrip>
#include <QStackedLayout>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTextEdit>

namespace {

constexpr int kTolerance = 1;           // pixels of rounding a layout may leave
constexpr int kIconSpacing = 4;         // between a button's icon and its title
constexpr int kItemRowsChecked = 200;   // rows of a list read for their texts

QString describe(const QWidget& widget)
{
    QString name = widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className()) : widget.objectName();
    return name;
}

// The viewport of a scroll area the widget is inside, if any (the nearest).
const QWidget* scrolledViewport(const QWidget& widget, const QWidget& window)
{
    for (const QWidget* child = &widget; child && child != &window; child = child->parentWidget()) {
        auto* parent = child->parentWidget();
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent); area && area->viewport() == child)
            return child;
        // A scroll area's content widget sits in its viewport.
        if (parent && parent->parentWidget())
            if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()); area && area->viewport() == parent)
                return parent;
    }
    return nullptr;
}

bool elides(const QWidget& widget)
{
    for (const QWidget* current = &widget; current; current = current->parentWidget())
        if (current->property(LayoutCheck::kElidesProperty).toBool())
            return true;
    return false;
}

// The part of the widget that can be seen: its rectangle clipped by its parents up to the window, in the
// widget's own coordinates.
QRect visibleRect(const QWidget& widget, const QWidget& window)
{
    QRect visible = widget.rect();
    QPoint offset;
    for (const QWidget* current = &widget; current != &window && current->parentWidget();) {
        offset += current->pos();
        current = current->parentWidget();
        visible &= current->rect().translated(-offset);
    }
    return visible;
}

QString withoutMnemonics(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

bool namesMacKeys(const QString& text)
{
    return text.contains(QStringLiteral("Command")) || text.contains(QChar(0x2318));
}

// The width a button needs to show its title whole.
int neededWidth(const QAbstractButton& button)
{
    if (qobject_cast<const QCheckBox*>(&button) || qobject_cast<const QRadioButton*>(&button))
        return button.sizeHint().width();
    int width = button.fontMetrics().horizontalAdvance(withoutMnemonics(button.text()));
    if (!button.icon().isNull())
        width += button.iconSize().width() + kIconSpacing;
    return width;
}

// Texts of a visible list, table or tree the user reads (the first rows of the top level).
QStringList itemTexts(const QAbstractItemView& view)
{
    QStringList texts;
    auto* model = view.model();
    if (!model)
        return texts;
    const int rows = std::min(model->rowCount(view.rootIndex()), kItemRowsChecked);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < model->columnCount(view.rootIndex()); ++column) {
            auto index = model->index(row, column, view.rootIndex());
            texts << model->data(index, Qt::DisplayRole).toString() << model->data(index, Qt::ToolTipRole).toString();
        }
    for (int column = 0; column < model->columnCount(view.rootIndex()); ++column)
        texts << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return texts;
}

void checkHeader(const QHeaderView& header, const QString& where, std::vector<std::string>& problems)
{
    auto* model = header.model();
    if (!model || header.orientation() != Qt::Horizontal)
        return;
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    for (int section = 0; section < header.count(); ++section) {
        if (header.isSectionHidden(section) || header.sectionSize(section) <= 0)
            continue;
        auto text = model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        int needed = header.fontMetrics().horizontalAdvance(text) + 2 * margin;
        if (header.isSortIndicatorShown() && header.sortIndicatorSection() == section)
            needed += header.style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, &header) + margin;
        if (header.sectionSize(section) + kTolerance < needed)
            problems.push_back(QStringLiteral("%1: column \"%2\" is cut off (%3 of %4 px)")
                                   .arg(where, text)
                                   .arg(header.sectionSize(section))
                                   .arg(needed)
                                   .toStdString());
    }
}

// The cells of a list, table or tree in view that are drawn from the model's text (not a cell widget):
// each text must fit its cell.
void checkCells(const QAbstractItemView& view, const QString& where, std::vector<std::string>& problems)
{
    auto* model = view.model();
    if (!model)
        return;
    const QRect viewport = view.viewport()->rect();
    const int padding = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    const int rows = std::min(model->rowCount(view.rootIndex()), kItemRowsChecked);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < model->columnCount(view.rootIndex()); ++column) {
            auto index = model->index(row, column, view.rootIndex());
            const QRect cell = view.visualRect(index);
            if (cell.isEmpty() || !viewport.contains(cell) || view.indexWidget(index))
                continue;
            auto text = model->data(index, Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            QFont font = view.font();
            if (auto cellFont = model->data(index, Qt::FontRole); cellFont.canConvert<QFont>())
                font = cellFont.value<QFont>();
            QFontMetrics metrics(font);
            int needed = 0;
            for (const auto& line : text.split(QLatin1Char('\n')))
                needed = std::max(needed, metrics.horizontalAdvance(line));
            needed += padding;
            if (!model->data(index, Qt::DecorationRole).isNull())
                needed += view.iconSize().isValid() ? view.iconSize().width() + kIconSpacing : 16 + kIconSpacing;
            if (cell.width() + kTolerance < needed)
                problems.push_back(QStringLiteral("%1: cell \"%2\" is cut off (%3 of %4 px)").arg(where, text).arg(cell.width()).arg(needed).toStdString());
        }
}

// Whether a child may lie over its siblings by what it is: the parts of a scroll area (its viewport, bars
// and corner, which Qt places itself), the pages of a stacked layout (a stacked widget's among them) that
// shows them all at once, Qt's own floating frames (the focus frame, a size grip, a rubber band), one made
// fully transparent (not seen), and a widget marked as floating over its siblings (a screen presented over
// the parent's content, a veil). Being as large as its parent is no reason: two full-size pages shown at
// once are drawn over each other.
bool mayOverlapSiblings(const QWidget& widget)
{
    if (widget.property(LayoutCheck::kOverlayProperty).toBool())
        return true;
    if (auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget.graphicsEffect()); effect && effect->isEnabled() && effect->opacity() <= 0)
        return true;
    if (qobject_cast<const QFocusFrame*>(&widget) || qobject_cast<const QSizeGrip*>(&widget) || qobject_cast<const QRubberBand*>(&widget))
        return true;
    const QWidget* parent = widget.parentWidget();
    if (!parent)
        return true;
    if (qobject_cast<const QAbstractScrollArea*>(parent))
        return true;
    if (auto* stacked = qobject_cast<const QStackedLayout*>(parent->layout()); stacked && stacked->indexOf(&widget) >= 0)
        return true;
    return false;
}

// Two visible children of one parent whose rectangles share more than the rounding a layout may leave:
// one is drawn over the other. Each pair once, named in the order of their parent's children.
QStringList overlaps(const QWidget& widget, const QWidget& window)
{
    QStringList found;
    if (widget.size().isEmpty() || mayOverlapSiblings(widget))
        return found;
    const auto& siblings = widget.parentWidget()->children();
    for (auto index = siblings.indexOf(const_cast<QWidget*>(&widget)) + 1; index > 0 && index < siblings.size(); ++index) {
        auto* sibling = qobject_cast<QWidget*>(siblings.at(index));
        if (!sibling || !sibling->isVisible() || sibling->isWindow() || sibling->window() != &window || sibling->size().isEmpty() ||
            mayOverlapSiblings(*sibling))
            continue;
        const QRect shared = widget.geometry() & sibling->geometry();
        if (shared.width() > kTolerance && shared.height() > kTolerance)
            found << QStringLiteral("overlaps %1 (%2x%3 px shared)").arg(describe(*sibling)).arg(shared.width()).arg(shared.height());
    }
    return found;
}

}  // namespace

std::vector<std::string> LayoutCheck::problems(QWidget& window)
{
    std::vector<std::string> problems;
    const QString windowName = describe(window);
    auto report = [&](const QWidget& widget, const QString& what) {
        problems.push_back(QStringLiteral("%1: %2: %3").arg(windowName, describe(widget), what).toStdString());
    };
    if (namesMacKeys(window.windowTitle()))
        report(window, QStringLiteral("title names a macOS key: \"%1\"").arg(window.windowTitle()));
    const QRect windowRect = window.rect();
    for (auto* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->isWindow() || widget->window() != &window)
            continue;
        const auto* viewport = scrolledViewport(*widget, window);
        const QRect inWindow(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        // Scrolled content lies beyond its viewport by design; anything else stays inside the window.
        if (!viewport && !widget->size().isEmpty() && !windowRect.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance).contains(inWindow))
            report(*widget, QStringLiteral("lies outside the window (%1,%2 %3x%4 in %5x%6)")
                                .arg(inWindow.x())
                                .arg(inWindow.y())
                                .arg(inWindow.width())
                                .arg(inWindow.height())
                                .arg(windowRect.width())
                                .arg(windowRect.height()));
        // Width checks only for what is wholly in view (a row scrolled half out is not cut off), in every
        // scroll area it is inside (a list as tall as its rows scrolls in an outer one).
        bool wholeInView = true;
        for (const auto* enclosing = viewport; enclosing && wholeInView && enclosing->parentWidget();
             enclosing = scrolledViewport(*enclosing->parentWidget(), window)) {
            const QRect inViewport(widget->mapTo(enclosing, QPoint(0, 0)), widget->size());
            wholeInView = enclosing->rect().contains(inViewport);
        }
        const QRect visible = visibleRect(*widget, window);
        const bool checkWidth = wholeInView && !elides(*widget);
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
            if (namesMacKeys(label->text()))
                report(*label, QStringLiteral("names a macOS key: \"%1\"").arg(label->text()));
            if (checkWidth) {
                const QSize hint = label->sizeHint();
                if (label->wordWrap()) {
                    const int needed = label->heightForWidth(label->width());
                    if (needed > visible.height() + kTolerance)
                        report(*label, QStringLiteral("text \"%1\" is cut off (%2 of %3 px high)").arg(label->text()).arg(visible.height()).arg(needed));
                } else if (hint.width() > visible.width() + kTolerance) {
                    report(*label, QStringLiteral("text \"%1\" is cut off (%2 of %3 px)").arg(label->text()).arg(visible.width()).arg(hint.width()));
                }
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty()) {
            if (namesMacKeys(button->text()))
                report(*button, QStringLiteral("names a macOS key: \"%1\"").arg(button->text()));
            if (checkWidth && neededWidth(*button) > visible.width() + kTolerance)
                report(*button, QStringLiteral("title \"%1\" is cut off (%2 of %3 px)")
                                    .arg(withoutMnemonics(button->text()))
                                    .arg(visible.width())
                                    .arg(neededWidth(*button)));
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            for (const auto& text : {field->text(), field->placeholderText()})
                if (namesMacKeys(text))
                    report(*field, QStringLiteral("names a macOS key: \"%1\"").arg(text));
        } else if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
            if (namesMacKeys(edit->toPlainText()))
                report(*edit, QStringLiteral("names a macOS key"));
        } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
            if (checkWidth)
                checkHeader(*header, windowName + ": " + describe(*header), problems);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            if (checkWidth)
                checkCells(*view, windowName + ": " + describe(*view), problems);
            for (const auto& text : itemTexts(*view))
                if (namesMacKeys(text)) {
                    report(*view, QStringLiteral("names a macOS key: \"%1\"").arg(text));
                    break;
                }
        }
        if (!widget->toolTip().isEmpty() && namesMacKeys(widget->toolTip()))
            report(*widget, QStringLiteral("tooltip names a macOS key: \"%1\"").arg(widget->toolTip()));
        for (const auto& what : overlaps(*widget, window))
            report(*widget, what);
    }
    return problems;
}
