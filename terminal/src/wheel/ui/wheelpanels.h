#pragma once

#include "wheel/ui/wheellook.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarvo {

class BlinkHandle;
class BlinkingImage;
class FrameClock;
class PingPongDriver;

// A picture that acts as a button; the picture fills it and may blink through `handle`.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    PictureButton(const QString &path, const BlinkHandle &handle, QWidget *parent = nullptr);
    BlinkingImage *image() const { return image_; }

protected:
    void paintEvent(QPaintEvent *) override {}
    void resizeEvent(QResizeEvent *event) override;

private:
    BlinkingImage *image_;
};

// Draws `text` centred in `box` in the application font.
void drawCentredText(QPainter &painter, const QRectF &box, const QString &text, const QColor &colour,
                     double pixelSize, bool bold = false);

// A small turning arc while something loads, at the ambient frame rate while it shows.
class LoadingArc : public QWidget {
    Q_OBJECT
public:
    explicit LoadingArc(QColor colour, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static constexpr int kTurnMs = 900;
    QColor colour_;
    FrameClock *clock_;
};

// The row across the top: Info, user, balance, ticket, draw, win, Close.
class TopPanel : public QWidget {
    Q_OBJECT
public:
    enum Field { User, Balance, Ticket, Draw, Win, FieldCount };

    TopPanel(const WheelLook &look, std::function<void()> onInfo, std::function<void()> onClose,
             QWidget *parent = nullptr);

    void setText(Field field, const QString &text);
    QString text(Field field) const { return texts_[field]; }
    QAbstractButton *infoButton() const { return info_; }
    QAbstractButton *closeButton() const { return close_; }
    // Where a field's picture lies, in panel coordinates.
    QRectF pictureRect(Field field) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    WheelLook look_;
    PictureButton *info_;
    PictureButton *close_;
    QPixmap pictures_[FieldCount];
    QString texts_[FieldCount];
    QRectF rects_[FieldCount];
};

// Today's counts of the x-values 2, 3 and 4 under their jokers.
class Last3Jokers : public QWidget {
    Q_OBJECT
public:
    explicit Last3Jokers(const WheelLook &look, QWidget *parent = nullptr);
    void setCounts(int count2X, int count3X, int count4X);
    QStringList countTexts() const { return counts_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WheelLook look_;
    QPixmap base_;
    QPixmap jokers_[3];
    QStringList counts_{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
};

// The last results, oldest at the left: the number over its x-value mark.
class Last10Data : public QWidget {
    Q_OBJECT
public:
    struct Column {
        QString winner;
        QString mark; // "N", "2X", …
    };
    explicit Last10Data(const WheelLook &look, QWidget *parent = nullptr);

    void showLoading();
    void showError();
    void showColumns(QList<Column> columns);

    bool isLoading() const { return loading_; }
    bool isError() const { return error_; }
    const QList<Column> &columns() const { return columns_; }

    static QString mark(int xValue);
    static inline const QString kError = QStringLiteral("Error loading data");

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    WheelLook look_;
    QPixmap base_;
    LoadingArc *arc_;
    bool loading_ = true;
    bool error_ = false;
    QList<Column> columns_;
};

// One red line of text over the message picture.
class Messagebox : public QWidget {
    Q_OBJECT
public:
    explicit Messagebox(const WheelLook &look, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap picture_;
    QString text_;
};

// The countdown over its picture; from 10 down red and pulsing (in kPulseLevels steps of size and
// opacity: a frame only where the step changes).
class TimerWidget : public QWidget {
    Q_OBJECT
public:
    explicit TimerWidget(QWidget *parent = nullptr);
    void setCountdown(std::optional<int> countdown);
    std::optional<int> countdown() const { return countdown_; }
    QColor numberColour() const;
    bool isPulsing() const;

    static constexpr int kRedFrom = 10;
    static constexpr int kPulseLevels = 16;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int pulseLevel() const;

    QPixmap picture_;
    QPixmap sized_; // the picture at the widget's size
    int paintedLevel_ = 0;
    std::optional<int> countdown_;
    PingPongDriver *pulse_;
};

} // namespace tarvo
