// The small spinning image the co-editing session window shows while its document uploads: one image
// view ("syncing_ic", 25 points square, at the view's leading edge and vertical centre) that turns around
// its centre once every 0.9 seconds, anticlockwise, for as long as it runs.
#pragma once

#include <QLabel>
#include <QVariantAnimation>
#include <QWidget>

class UploadProgressIndicatorView : public QWidget {
public:
    static constexpr int kImageSize = 25;
    static constexpr int kTurnMilliseconds = 900;

    explicit UploadProgressIndicatorView(QWidget* parent = nullptr);

    // Starts the turning ("rotation-animation"); starting it again does nothing.
    void startRotation();
    void stopRotation();
    bool isRotating() const;
    // The image's current turn in degrees, 0 to -360.
    double rotation() const { return m_rotation; }
    QLabel& imageView() const { return *m_imageView; }

private:
    void setRotation(double degrees);

    QLabel* m_imageView;  // a child
    QVariantAnimation* m_animation;  // a child
    QPixmap m_image;
    double m_rotation = 0;
};
