#pragma once

#include "roulette/chipitem.h"
#include "widgets/blinkingimage.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace tarvo {

// Small pieces of the roulette screens. They know nothing of the round: the screen feeds them
// values and gives them what a tap does.

// A picture, fitted inside the widget and centred, with an optional line of text over it.
class PictureTile : public QWidget {
    Q_OBJECT
public:
    explicit PictureTile(const QString &picture, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return text_; }
    void setTextStyle(const QColor &colour, const QString &family, double heightShare, bool bold = true);
    // Where the text sits inside the picture, as shares of its width (the rest is the icon side).
    void setTextBox(double left, double right);
    void setOnTap(std::function<void()> onTap);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF pictureRect() const;

    QString picture_;
    QPixmap scaled_;
    QString text_;
    QColor colour_ = Qt::white;
    QString family_;
    double heightShare_ = 0.42;
    bool bold_ = true;
    double textLeft_ = 0.0;
    double textRight_ = 1.0;
    std::function<void()> onTap_;
};

// A (blinking) picture that reacts to a tap.
class RoulettePictureButton : public QWidget {
    Q_OBJECT
public:
    RoulettePictureButton(const QString &picture, bool blinking, std::function<void()> onTap, QWidget *parent = nullptr);

    const BlinkHandle &handle() const { return handle_; }
    BlinkingImage *image() const { return image_; }
    void click();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    BlinkHandle handle_;
    BlinkingImage *image_;
    std::function<void()> onTap_;
};

// The row of six chips; the selected one has a yellow border, a faint white fill and a shadow.
class ChipSelector : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSelectMs = 180;

    ChipSelector(QList<ChipItem> chips, std::function<void(int)> onTap, QWidget *parent = nullptr);

    void setSelected(int index);
    int selected() const { return selected_; }
    void setChipSize(QSizeF size);
    QRectF chipRect(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<ChipItem> chips_;
    QList<QPixmap> pictures_;
    std::function<void(int)> onTap_;
    QSizeF chipSize_{40, 40};
    int selected_ = 0;
    int previous_ = -1;
    double progress_ = 1.0; // of the selection change
    QVariantAnimation *animation_;
};

// The wheel overlay switch: a pill reading "ON" on green (knob right) or "OFF" on grey.
class WheelSwitch : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 300;

    explicit WheelSwitch(std::function<void()> onTap, QWidget *parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }
    // Half opacity while the switch may not act.
    void setDimmed(bool dimmed);
    bool isDimmed() const { return dimmed_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> onTap_;
    bool on_ = true;
    bool dimmed_ = false;
    double knob_ = 1.0;
    QVariantAnimation *animation_;
};

// "OVERLAY MODE" over a small switch whose knob slides right and turns gold when on.
class OverlayModeSwitch : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 400;

    explicit OverlayModeSwitch(std::function<void()> onTap, QWidget *parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> onTap_;
    bool on_ = true;
    double knob_ = 1.0;
    QVariantAnimation *animation_;
};

// One line of red bold text on the strip picture.
class MessageStrip : public QWidget {
    Q_OBJECT
public:
    explicit MessageStrip(const QString &picture, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return text_; }
    // 0.8 of the window's width, about a twentieth of its height.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString picture_;
    QPixmap scaled_;
    QString text_;
};

// The round close button of the table overlay: red with a white cross.
class OverlayCloseButton : public QWidget {
    Q_OBJECT
public:
    explicit OverlayCloseButton(std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> onTap_;
};

// A layer over the screen that takes every touch: black at the given opacity, or a blurred
// picture of what lies beneath. Given a picture of the screen beneath, it paints that picture
// itself (opaquely), so fading it costs one blit a frame and nothing beneath repaints.
class ScreenVeil : public QWidget {
    Q_OBJECT
public:
    explicit ScreenVeil(QWidget *parent = nullptr);
    void setDim(double opacity);
    // `beneath` (a picture of the screen) is shown under the veil; with a radius it is blurred
    // once and the fade shows more of the blurred copy. A null picture: the veil is see-through.
    void setBeneath(const QImage &beneath, double blurRadius = 0.0, double darken = 0.0);
    bool hasBeneath() const { return !sharp_.isNull(); }
    void setFade(double fade);
    double fade() const { return fade_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double dim_ = 0.0;
    QPixmap sharp_;
    QPixmap blurred_;
    double darken_ = 0.0;
    double fade_ = 0.0;
};

// A transparent area that turns a tap into `onTap`.
class TapArea : public QWidget {
    Q_OBJECT
public:
    explicit TapArea(std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> onTap_;
};

// The colour of a result cell: green for 0 and 00, red for a red number, near-black otherwise.
QColor resultCellColour(const QString &result, const QColor &red, const QColor &black);

// The asset pictures of a game folder, loaded once and scaled smoothly.
QPixmap scaledPicture(const QString &picture, QSize size);

} // namespace tarvo
