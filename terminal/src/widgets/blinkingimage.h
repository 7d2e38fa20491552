#pragma once

#include "widgets/imagefit.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

namespace tarvo {

class BlinkingImage;
class PingPongDriver;

// A handle through which a screen starts and stops the blinking of one picture it does not hold
// directly. Copies address the same picture. Made before the picture and given to its
// constructor; until then, or after the picture is gone, every call does nothing (isBlinking: false).
class BlinkHandle {
public:
    BlinkHandle();

    void startBlinking() const;
    void stopBlinking() const;
    bool isBlinking() const;
    BlinkingImage *image() const;
    bool isAttached() const { return image() != nullptr; }

private:
    friend class BlinkingImage;
    std::shared_ptr<QPointer<BlinkingImage>> target_;
};

// A picture that can blink: while blinking it shows `blinkImagePath` fading out and in (250 ms each
// way, ease-in-out, drawn in kFadeLevels steps of opacity: a frame only where the step changes);
// otherwise `imagePath` fully opaque. Paths are asset paths ("assets/…"); a
// picture that cannot be loaded draws nothing. `width`/`height` are logical pixels; a missing one
// follows the picture's aspect ratio, both missing give the picture's natural size. The picture box
// is centred in the widget. The widget takes no input: presses go to its parent.
class BlinkingImage : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFadeDuration{250};
    static constexpr int kFadeLevels = 12;
    // Room always taken by the preloaded blink picture.
    static constexpr QSize kBlinkPictureBox{40, 28};

    BlinkingImage(const QString &imagePath, const QString &blinkImagePath,
                  std::optional<double> width = std::nullopt, std::optional<double> height = std::nullopt,
                  ImageFit fit = ImageFit::Contain, const BlinkHandle &key = {}, QWidget *parent = nullptr);
    ~BlinkingImage() override;

    void startBlinking();
    void stopBlinking();
    bool isBlinking() const { return isBlinking_; }

    // 1.0 when still; while blinking the current fade (1.0 down to 0.0 and back).
    double fadeValue() const;

    void setImagePaths(const QString &imagePath, const QString &blinkImagePath);
    void setPictureSize(std::optional<double> width, std::optional<double> height);
    void setFit(ImageFit fit);

    QString imagePath() const { return imagePath_; }
    QString blinkImagePath() const { return blinkImagePath_; }
    // The box the visible picture is fitted into, in widget coordinates.
    QRectF pictureBox() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF boxSize() const;
    int fadeLevel() const;
    void fadeMoved();

    QString imagePath_;
    QString blinkImagePath_;
    QPixmap image_;
    QPixmap blinkImage_;
    QSizeF naturalSize_; // logical
    QSizeF blinkNaturalSize_;
    int pictures_ = 0; // counts the pictures set
    std::optional<double> width_;
    std::optional<double> height_;
    ImageFit fit_;
    bool isBlinking_ = false;
    int paintedLevel_ = kFadeLevels;
    PingPongDriver *driver_;
    // The shown picture fitted to its box at the device's pixels, without its wholly transparent
    // margin (at fittedAt_, device pixels): a frame only blits it.
    QPixmap fitted_;
    QPoint fittedAt_;
    int fittedFor_ = -1; // 2 * pictures_, + 1 for the blink picture
    QRectF fittedTarget_;
    double fittedDpr_ = 0;
};

// A plain picture that can still be made to blink through its key (same picture both ways).
class CustomImageWidget : public BlinkingImage {
    Q_OBJECT
public:
    CustomImageWidget(const QString &imagePath, std::optional<double> width = std::nullopt,
                      std::optional<double> height = std::nullopt, ImageFit fit = ImageFit::Contain,
                      const BlinkHandle &key = {}, QWidget *parent = nullptr);
};

// Loads an asset picture once per process (shared with other widgets); null when missing.
QPixmap loadAssetPixmap(const QString &assetRelativePath);
// Lets go of a picture from loadAssetPixmap; a screen-sized one is freed at once if no one else holds it.
void releaseAssetPixmap(QPixmap &picture);

} // namespace tarvo
