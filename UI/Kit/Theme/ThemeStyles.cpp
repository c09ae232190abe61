/*
 * Turns theme style values into Qt palettes, fonts, style sheets and setter calls on widgets. The
 * overloads for single widgets convert their values through color and font; an optional field that
 * is empty mostly leaves the widget's present value alone. The compound overload finds child
 * widgets by the property that setOutlet writes and passes them on to the overload for their kind.
 * Where the light look is used it has to come first, because it overwrites the text colours.
 */
#include "UI/Kit/Theme/ThemeStyles.h"

#include <cstdio>
#include <cstdlib>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTextEdit>

#include "Common/Logger/Logger.h"
#include "Platform/UI/OpenSansFonts.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Buttons/HoverableButton.h"
#include "UI/Kit/Tables/FileCell.h"
#include "UI/Kit/Tables/GenericHeaderTableCell.h"
#include "UI/Kit/Tables/MimeTypeIconView.h"
#include "UI/Kit/TextFields/FontSizeCalculator.h"
#include "UI/Kit/Theme/ThemeQt.h"
#include "UI/Kit/Tooltips/ToastNotificationView.h"
#include "UI/Kit/Views/HighlightableView.h"

namespace {

// Leaves the Disabled group out, so a disabled widget keeps its own colour there, such as the grey
// from applyLightLook. Three roles are set because labels, edit fields and buttons draw their text
// with different ones.
void setTextColor(QWidget& view, const QColor& color)
{
    QPalette palette = view.palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::Text, color);
        palette.setColor(group, QPalette::ButtonText, color);
    }
    view.setPalette(palette);
}

constexpr const char* kOutletProperty = "orvaneOutlet";
constexpr const char* kFillProperty = "orvaneFill";

// The search is recursive, so a part may sit deep inside the view, but the view itself is not a
// candidate. If two parts carry the same name, the first one found is returned.
QWidget& outlet(QWidget& view, const std::string& name)
{
    for (auto* child : view.findChildren<QWidget*>())
        if (child->property(kOutletProperty).toString().toStdString() == name)
            return *child;
    std::fprintf(stderr, "Fatal error: The style's part %s is missing\n", name.c_str());
    std::abort();
}

// Writes alpha as a fraction, not as 0 to 255: opaque white becomes "rgba(255, 255, 255, 1)".
QString cssColor(const QColor& color)
{
    return QString("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

}  // namespace

QFont ThemeStyles::font(const FontSpec& font)
{
    // Converts the style's size to Qt's points: 12 becomes 12 * 0.75 = 9.
    return openSansFont(font.weight, font.pointSize * kQtPointsPerStylePoint);
}

QFont ThemeStyles::openSansFont(OpenSansWeight weight, double pointSize)
{
    auto font = OpenSansFonts::openSansFont(openSansFaceNames(weight), pointSize);
    if (font)
        return *font;
    // If the error carries no font list, an empty array is logged in its place.
    Logger::sharedLogger()->error("Could not instantiate font with weight " + toString(weight) + ".",
                                  {{OpenSansFonts::kAvailableFontsKey,
                                    font.error().userInfo.value(OpenSansFonts::kAvailableFontsKey, nlohmann::json::array())}});
    return OpenSansFonts::systemFont(pointSize);
}

QColor ThemeStyles::color(const ThemeColor& color) { return qColor(color); }

// Starts from the view's present palette, so roles not named here stay as they are. Text colours
// are reset to black, or grey when disabled, so callers set their own text colour after this call.
void ThemeStyles::applyLightLook(QWidget& view)
{
    QPalette palette = view.palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, Qt::white);
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Button, QColor(0xf7, 0xf7, 0xf7));
    }
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, Qt::black);
        palette.setColor(group, QPalette::Text, Qt::black);
        palette.setColor(group, QPalette::ButtonText, Qt::black);
    }
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xa0, 0xa0, 0xa0));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0xa0, 0xa0, 0xa0));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xa0, 0xa0, 0xa0));
    view.setPalette(palette);
}

