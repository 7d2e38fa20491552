/*
 * Paints the report table and turns clicks on each row's ticket box into ticketTapped. Fonts, row
 * height, spacing and margins are fractions of the window size given to the constructor. The
 * constructor sets each column to its widest heading or cell and fixes the widget size through
 * resizeToColumns, which stretchTo reuses after widening. Hit testing maps a point to a row by row
 * height, then tests it against the same ticketBox that painting draws, so clicks match what is
 * seen. A press records the ticket, and the release emits only if it lands on that same ticket.
 */
#include "reports/ui/reporttable.h"

#include "reports/ui/reportbygameid.h"
#include "reports/ui/reportstyle.h"
#include "widgets/dashedborderpainter.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <numeric>

namespace tarvo {

namespace {
// The ticket column's index in ReportByGameId's header and data rows; only its cells get the
// dashed box and take clicks.
constexpr int kTicketColumn = 6;
} // namespace

ReportTable::ReportTable(QList<ReportRow> rows, QSizeF window, QWidget *parent)
    : QWidget(parent), rows_(std::move(rows)), headingFont_(reportstyle::font(window.width() * 0.014, true)),
      cellFont_(reportstyle::font(window.width() * 0.013)), rowHeight_(window.height() * 0.06),
      spacing_(window.width() * 0.025), margin_(window.width() * 0.01), boxPadding_(window.width() * 0.005)
{
    setMouseTracking(true);
    const QFontMetricsF heading(headingFont_), cell(cellFont_);
    const QStringList headings = ReportByGameId::header();
    // columns_ gets one entry per heading, and data cells index it by column, so no data row may
    // have more cells than the header.
    for (const QString &h : headings)
        columns_.append(heading.horizontalAdvance(h));
    for (const ReportRow &row : rows_) {
        const QStringList cells = ReportByGameId::dataRow(row);
        for (int c = 0; c < cells.size(); ++c) {
            double w = cell.horizontalAdvance(cells[c]);
            // The ticket text sits inside a box padded on both sides, so the column reserves that
            // padding.
            if (c == kTicketColumn)
                w += 2 * boxPadding_;
            columns_[c] = std::max(columns_[c], w);
        }
    }
    resizeToColumns();
}

void ReportTable::resizeToColumns()
{
    const double content = std::accumulate(columns_.begin(), columns_.end(), 0.0);
    // Example: columns 100, 50 and 80 with spacing 20 and margin 10 give 2·10 + 230 + 2·20 = 290.
    const double w = 2 * margin_ + content + spacing_ * (columns_.size() - 1);
    // One row height for the heading plus one per data row.
    const double h = rowHeight_ * (rows_.size() + 1);
    // Rounded up so fractional widths are never clipped.
    setFixedSize(int(std::ceil(w)), int(std::ceil(h)));
}

void ReportTable::stretchTo(int width)
{
    const int extra = width - this->width();
    // A narrower target keeps the natural widths; the table never shrinks below them.
    if (extra <= 0)
        return;
    for (double &c : columns_)
        c += double(extra) / columns_.size();
    resizeToColumns();
}

QRectF ReportTable::ticketBox(int row) const
{
    // An out-of-range row gives an empty rect, which contains no point, so ticketAt then reports
    // no ticket.
    if (row < 0 || row >= rows_.size())
        return {};
    double x = margin_;
    for (int c = 0; c < kTicketColumn; ++c)
        x += columns_[c] + spacing_;
    const QFontMetricsF fm(cellFont_);
    const double w = fm.horizontalAdvance(rows_[row].ticket) + 2 * boxPadding_;
    // Capped at 70% of the row height, so the box never touches the row rules.
    const double h = std::min(rowHeight_ * 0.7, fm.height() + 2 * boxPadding_);
    const double cx = x + columns_[kTicketColumn] / 2;
    // Data row 0 is drawn in display row 1, below the heading, so its centre sits at 1.5 row
    // heights.
    const double cy = rowHeight_ * (row + 1.5);
    return QRectF(cx - w / 2, cy - h / 2, w, h);
}

int ReportTable::ticketAt(const QPointF &pos) const
{
    // The heading row maps to -1 and rows past the end map beyond the list; ticketBox rejects
    // both.
    const int row = int(std::floor(pos.y() / rowHeight_)) - 1;
    return ticketBox(row).contains(pos) ? row : -1;
}

void ReportTable::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QStringList headings = ReportByGameId::header();
    const QColor rule(255, 255, 255, 38);
    auto drawRow = [&](int index, const QStringList &texts, const QFont &font, const QColor &color) {
        const double top = rowHeight_ * index;
        // Rows outside the exposed area are skipped, which keeps repaints of a long, scrolled
        // table short.
        if (!event->rect().intersects(QRectF(0, top, width(), rowHeight_).toAlignedRect()))
            return;
        // Every second data row gets a faint stripe; the heading keeps its own fill.
        if (index > 0 && index % 2 == 0)
            p.fillRect(QRectF(0, top, width(), rowHeight_), QColor(255, 255, 255, 8));
        double x = margin_;
        for (int c = 0; c < texts.size(); ++c) {
            const QRectF box(x, top, columns_[c], rowHeight_);
            if (index > 0 && c == kTicketColumn) {
                const QRectF ticket = ticketBox(index - 1);
                p.setPen(Qt::NoPen);
                // The ticket being pressed is drawn darker until release.
                p.setBrush(index - 1 == pressedTicket_ ? reportstyle::kDarkGreen.darker(130)
                                                       : reportstyle::kDarkGreen);
                p.drawRoundedRect(ticket, 2, 2);
                DashedBorderPainter(Qt::white, 1, 2, 2, 2).paint(p, ticket);
            }
            ReportByGameId::cell(p, box, texts[c], font, color);
            x += columns_[c] + spacing_;
        }
        p.fillRect(QRectF(0, top + rowHeight_ - 1, width(), 1), rule);
    };

    // The heading background is filled before drawRow paints the heading text over it.
    p.fillRect(QRectF(0, 0, width(), rowHeight_), QColor(255, 255, 255, 14));
    drawRow(0, headings, headingFont_, reportstyle::kGreen);
    for (int r = 0; r < rows_.size(); ++r)
        drawRow(r + 1, ReportByGameId::dataRow(rows_[r]), cellFont_, Qt::white);
}

void ReportTable::mousePressEvent(QMouseEvent *event)
{
    // -1 when the press misses every ticket box, so the release emits nothing.
    pressedTicket_ = ticketAt(event->position());
    update();
    event->accept();
}

void ReportTable::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = pressedTicket_;
    pressedTicket_ = -1;
    update();
    event->accept();
    // Emits only after the pressed state is cleared, and only when the release is over the same
    // ticket, so dragging off a ticket cancels the tap.
    if (pressed >= 0 && ticketAt(event->position()) == pressed)
        Q_EMIT ticketTapped(pressed);
}

void ReportTable::mouseMoveEvent(QMouseEvent *event)
{
    // The constructor enables mouse tracking, so this runs without a button held and the cursor
    // follows the ticket boxes.
    setCursor(ticketAt(event->position()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

} // namespace tarvo
