#include "widgets/blinkingimage.h"

#include "core/assets.h"
#include "widgets/curves.h"
#include "widgets/pingpong.h"

#include <QPainter>
#include <QPixmapCache>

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
} // namespace

QPixmap loadAssetPixmap(const QString &assetRelativePath)
{
    if (assetRelativePath.isEmpty())
        return {};
    auto &large = largePictures();
    std::erase_if(large, [](const auto &entry) { return entry.second.isDetached(); });
    for (const auto &[path, picture] : large) {
        if (path == assetRelativePath)
            return picture;
    }
    const QString key = QStringLiteral("tarvo-asset:") + assetRelativePath;
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    if (!pixmap.load(assetPath(assetRelativePath)))
        return pixmap;
    // The cache keeps the small pictures that many widgets share.
    constexpr qint64 kSharedBytes = 1 << 20;
    if (qint64(pixmap.width()) * pixmap.height() * 4 < kSharedBytes)
        QPixmapCache::insert(key, pixmap);
    else
        large.emplace_back(assetRelativePath, pixmap);
    return pixmap;
}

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
    return target && target->isBlinking();
}

BlinkingImage::BlinkingImage(const QString &imagePath, const QString &blinkImagePath,
                             std::optional<double> width, std::optional<double> height, ImageFit fit,
                             const BlinkHandle &key, QWidget *parent)
    : QWidget(parent), width_(width), height_(height), fit_(fit), driver_(new PingPongDriver(kFadeDuration, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setImagePaths(imagePath, blinkImagePath);
    // The driver only moves while blinking; every step redraws.
    connect(driver_, &PingPongDriver::valueChanged, this, [this] {
        if (isBlinking_)
            update();
    });
    *key.target_ = this;
}

BlinkingImage::~BlinkingImage() = default;

void BlinkingImage::startBlinking()
{
    if (isBlinking_)
        return;
    isBlinking_ = true;
    driver_->repeat();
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

double BlinkingImage::fadeValue() const
{
    if (!isBlinking_)
        return 1.0;
    return 1.0 - easeInOut().valueForProgress(driver_->value());
}

void BlinkingImage::setImagePaths(const QString &imagePath, const QString &blinkImagePath)
{
    imagePath_ = imagePath;
    blinkImagePath_ = blinkImagePath;
    // Both are loaded up front so that the first blink shows at once.
    image_ = loadAssetPixmap(imagePath);
    blinkImage_ = blinkImagePath == imagePath ? image_ : loadAssetPixmap(blinkImagePath);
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
    const QPixmap &shown = isBlinking_ ? blinkImage_ : image_;
    const QSizeF natural = shown.isNull() ? QSizeF(0, 0) : QSizeF(shown.deviceIndependentSize());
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
    const QSizeF box = boxSize().boundedTo(QSizeF(size()));
    const QPointF centre = QRectF(rect()).center();
    return {centre.x() - box.width() / 2, centre.y() - box.height() / 2, box.width(), box.height()};
}

QSize BlinkingImage::sizeHint() const
{
    return boxSize().toSize().expandedTo(kBlinkPictureBox);
}

void BlinkingImage::paintEvent(QPaintEvent *)
{
    const QPixmap &shown = isBlinking_ ? blinkImage_ : image_;
    if (shown.isNull())
        return;
    const FittedRects fitted = fitImage(fit_, shown.deviceIndependentSize(), pictureBox());
    if (fitted.target.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(fadeValue());
    const double dpr = shown.devicePixelRatio();
    const QRectF source(fitted.source.topLeft() * dpr, fitted.source.size() * dpr);
    painter.drawPixmap(fitted.target, shown, source);
}

CustomImageWidget::CustomImageWidget(const QString &imagePath, std::optional<double> width,
                                     std::optional<double> height, ImageFit fit, const BlinkHandle &key,
                                     QWidget *parent)
    : BlinkingImage(imagePath, imagePath, width, height, fit, key, parent)
{
}

} // namespace tarvo