// The order counts: the light look resets the text to black before the style's colour goes on, and
// shrinking comes last because it depends on the font set above.
void ThemeStyles::apply(const TextStyle& style, QWidget& view)
{
    if (style.aqua)
        applyLightLook(view);
    if (style.color)
        setTextColor(view, color(*style.color));
    if (style.font)
        view.setFont(font(*style.font));
    // Both casts give null for other widget types, and the steps below that need a label or a
    // field are then skipped.
    auto* label = qobject_cast<QLabel*>(&view);
    auto* field = qobject_cast<QLineEdit*>(&view);
    if (style.alignLeft) {
        // Replaces only the horizontal part of the alignment: AlignRight with AlignVCenter becomes
        // AlignLeft with AlignVCenter.
        if (label)
            label->setAlignment((label->alignment() & Qt::AlignVertical_Mask) | Qt::AlignLeft);
        if (field)
            field->setAlignment((field->alignment() & Qt::AlignVertical_Mask) | Qt::AlignLeft);
    }
    if (style.truncatesTail) {
        if (label) {
            label->setWordWrap(false);
            label->setTextInteractionFlags(Qt::NoTextInteraction);
        }
        if (field)
            field->setReadOnly(true);
    }
    if (style.placeholderColor) {
        // Read again from the view, since the steps above may have changed its palette.
        QPalette palette = view.palette();
        palette.setColor(QPalette::PlaceholderText, color(*style.placeholderColor));
        view.setPalette(palette);
    }
    if (style.border) {
        // The type selector also matches subclasses, so a QTextEdit is covered by
        // QAbstractScrollArea. Limiting the rule by type keeps the border off children of other
        // types, such as a scroll area's plain viewport.
        const char* type = field ? "QLineEdit" : qobject_cast<QAbstractScrollArea*>(&view) ? "QAbstractScrollArea" : "QWidget";
        view.setStyleSheet(QString("%1 { border: %2px solid %3; border-radius: %4px; background: #ffffff; padding: 0px 4px; }")
                               .arg(type)
                               .arg(style.border->width)
                               .arg(cssColor(color(style.border->color)))
                               .arg(style.border->cornerRadius));
    }
    // The minimum is converted to Qt's points and cut to a whole number: 9 gives 6.75, passed as
    // 6.
    if (style.shrinkToFitMinimum && label)
        FontSizeCalculator::shrinkFontToFit(*label, static_cast<int>(*style.shrinkToFitMinimum * kQtPointsPerStylePoint));
}

// The light look comes first, or its black would replace the style's colour. Without a focus
// policy the button takes keyboard focus neither by a click nor by Tab.
void ThemeStyles::apply(const ButtonTitleStyle& style, QAbstractButton& button)
{
    applyLightLook(button);
    setTextColor(button, color(style.color));
    button.setFont(font(style.font));
    button.setFocusPolicy(Qt::NoFocus);
    // A hover button gets the cursor through its own setter, a plain one directly; paddings and
    // the disabled title have no effect on a plain button. Options that are off or empty are not
    // reset, so values from an earlier style remain.
    if (auto* hoverable = dynamic_cast<HoverableButton*>(&button)) {
        if (style.pointingHandCursor)
            hoverable->setHoverCursor(Qt::PointingHandCursor);
        if (style.textPaddingLeft)
            hoverable->setTextPaddingLeft(*style.textPaddingLeft);
        if (style.textPaddingTop)
            hoverable->setTextPaddingTop(*style.textPaddingTop);
        if (style.styledTitleWhenDisabled)
            hoverable->setShouldUseStyledTitleWhenDisabled(true);
    } else if (style.pointingHandCursor) {
        button.setCursor(Qt::PointingHandCursor);
    }
}

