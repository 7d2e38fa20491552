#include "wheel/ui/wheelwidget.h"

#include "services/animation/artboard.h"
#include "services/animation/artboardrenderer.h"
#include "services/animation/ui/animationview.h"
#include "wheel/ui/wheelpanels.h"
#include "widgets/blinkingimage.h"
#include "widgets/imagefit.h"


namespace tarvo {

namespace {
constexpr double kLogoBelowWheel = 50; // the logo's foot reaches below the wheel's box
}

WheelWidget::WheelWidget(const WheelLook &look, QWidget *parent)
    : QWidget(parent), look_(look), view_(new anim::AnimationView(nullptr, this))
{
    view_->setObjectName(QStringLiteral("artboard"));
    view_->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (look.wheelLogo) {
        logo_ = new CustomImageWidget(look.asset(QStringLiteral("tarvologo.png")), std::nullopt, std::nullopt,
                                      ImageFit::Contain, {}, this);
        logo_->setObjectName(QStringLiteral("logo"));
        logo_->hide();
    }
    if (look.wheelProgress) {
        view_->hide();
        progress_ = new LoadingArc(QColor(0xFF, 0xD5, 0x3D), this);
    }
    // The logo and the wheel take no touches.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WheelWidget::setArtboardBox(const QRectF &box)
{
    artboardBox_ = box;
    placeView();
    if (progress_) {
        const double side = std::min(box.width(), box.height()) * 0.12;
        progress_->setGeometry(QRectF(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side)).toRect());
    }
    if (logo_) {
        // 0.45 W × 0.5 H, its foot 50 below the wheel's box.
        const QWidget *screen = parentWidget() ? parentWidget() : this;
        const QSizeF size(0.45 * screen->width(), 0.5 * screen->height());
        const QRectF logo(QPointF(box.center().x() - size.width() / 2, box.bottom() + kLogoBelowWheel - size.height()), size);
        logo_->setGeometry(logo.toRect());
        static_cast<CustomImageWidget *>(logo_)->setPictureSize(size.width(), size.height());
    }
}

// The view takes only the part of the box the artboard fills, so a wheel frame repaints no
// more than the wheel and leaves the views beside it alone.
void WheelWidget::placeView()
{
    const anim::Artboard *artboard = view_->artboard();
    const QRectF fitted =
        artboard ? anim::ArtboardRenderer::fitRect(artboard->description().size, artboardBox_) : artboardBox_;
    view_->setGeometry(fitted.toAlignedRect());
}

void WheelWidget::showArtboard(anim::Artboard *artboard)
{
    view_->setArtboard(artboard);
    placeView();
    view_->show();
    if (progress_) {
        delete progress_;
        progress_ = nullptr;
    }
    if (logo_)
        logo_->show();
}

bool WheelWidget::isShowingArtboard() const { return !view_->isHidden() && view_->artboard(); }

} // namespace tarvo
