#pragma once

#include "reports/reportdata.h"

#include <QFont>
#include <QList>
#include <QWidget>

namespace tarvo {

// The report's table, painted: a heading row and one row per ticket, each column as wide as
// its widest text. Extra width given by stretchTo() is shared out among the columns.
class ReportTable : public QWidget {
    Q_OBJECT
public:
    ReportTable(QList<ReportRow> rows, QSizeF window, QWidget *parent = nullptr);

    const QList<ReportRow> &rows() const { return rows_; }
    void stretchTo(int width);
    // The dashed ticket box of `row` (0-based, shown order), in this widget's coordinates.
    QRectF ticketBox(int row) const;

Q_SIGNALS:
    void ticketTapped(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    int ticketAt(const QPointF &pos) const;
    void resizeToColumns();

    QList<ReportRow> rows_;
    QList<double> columns_; // widths without spacing
    QFont headingFont_, cellFont_;
    double rowHeight_, spacing_, margin_, boxPadding_;
    int pressedTicket_ = -1;
};

} // namespace tarvo