// Empty fields are skipped, so a second style merges over the first instead of replacing it. Only
// the focus policy is set regardless of the style.
void ThemeStyles::apply(const ActionButtonStyle& style, GenericActionButton& button)
{
    if (style.enabledBackgroundColor)
        button.setEnabledBackgroundColor(color(*style.enabledBackgroundColor));
    if (style.disabledBackgroundColor)
        button.setDisabledBackgroundColor(color(*style.disabledBackgroundColor));
    if (style.hoverBackgroundColor)
        button.setHoverBackgroundColor(color(*style.hoverBackgroundColor));
    if (style.highlightBackgroundColor)
        button.setHighlightBackgroundColor(color(*style.highlightBackgroundColor));
    if (style.textColor)
        button.setTextColor(color(*style.textColor));
    if (style.disabledTextColor)
        button.setDisabledTextColor(color(*style.disabledTextColor));
    if (style.textFont)
        button.setTextFont(font(*style.textFont));
    if (style.borderColor)
        button.setBorderColor(color(*style.borderColor));
    if (style.borderWidth)
        button.setBorderWidth(*style.borderWidth);
    if (style.cornerRadius)
        button.setCornerRadius(*style.cornerRadius);
    if (style.horizontalInset)
        button.setHorizontalInset(*style.horizontalInset);
    if (style.verticalInset)
        button.setVerticalInset(*style.verticalInset);
    button.setFocusPolicy(Qt::NoFocus);
}

void ThemeStyles::apply(const TableRowStyle& style, QWidget& row)
{
    // Without this attribute a plain QWidget subclass does not paint the background from its style
    // sheet.
    row.setAttribute(Qt::WA_StyledBackground, true);
    QString sheet = QString("background: %1;").arg(cssColor(color(style.backgroundColor)));
    // A border is written only when both width and colour are given; one alone is ignored.
    if (style.borderWidth && style.borderColor)
        sheet += QString(" border: %1px solid %2;").arg(*style.borderWidth).arg(cssColor(color(*style.borderColor)));
    row.setStyleSheet(sheet);
}

void ThemeStyles::apply(const HeaderCellStyle& style, GenericHeaderTableCell& header)
{
    header.setFont(font(style.font));
    header.setTitleColor(color(style.color));
}

void ThemeStyles::apply(const BannerStyle& style, ToastNotificationView& toast)
{
    setTextColor(*toast.label(), color(style.labelColor));
    toast.label()->setFont(font(style.labelFont));
    if (style.backgroundColor)
        toast.setBackgroundColor(color(*style.backgroundColor));
    // A new font can change the size the toast wants, so its layout is told to ask again.
    toast.updateGeometry();
}

// The mark is a dynamic property, which both the search in outlet and the style sheet selector for
// boxes can read. Parts have to be marked before the compound style is applied, or outlet stops
// the process.
void ThemeStyles::setOutlet(QWidget& part, const char* name) { part.setProperty(kOutletProperty, QString(name)); }

void ThemeStyles::apply(const CompoundStyle& style, QWidget& view)
{
    for (const auto& [name, box] : style.boxes) {
        // Selected by the part's own mark, so the labels inside the box keep their look. Boxes come
        // first: a style sheet set on a view repolishes its children, which takes back their palettes.
        auto& part = outlet(view, name);
        part.setAttribute(Qt::WA_StyledBackground, true);
        // For a part named "header" the selector reads *[orvaneOutlet="header"], so only widgets
        // carrying that mark get the fill and border.
        part.setStyleSheet(QString("*[%1=\"%2\"] { background-color: %3; border: %4px solid %5; }")
                               .arg(QString(kOutletProperty), QString::fromStdString(name), cssColor(color(box.fillColor)))
                               .arg(box.borderWidth)
                               .arg(cssColor(color(box.borderColor))));
    }
    for (const auto& [name, text] : style.labels)
        apply(text, outlet(view, name));
    for (const auto& [name, title] : style.buttonTitles) {
        // A missing part has already stopped the process inside outlet, so null here means the
        // part exists but has the wrong type.
        auto* button = qobject_cast<QAbstractButton*>(&outlet(view, name));
        if (!button) {
            std::fprintf(stderr, "Fatal error: The style's part %s is no button\n", name.c_str());
            std::abort();
        }
        apply(title, *button);
    }
    for (const auto& [name, action] : style.actionButtons) {
        auto* button = dynamic_cast<GenericActionButton*>(&outlet(view, name));
        if (!button) {
            std::fprintf(stderr, "Fatal error: The style's part %s is no action button\n", name.c_str());
            std::abort();
        }
        apply(action, *button);
    }
}

