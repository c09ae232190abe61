// Applies the theme's styles to the widgets: text styles to labels, line edits and text views, title
// styles to plain and hover buttons, flat-button styles to action buttons, row, header, toast and file
// cell styles. Applying a style sets the same properties again each time; a later style wins where two
// touch the same property. "Aqua" pins the light palette, so the view looks the same in a dark desktop.
#pragma once

#include <QColor>
#include <QFont>

#include "Components/UIKit/Theme/Theme.h"

class FileCell;
class GenericActionButton;
class GenericHeaderTableCell;
class HighlightableView;
class QAbstractButton;
class QWidget;
class ToastNotificationView;

// Main queue only.
class ThemeStyles {
public:
    // The styles' sizes are screen points (a pixel at 96 dpi); Qt's points are 1/72 inch.
    static constexpr double kQtPointsPerStylePoint = 0.75;

    // The OpenSans face of the weight at the style's size.
    static QFont font(const FontSpec& font);
    // The first face of the weight that loads, at the size in Qt's points; else the system font, after an
    // error "Could not instantiate font with weight <weight>." naming the available fonts.
    static QFont openSansFont(OpenSansWeight weight, double pointSize);
    static QColor color(const ThemeColor& color);

    // A QLabel, QLineEdit, QTextEdit or QAbstractScrollArea (other widgets get colour and font only).
    static void apply(const TextStyle& style, QWidget& view);
    // A plain button or a HoverableButton (which also takes the cursor, paddings and disabled title).
    static void apply(const ButtonTitleStyle& style, QAbstractButton& button);
    static void apply(const ActionButtonStyle& style, GenericActionButton& button);
    // A row's background and border (a border of none stays).
    static void apply(const TableRowStyle& style, QWidget& row);
    static void apply(const HeaderCellStyle& style, GenericHeaderTableCell& header);
    static void apply(const BannerStyle& style, ToastNotificationView& toast);
    // fileCellStyle: the name in the primary title style, the path in the secondary one, both cut in the
    // middle; withoutNameHover: the name neither hovers nor takes clicks (they reach the row).
    static void applyFileCellStyle(const Theme& theme, FileCell& cell, bool withoutNameHover = false);
    // A cell's or compound view's style, each part to the child marked with its outlet name; a part that
    // is missing stops the process (a programming error).
    static void apply(const CompoundStyle& style, QWidget& view);
    // A view's fill: its background in the colour, with the corner radius when there is one.
    static void apply(const FillStyle& style, QWidget& view);
    // The view's background and highlighted colours.
    static void apply(const HighlightableViewStyle& style, HighlightableView& view);
    // closeButtonStyle: the button's icon redrawn in the colour (its shape kept).
    static void applyTint(const FillStyle& style, QAbstractButton& button);
    // A tab button's title: the selected colour and font when selected, the normal ones otherwise (the
    // tabs are as wide as their titles, so the title's alignment has no room to show).
    static void apply(const TabButtonStyle& style, QAbstractButton& button, bool selected);
    // Marks a child as the named part (outlet) of its compound view.
    static void setOutlet(QWidget& part, const char* outlet);
    // The light palette ("aqua") on a view or window.
    static void applyLightLook(QWidget& view);
};
