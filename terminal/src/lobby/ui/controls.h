#pragma once

#include <QAbstractButton>
#include <QEasingCurve>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace tarvo {

// A round button showing an asset picture on a dark translucent disc (close, refresh).
class ImageButton : public QAbstractButton {
    Q_OBJECT
public:
    ImageButton(const QString &assetPath, QWidget *parent = nullptr);
    // Side of the picture; the disc adds a margin around it.
    void setImageSide(double side);
    // Multiplies the drawing's opacity (the lobby's fading content).
    void setOpacitySource(std::function<double()> source) { opacity_ = std::move(source); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap pixmap_;
    double imageSide_ = 25;
    std::function<double()> opacity_;
};

// The small turning arc shown while something is under way.
class Spinner {
public:
    explicit Spinner(QWidget *owner);
    void setRunning(bool running);
    bool isRunning() const;
    void paint(QPainter &painter, const QRectF &box, const QColor &colour) const;

private:
    QVariantAnimation *turn_;
};

// A button that shows a turning spinner instead of its label while something is under way.
class BusyButton : public QAbstractButton {
public:
    BusyButton(const QString &text, QWidget *parent);
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

protected:
    // The white spinner, `side` across, in the middle of `box`.
    void paintSpinner(QPainter &painter, const QRectF &box, double side) const;

private:
    Spinner spinner_;
    bool busy_ = false;
};

// A message bar near the bottom of its parent, shown for a while and then hidden again.
class TransientMessage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownMs = 4000;
    enum class Tone { Neutral, Error, Success };

    explicit TransientMessage(QWidget *parent);
    void show(const QString &text, Tone tone);
    QString text() const { return text_; }
    Tone tone() const { return tone_; }
    void relayout();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    Tone tone_ = Tone::Neutral;
    QTimer hideTimer_;
};

// An ease-out curve as the common cubic-bezier(0, 0, 0.58, 1).
QEasingCurve easeOut();

} // namespace tarvo
