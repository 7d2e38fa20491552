#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

namespace tarvo {

// A modal layer over a whole host widget: a dimming barrier and one centred panel. Escape, a tap
// on the barrier (where the style allows it), or the panel's own button (dismissModalOf) closes
// it. While it opens, a snapshot of the panel is drawn scaled (elastic) or faded; then the live
// panel is shown.
class ModalLayer : public QWidget {
    Q_OBJECT
public:
    enum class Transition { None, ElasticScale, Fade };

    struct Style {
        QString barrierLabel;
        QColor barrier;
        Transition transition = Transition::None;
        std::chrono::milliseconds duration{0};
        bool tapOutsideCloses = true;
    };

    // Opens `panel` over `host`, following its size; the layer owns the panel. The panel's focus
    // proxy, if any, takes the focus once it is shown.
    static ModalLayer *open(QWidget *host, QWidget *panel, const Style &style);
    // The layer that holds `widget`, if any.
    static ModalLayer *of(QWidget *widget);

    QWidget *panel() const { return panel_; }
    QString barrierLabel() const { return accessibleName(); }
    bool isOpening() const;
    // While held, Escape and taps outside leave it open; dismiss() still closes it.
    void setHeld(bool held) { held_ = held; }

public Q_SLOTS:
    void dismiss();

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ModalLayer(QWidget *host, QWidget *panel, const Style &style);
    void centrePanel();
    void finishOpening();

    QWidget *panel_;
    Style style_;
    QVariantAnimation *animation_;
    QPixmap snapshot_;
    bool pressedOnBarrier_ = false;
    bool held_ = false;
    bool dismissed_ = false;
};

// Closes the modal layer that holds `widget`, if any.
void dismissModalOf(QWidget *widget);

} // namespace tarvo
