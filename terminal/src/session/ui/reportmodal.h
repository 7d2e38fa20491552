#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

namespace tarvo {

// A modal layer over a whole window: a dimming barrier and one centred panel. A tap on the
// barrier, Escape, or the panel's own button (dismissModalOf) closes it. While it opens, a
// snapshot of the panel is drawn scaled (elastic) or faded; then the live panel is shown.
class ReportModal : public QWidget {
    Q_OBJECT
public:
    enum class Transition { ElasticScale, Fade };

    // Opens `panel` over the window that holds `context`; the modal owns the panel.
    static ReportModal *open(QWidget *context, const QString &barrierLabel, QWidget *panel,
                             Transition transition, std::chrono::milliseconds duration);

    QWidget *panel() const { return panel_; }
    QString barrierLabel() const { return accessibleName(); }
    bool isOpening() const;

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
    ReportModal(QWidget *window, const QString &barrierLabel, QWidget *panel, Transition transition,
                std::chrono::milliseconds duration);
    void centrePanel();
    void finishOpening();

    QWidget *panel_;
    Transition transition_;
    QVariantAnimation *animation_;
    QPixmap snapshot_;
    bool pressedOnBarrier_ = false;
    bool dismissed_ = false;
};

// Closes the modal that holds `widget`, if any.
void dismissModalOf(QWidget *widget);

} // namespace tarvo
