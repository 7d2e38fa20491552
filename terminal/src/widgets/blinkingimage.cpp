/*
 * Loads asset pictures through two shares: small ones go into the process-wide QPixmapCache, and
 * large ones go into a private list that drops an entry once no widget holds a copy. The file also
 * draws a picture that can fade out and in. BlinkHandle reaches a BlinkingImage through a shared
 * QPointer that the image's constructor fills, so copies made beforehand all address the same
 * widget and fall silent once it is destroyed. BlinkingImage keeps the still and blink pixmaps,
 * lets a PingPongDriver move the fade, and repaints only when the rounded opacity step changes.
 * Each paint blits a pre-scaled, margin-trimmed pixmap that is rebuilt only when the picture, the
 * blinking state, the box or the device pixel ratio changes.
 */
#include "widgets/blinkingimage.h"

#include "core/assets.h"
#include "widgets/curves.h"
#include "widgets/pingpong.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <cmath>
#include <vector>

namespace tarvo {

namespace {
// Pictures the size of a screen, kept only while a widget still holds them: one decoded copy
// while in use, none once their users are gone.
std::vector<std::pair<QString, QPixmap>> &largePictures()
{
    // Never destroyed: no picture outlives the application object.
    static auto *const pictures = new std::vector<std::pair<QString, QPixmap>>;
    return *pictures;
}
void forgetUnusedPictures()
{
    // isDetached() is true when the list's copy is the only reference left to the pixmap data,
    // meaning no widget still holds it; erasing such an entry frees its decoded pixels.
    std::erase_if(largePictures(), [](const auto &entry) { return entry.second.isDetached(); });
}
} // namespace

void releaseAssetPixmap(QPixmap &picture)
{
    // The caller's reference is dropped before the sweep, so if it was the last user the list's
    // entry is already detached and is freed in the same call.
    picture = QPixmap();
    forgetUnusedPictures();
}

QPixmap loadAssetPixmap(const QString &assetRelativePath)
{
    if (assetRelativePath.isEmpty())
        return {};
    auto &large = largePictures();
    // Each load also sweeps out large pictures that no widget holds, so the list only ever keeps
    // pictures in use.
    forgetUnusedPictures();
    for (const auto &[path, picture] : large) {
        if (path == assetRelativePath)
            return picture;
    }
    // The prefix keeps asset keys apart from any other keys in the shared QPixmapCache.
    const QString key = QStringLiteral("tarvo-asset:") + assetRelativePath;
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // Read as an image: QPixmap::load would also put every picture in the picture cache.
    QImage image(assetPath(assetRelativePath));
    if (image.isNull())
        return pixmap;
    pixmap = QPixmap::fromImage(std::move(image));
    // The cache keeps the small pictures that many widgets share.
    constexpr qint64 kSharedBytes = 1 << 20;
    // Size is estimated at 4 bytes per pixel. For example, 400×300 is 480,000 bytes and goes to
    // the cache, while 1920×1080 is about 8.3 MB and goes to the large list, which frees it as
    // soon as its users let go instead of waiting for cache eviction. 512×512 is exactly 1 MiB and
    // already counts as large.
    if (qint64(pixmap.width()) * pixmap.height() * 4 < kSharedBytes)
        QPixmapCache::insert(key, pixmap);
    else
        large.emplace_back(assetRelativePath, pixmap);
    return pixmap;
}

// The shared QPointer starts null; every copy of the handle shares it, so the constructor's
// assignment reaches all copies, and the QPointer becomes null again when the widget is destroyed.
BlinkHandle::BlinkHandle() : target_(std::make_shared<QPointer<BlinkingImage>>()) {}

BlinkingImage *BlinkHandle::image() const
{
    return target_->data();
}

void BlinkHandle::startBlinking() const
{
    if (BlinkingImage *target = image())
        target->startBlinking();
}

void BlinkHandle::stopBlinking() const
{
    if (BlinkingImage *target = image())
        target->stopBlinking();
}

bool BlinkHandle::isBlinking() const
{
    const BlinkingImage *target = image();
    // Without an attached picture this is false rather than a null dereference.
    return target && target->isBlinking();
}

BlinkingImage::BlinkingImage(const QString &imagePath, const QString &blinkImagePath,
                             std::optional<double> width, std::optional<double> height, ImageFit fit,
                             const BlinkHandle &key, QWidget *parent)
    : QWidget(parent), width_(width), height_(height), fit_(fit), driver_(new PingPongDriver(kFadeDuration, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setImagePaths(imagePath, blinkImagePath);
    connect(driver_, &PingPongDriver::valueChanged, this, &BlinkingImage::fadeMoved);
    *key.target_ = this;
}

BlinkingImage::~BlinkingImage()
{
    // The blink pixmap is dropped first: when both fields share one picture, releasing image_ can
    // then find the large list's entry detached and free it.
    blinkImage_ = QPixmap();
    releaseAssetPixmap(image_);
}

void BlinkingImage::startBlinking()
{
    if (isBlinking_)
        return;
    isBlinking_ = true;
    driver_->repeat();
    // A full repaint is needed because fadeValue now follows the driver instead of staying at 1.0.
    update();
}

void BlinkingImage::stopBlinking()
{
    if (!isBlinking_)
        return;
    isBlinking_ = false;
    driver_->setValue(1.0);
    update();
}

int BlinkingImage::fadeLevel() const
{
    // Maps the fade 0..1 to a step 0..kFadeLevels (12); a fade of 0.5 gives step 6, and 0.04
    // rounds to step 0.
    return int(std::lround(fadeValue() * kFadeLevels));
}

void BlinkingImage::fadeMoved()
{
    // Only a new step of opacity changes the picture.
    if (!isBlinking_ || fadeLevel() == paintedLevel_)
        return;
    // Only the picture box is repainted, not the whole widget.
    update(pictureBox().toAlignedRect());
}

double BlinkingImage::fadeValue() const
{
    if (!isBlinking_)
        return 1.0;
    // The driver's value passes through the ease-in-out curve and is inverted, so driver value 0
    // shows full opacity and 1 shows none; the curve is symmetric, so 0.5 stays 0.5.
    return 1.0 - easeInOut().valueForProgress(driver_->value());
}

void BlinkingImage::setImagePaths(const QString &imagePath, const QString &blinkImagePath)
{
    imagePath_ = imagePath;
    blinkImagePath_ = blinkImagePath;
    // Both are loaded up front so that the first blink shows at once.
    image_ = loadAssetPixmap(imagePath);
    // Equal paths share one pixmap instead of decoding the picture twice.
    blinkImage_ = blinkImagePath == imagePath ? image_ : loadAssetPixmap(blinkImagePath);
    naturalSize_ = image_.isNull() ? QSizeF() : image_.deviceIndependentSize();
    blinkNaturalSize_ = blinkImage_.isNull() ? QSizeF() : blinkImage_.deviceIndependentSize();
    // Bumping the counter changes the fittedFor key computed in paintEvent, which forces the
    // cached fitted pixmap to be rebuilt for the new pictures.
    ++pictures_;
    updateGeometry();
    update();
}

void BlinkingImage::setPictureSize(std::optional<double> width, std::optional<double> height)
{
    width_ = width;
    height_ = height;
    updateGeometry();
    update();
}

void BlinkingImage::setFit(ImageFit fit)
{
    fit_ = fit;
    update();
}

QSizeF BlinkingImage::boxSize() const
{
    // The natural size follows whichever picture is shown; expandedTo(0,0) turns a null QSizeF
    // (-1×-1) into 0×0, so the aspect arithmetic below sees an empty picture.
    const QSizeF natural = (isBlinking_ ? blinkNaturalSize_ : naturalSize_).expandedTo(QSizeF(0, 0));
    if (width_ && height_)
        return {*width_, *height_};
    if (width_)
        return {*width_, natural.width() > 0 ? *width_ * natural.height() / natural.width() : 0.0};
    if (height_)
        return {natural.height() > 0 ? *height_ * natural.width() / natural.height() : 0.0, *height_};
    return natural;
}

QRectF BlinkingImage::pictureBox() const
{
    // The box is clamped to the widget's size and then centred, so the picture never extends past
    // the widget.
    const QSizeF box = boxSize().boundedTo(QSizeF(size()));
    const QPointF centre = QRectF(rect()).center();
    return {centre.x() - box.width() / 2, centre.y() - box.height() / 2, box.width(), box.height()};
}

QSize BlinkingImage::sizeHint() const
{
    // The hint is never smaller than kBlinkPictureBox (40×28), even for a tiny or missing picture.
    return boxSize().toSize().expandedTo(kBlinkPictureBox);
}

void BlinkingImage::paintEvent(QPaintEvent *)
{
    // The step is recorded even when nothing is drawn, so fadeMoved compares against what the last
    // paint used; step 0 is fully transparent and is skipped.
    paintedLevel_ = fadeLevel();
    const QSizeF natural = isBlinking_ ? blinkNaturalSize_ : naturalSize_;
    if (natural.isEmpty() || paintedLevel_ == 0)
        return;
    const FittedRects fitted = fitImage(fit_, natural, pictureBox());
    if (fitted.target.isEmpty())
        return;
    const double dpr = devicePixelRatioF();
    // Identifies the shown picture: after the second setImagePaths (pictures_ = 2) the still
    // picture is 4 and the blink picture is 5, so new paths or a change of blinking both miss the
    // cached fit.
    const int fittedFor = 2 * pictures_ + (isBlinking_ ? 1 : 0);
    if (fittedFor_ != fittedFor || fittedTarget_ != fitted.target || fittedDpr_ != dpr) {
        // A large picture released after the previous fit is loaded again; both fields get it
        // because the release below only happens when both paths are equal.
        if (image_.isNull() && blinkImage_.isNull()) { // dropped after the last fit
            image_ = loadAssetPixmap(imagePath_);
            blinkImage_ = image_;
        }
        const QPixmap &shown = isBlinking_ ? blinkImage_ : image_;
        // Drawn once per picture and box with the smooth filter, at the box's offset within a pixel.
        const QRectF target = fitted.target;
        // The target is converted to device pixels and widened to whole pixels; drawing at target
        // minus the pixel origin keeps the box's sub-pixel offset inside the rendered image.
        const QRect pixels = QRectF(target.topLeft() * dpr, target.size() * dpr).toAlignedRect();
        QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const double sdpr = shown.devicePixelRatio();
        // fitted.source is in logical units; multiplying by the pixmap's own ratio turns it into
        // the pixmap's pixels.
        const QRectF source(fitted.source.topLeft() * sdpr, fitted.source.size() * sdpr);
        p.drawPixmap(QRectF(target.topLeft() * dpr - QPointF(pixels.topLeft()), target.size() * dpr), shown, source);
        p.end();
        const QRect visible = opaqueBounds(image, 1);
        // The image is cut down to the bounds opaqueBounds reports; an empty result leaves fitted_
        // null, and nothing is drawn until the next refit.
        fitted_ = visible.isEmpty() ? QPixmap() : QPixmap::fromImage(image.copy(visible));
        fitted_.setDevicePixelRatio(dpr);
        // fittedAt_ is kept in device pixels and divided by the ratio at draw time.
        fittedAt_ = pixels.topLeft() + visible.topLeft();
        fittedFor_ = fittedFor;
        fittedTarget_ = target;
        fittedDpr_ = dpr;
        // A large picture shown one way only is kept at its fitted size alone (a new box loads it again).
        constexpr qint64 kLargeBytes = 1 << 20;
        // The 1 MiB threshold matches the loader's, so this picture lives in the large list;
        // releasing it frees the full-size copy, and a new box reloads it through the branch
        // above.
        if (imagePath_ == blinkImagePath_ && qint64(shown.width()) * shown.height() * 4 >= kLargeBytes) {
            blinkImage_ = QPixmap();
            releaseAssetPixmap(image_);
        }
    }
    if (fitted_.isNull())
        return;
    QPainter painter(this);
    // Opacity is the rounded step, not the raw fade: step 6 draws at 0.5.
    painter.setOpacity(double(paintedLevel_) / kFadeLevels);
    painter.drawPixmap(QPointF(fittedAt_) / dpr, fitted_);
}

// The same path is passed for both pictures, so the blink picture shares the still pixmap and a
// large one can be released after fitting.
CustomImageWidget::CustomImageWidget(const QString &imagePath, std::optional<double> width,
                                     std::optional<double> height, ImageFit fit, const BlinkHandle &key,
                                     QWidget *parent)
    : BlinkingImage(imagePath, imagePath, width, height, fit, key, parent)
{
}

} // namespace tarvo
