// The status line of the main tab bar: a 17-point image, one line of text and the "Visit the Helpdesk"
// link. While the pointer is over it, it offers the one-click action of the moment ("Go offline" or
// "Go online") in place of the status; while files sync its image turns once every 0.9 s.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QPixmap>
#include <QWidget>

#include "Components/UIKit/Main/MainTabBarViewModel.h"

class QLabel;
class QPushButton;
class QVariantAnimation;

// Main queue only. Owned by the tab bar (a child widget).
class StatusView : public QWidget {
public:
    static constexpr int kImageSize = 17;
    static constexpr int kLabelLeading = 26;  // the text's leading edge with an image
    static constexpr int kRotationPeriodMs = 900;

    explicit StatusView(QWidget* parent = nullptr);

    // What the status display shows; redrawn at once unless the action display is up.
    void setStatus(const std::string& text, const std::optional<std::string>& imageName, bool error);
    void setAvailableAction(std::optional<MainTabBarStatusAction> action);
    void setHelpdeskArticleExists(bool exists);
    // True starts the rotation (unless hovered), false stops it.
    void setStatusAnimating(bool animating);
    // The tab bar's controllable elements: hover reacts only while true.
    void setShouldInteract(bool interact) { m_shouldInteract = interact; }
    // What the helpdesk link's click runs.
    void setHelpdeskAction(std::function<void()> action) { m_helpdeskAction = std::move(action); }

    // Hover begin and end (a move inside the view begins it).
    void mouseDidEnter();
    void mouseDidExit();

    bool isHovered() const { return m_isHovered; }
    bool isRotating() const;
    QLabel& label() const { return *m_label; }
    QPushButton& helpdeskButton() const { return *m_helpdeskButton; }
    // The name of the image shown, empty when none is.
    const std::string& shownImageName() const { return m_shownImageName; }
    // The image's turn now, in degrees (0 .. -360).
    double rotationAngle() const { return m_angle; }

    // The status images, drawn in code: "syncing_ic", "synced_ic", "disabled_ic"; none for another name.
    static std::optional<QPixmap> image(const std::string& name, int size);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class ImageView;

    void showTitle(const std::string& title);
    void showImage(const std::optional<std::string>& name);
    void showLink(bool visible);
    void refreshHover();
    void startRotation();
    void stopRotation();

    // Set once in the constructor.
    ImageView* m_imageView;
    QLabel* m_label;
    QPushButton* m_helpdeskButton;
    QVariantAnimation* m_rotation;
    // Main queue only.
    bool m_shouldInteract = true;
    bool m_isHovered = false;
    std::string m_text;
    std::optional<std::string> m_image;
    bool m_shouldAnimate = false;
    bool m_helpdeskArticleExists = false;
    std::optional<MainTabBarStatusAction> m_availableAction;
    std::function<void()> m_helpdeskAction;
    std::string m_shownImageName;
    double m_angle = 0;
};