// The property is set before the sheet because Qt does not re-evaluate property selectors when a
// property changes later. The selector keeps the fill off children that are not marked themselves.
// Setting the sheet replaces the view's earlier one, so a border from a text style does not
// survive a fill.
void ThemeStyles::apply(const FillStyle& style, QWidget& view)
{
    view.setProperty(kFillProperty, true);
    view.setAttribute(Qt::WA_StyledBackground, true);
    view.setStyleSheet(QString("*[%1=\"true\"] { background-color: %2; border-radius: %3px; }")
                           .arg(QString(kFillProperty), cssColor(color(style.color)))
                           .arg(style.cornerRadius.value_or(0)));
}

void ThemeStyles::apply(const HighlightableViewStyle& style, HighlightableView& view)
{
    view.setBackgroundColor(color(style.backgroundColor));
    view.setHighlightedColor(color(style.highlightedColor));
}

// Draws the icon into an empty pixmap, then replaces its colour while keeping its transparency.
// The result becomes the button's icon, so a later tint works from the tinted picture, whose shape
// is still intact.
void ThemeStyles::applyTint(const FillStyle& style, QAbstractButton& button)
{
    const QIcon icon = button.icon();
    if (icon.isNull())
        return;
    QSize size = button.iconSize();
    const qreal ratio = button.devicePixelRatioF();
    // Asks for the icon at the screen's density: a 16 by 16 icon at ratio 2 can give 32 by 32
    // pixels. The new pixmap takes over the ratio, so it shows at the same size.
    QPixmap shape = icon.pixmap(size, ratio);
    QPixmap tinted(shape.size());
    tinted.setDevicePixelRatio(shape.devicePixelRatio());
    // A new pixmap's content is undefined; it must start transparent, or the area around the shape
    // would be coloured too.
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.drawPixmap(0, 0, shape);
    // SourceIn keeps the fill only where the shape was drawn, scaled by the shape's alpha: with an
    // opaque colour, a half transparent edge pixel stays half transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), color(style.color));
    // Painting has to end before the pixmap is handed on to the icon.
    painter.end();
    button.setIcon(QIcon(tinted));
}

// Sets both colour and font for either state, so calling it again after a selection change leaves
// nothing of the former state.
void ThemeStyles::apply(const TabButtonStyle& style, QAbstractButton& button, bool selected)
{
    applyLightLook(button);
    setTextColor(button, color(selected ? style.selectedColor : style.normalColor));
    button.setFont(font(selected ? style.selectedFont : style.normalFont));
}

void ThemeStyles::applyFileCellStyle(const Theme& theme, FileCell& cell, bool withoutNameHover)
{
    // The theme must hold both named styles, as the results are dereferenced directly.
    apply(*theme.buttonTitleStyle("primaryButtonStyle"), *cell.nameButton());
    apply(*theme.buttonTitleStyle("secondaryButtonStyle"), *cell.pathButton());
    auto icon = theme.mimeIconViewStyle();
    cell.mimeTypeIconView()->setBorderColor(color(icon.borderColor));
    for (auto* button : {cell.nameButton(), cell.pathButton()}) {
        button->setTitleAlignment(Qt::AlignLeft);
        button->setTitleElideMode(Qt::ElideMiddle);
    }
    // Has to follow the title style, which sets the font and may set a hover cursor. The font is
    // copied from the button, so only its underline changes. A later call without the flag does
    // not turn hovering or hit testing back on.
    if (withoutNameHover) {
        auto* name = cell.nameButton();
        name->setShouldHover(false);
        QFont plain = name->font();
        plain.setUnderline(false);
        name->setFont(plain);
        name->setCursor(HoverableButton::kBasicCursor);
        name->setShouldHitTest(false);
    }
}
