#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace tarvo {

// Stands in for the roulette table while it grows or shrinks: pictures of the table taken at the
// sizes it moves between, the nearer one scaled to the moving rectangle, so a frame of the
// animation lays out and repaints no spot. The live table shows again when the move ends.
class TableStandIn : public QWidget {
    Q_OBJECT
public:
    explicit TableStandIn(QWidget *parent = nullptr);

    // Takes the pictures of `table` at `from` and `to`, hides it at `to` and shows itself at
    // `from`, just under the table in the stacking order.
    void cover(QWidget *table, const QRect &from, const QRect &to);
    // Hides itself and shows the covered table again.
    void uncover();
    bool isCovering() const { return !table_.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QImage pictureOf(QWidget *table, const QRect &at);

    QPointer<QWidget> table_;
    QImage from_;
    QImage to_;
};

} // namespace tarvo
