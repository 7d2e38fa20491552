/*
 * Builds the three report dialogs as fixed-size panels measured from the window size: the table,
 * the ticket details with their grid of bet tiles, and the error message. Each constructor stacks
 * labels, a rule and a scroll area or button in a vertical layout. It then fixes the panel's size
 * from the content and a share of the window height, turning a scroll bar on only where content
 * overflows. Each close or OK button calls dismissModalOf on its panel, and each panel paints its
 * own rounded body.
 */
#include "reports/ui/reportpanels.h"

#include "reports/ui/reportbuttons.h"
#include "reports/ui/reportbygameid.h"
#include "widgets/modallayer.h"
#include "reports/ui/reportstyle.h"
#include "reports/ui/reporttable.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {

// Must match the 10px bar thickness in kScrollStyle, because the panels reserve this much room
// whenever they turn a bar on.
constexpr int kScrollBarWidth = 10;

const QString kScrollStyle =
    QStringLiteral("QScrollArea { background: transparent; border: none; }"
                   "QScrollBar:vertical { width: 10px; background: transparent; margin: 0; }"
                   "QScrollBar:horizontal { height: 10px; background: transparent; margin: 0; }"
                   "QScrollBar::handle { background: rgba(255,255,255,70); border-radius: 4px; min-height: "
                   "24px; min-width: 24px; }"
                   "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                   "QScrollBar::add-page, QScrollBar::sub-page { background: none; }");

QLabel *label(const QString &text, const QFont &font, const QColor &color, Qt::Alignment align,
              QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
    l->setAlignment(align);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A horizontal rule of one colour.
class Rule : public QWidget {
public:
    Rule(QColor color, int thickness, QWidget *parent) : QWidget(parent), color_(color)
    {
        setFixedHeight(thickness);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

QScrollArea *makeScrollArea(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setStyleSheet(kScrollStyle);
    scroll->setFrameShape(QFrame::NoFrame);
    // Not resizable: the content keeps the size the panel gives it, and the area scrolls when that
    // size exceeds the viewport.
    scroll->setWidgetResizable(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget() turns it on
    return scroll;
}

void paintPanel(QPainter &p, const QRectF &body, double radius, const QColor &fill, const QColor &border)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Insetting by half the pen width keeps the whole border stroke inside body.
    const double half = reportstyle::kBorderWidth / 2;
    p.setPen(QPen(border, reportstyle::kBorderWidth));
    p.setBrush(fill);
    p.drawRoundedRect(body.adjusted(half, half, -half, -half), radius, radius);
}

} // namespace

// The table dialog.

ReportPanel::ReportPanel(QList<ReportRow> rows, QSizeF window, QWidget *parent)
    : QWidget(parent), radius_(reportstyle::cornerRadius(window))
{
    setObjectName(QStringLiteral("reportPanel"));
    const double W = window.width(), H = window.height();
    // Sizes come from the window. With 1920 × 1080 the panel is 1632 wide, padX is round(max(10,
    // 19.2)) = 19 and padY is round(max(10, 16.2)) = 16. Below, maxHeight is 702.
    const int width = int(std::round(W * 0.85));
    const int padX = int(std::round(std::max(10.0, W * 0.01)));
    const int padY = int(std::round(std::max(10.0, H * 0.015)));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padX, padY, padX, padY);
    layout->setSpacing(int(std::round(H * 0.01)));

    auto *header = new QHBoxLayout;
    header->setContentsMargins(int(std::round(W * 0.01)), 0, 0, 0);
    auto *title = label(QStringLiteral("REPORT"), reportstyle::font(W * 0.018, true), reportstyle::kGreen,
                        Qt::AlignLeft | Qt::AlignVCenter, this);
    close_ = new ReportCloseIcon(int(std::round(W * 0.022)), this);
    close_->setObjectName(QStringLiteral("reportCloseIcon"));
    header->addWidget(title);
    header->addStretch();
    header->addWidget(close_);
    layout->addLayout(header);
    auto *rule = new Rule(reportstyle::kYellow, 2, this);
    layout->addWidget(rule);

    table_ = new ReportTable(std::move(rows), window, this);
    scroll_ = makeScrollArea(table_, this);
    layout->addWidget(scroll_);

    // Height of everything but the table: padding, the taller of title and close icon, the rule,
    // and the two spacings between the three layout items.
    const int fixedHeight = padY * 2 + std::max(title->sizeHint().height(), close_->height()) +
                            rule->height() + layout->spacing() * 2;
    const int maxHeight = int(std::floor(H * 0.65));
    const int innerWidth = width - 2 * padX;
    // A vertical bar is needed when the table's height does not fit, and the width passed to
    // stretchTo then leaves room for it.
    const bool tallTable = fixedHeight + table_->height() > maxHeight;
    table_->stretchTo(innerWidth - (tallTable ? kScrollBarWidth : 0));
    // After stretching, a table still wider than the room gets a horizontal bar, and that bar's
    // thickness is added to the height it needs.
    const bool wideTable = table_->width() > innerWidth - (tallTable ? kScrollBarWidth : 0);
    const int tableHeight = table_->height() + (wideTable ? kScrollBarWidth : 0);
    scroll_->setVerticalScrollBarPolicy(tallTable ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(wideTable ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The panel grows with the table up to maxHeight; beyond that, the scroll area gets what is
    // left.
    setFixedSize(width, std::min(maxHeight, fixedHeight + tableHeight));

    connect(close_, &QAbstractButton::clicked, this, [this] { dismissModalOf(this); });
}

void ReportPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintPanel(p, rect(), radius_, reportstyle::kPanelBlack, reportstyle::kGreen);
}

// Ticket details.

BetTilesView::BetTilesView(QList<BetTile> tiles, double tileWidth, QSizeF window, QWidget *parent)
    : QWidget(parent), tiles_(std::move(tiles)), tileWidth_(tileWidth),
      font_(reportstyle::font(std::min(window.width() * 0.014, tileWidth / 9), true))
{
    setObjectName(QStringLiteral("betTiles"));
    // Tiles are 2.2 line heights tall. The font size is the smaller of 1.4% of the window width
    // and a ninth of the tile width.
    tileHeight_ = std::round(QFontMetricsF(font_).height() * 2.2);
}

int BetTilesView::perRow(int width) const
{
    // n tiles fit when n × tileWidth + (n − 1) × gap ≤ width, that is n ≤ (width + gap) /
    // (tileWidth + gap). There is at least one tile per row, even when it is wider than width.
    return std::max(1, int(std::floor((width + kGap) / (tileWidth_ + kGap))));
}

int BetTilesView::heightFor(int width) const
{
    // Rows round up, so 7 tiles at 3 per row take 3 rows. No tiles give 0 rows and a height of 0.
    const int rows = int((tiles_.size() + perRow(width) - 1) / perRow(width));
    return int(std::ceil(rows * tileHeight_ + std::max(0, rows - 1) * kGap));
}

QRectF BetTilesView::tileRect(int index) const
{
    const int n = perRow(width());
    const int row = index / n;
    // Only the last row can hold fewer than n tiles. Each row's run is centred, so 7 tiles at 3
    // per row put the last tile alone in the middle.
    const int inRow = int(std::min<qsizetype>(n, tiles_.size() - qsizetype(row) * n));
    const double runWidth = inRow * tileWidth_ + (inRow - 1) * kGap;
    const double x = (width() - runWidth) / 2 + (index % n) * (tileWidth_ + kGap);
    return QRectF(x, row * (tileHeight_ + kGap), tileWidth_, tileHeight_);
}

void BetTilesView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font_);
    const double radius = tileHeight_ * 0.18;
    for (int i = 0; i < tiles_.size(); ++i) {
        const QRectF box = tileRect(i).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient fill(box.topLeft(), box.bottomLeft());
        fill.setColorAt(0, QColor(0x1B, 0x5E, 0x20));
        fill.setColorAt(1, QColor(0x0B, 0x2E, 0x10));
        p.setPen(QPen(reportstyle::kGreen, 1));
        p.setBrush(fill);
        p.drawRoundedRect(box, radius, radius);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, ReportByGameId::betTileText(tiles_[i]));
    }
}

TicketDetailsPanel::TicketDetailsPanel(const QString &ticketId, QList<BetTile> tiles, QSizeF window,
                                       QWidget *parent)
    : QWidget(parent), title_(QStringLiteral("Ticket: ") + ticketId), glow_(14),
      radius_(reportstyle::cornerRadius(window))
{
    setObjectName(QStringLiteral("ticketDetailsPanel"));
    const double W = window.width(), H = window.height();
    // The body is 90% of the window wide, and the glow_ pixels on every side lie outside it.
    // Layout margins of glow_ plus padding keep the content inside the body.
    const double bodyWidth = std::round(W * 0.9);
    const int pad = int(reportstyle::kPanelPadding);
    const int margin = int(glow_) + pad;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(int(std::round(H * 0.015)));

    auto *title =
        label(title_, reportstyle::font(W * 0.016, true), reportstyle::kGreen, Qt::AlignCenter, this);
    layout->addWidget(title);
    auto *rule = new Rule(QColor(76, 175, 80, 140), 1, this);
    layout->addWidget(rule);

    const double tileWidth = (W * 0.9 - 40) / 3.2;
    tiles_ = new BetTilesView(std::move(tiles), tileWidth, window, this);
    auto *scroll = makeScrollArea(tiles_, this);
    layout->addWidget(scroll, 1);

    close_ = new ReportTextButton(QStringLiteral("Close"), reportstyle::kRed,
                                  reportstyle::font(W * 0.013, true), this);
    close_->setObjectName(QStringLiteral("ticketDetailsClose"));
    close_->setMinimumWidth(int(W * 0.1));
    layout->addWidget(close_, 0, Qt::AlignHCenter);

    const int innerWidth = int(bodyWidth) - 2 * pad;
    // Height of all but the tiles: both margins, title, rule, button and the three spacings
    // between the four layout items.
    const int fixedHeight = 2 * margin + title->sizeHint().height() + rule->height() +
                            close_->sizeHint().height() + 3 * layout->spacing();
    // The glow above and below is added, so the body itself may use up to 80% of the window
    // height.
    const int maxHeight = int(std::floor(H * 0.8)) + 2 * int(glow_);
    int tilesHeight = tiles_->heightFor(innerWidth);
    int tilesWidth = innerWidth;
    // When the tiles do not fit, they are narrowed by the scroll bar width and measured again,
    // since a narrower grid may hold fewer tiles per row and need more rows.
    if (fixedHeight + tilesHeight > maxHeight) {
        tilesWidth = innerWidth - kScrollBarWidth;
        tilesHeight = tiles_->heightFor(tilesWidth);
    }
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(tilesWidth < innerWidth ? Qt::ScrollBarAlwaysOn
                                                               : Qt::ScrollBarAlwaysOff);
    tiles_->setFixedSize(tilesWidth, tilesHeight);
    // The panel is capped at maxHeight; past it the tiles scroll vertically, never sideways.
    setFixedSize(int(bodyWidth) + 2 * int(glow_), std::min(maxHeight, fixedHeight + tilesHeight));

    connect(close_, &QAbstractButton::clicked, this, [this] { dismissModalOf(this); });
}

void TicketDetailsPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(glow_, glow_, -glow_, -glow_);
    // The glow: widening, fading strokes around the border.
    p.setBrush(Qt::NoBrush);
    // Rings are drawn from the outermost inward with alpha 0.22 × (1 − i/15)² for a glow of 14.
    // That is about 0.001 at i = 14 and about 0.19 at i = 1, so the glow fades outward.
    for (int i = int(glow_); i >= 1; --i) {
        QColor c = reportstyle::kGreen;
        c.setAlphaF(float(0.22 * std::pow(1.0 - double(i) / (glow_ + 1), 2)));
        p.setPen(QPen(c, 2));
        // The corner radius grows with the offset so each ring stays concentric with the body.
        p.drawRoundedRect(body.adjusted(-i, -i, i, i), radius_ + i, radius_ + i);
    }
    paintPanel(p, body, radius_, reportstyle::kPanelBlack, reportstyle::kGreen);
}

// The error dialog.

ErrorPanel::ErrorPanel(const QString &title, const QString &message, QSizeF window, QWidget *parent)
    : QWidget(parent), title_(title), message_(message), radius_(reportstyle::cornerRadius(window))
{
    setObjectName(QStringLiteral("errorPanel"));
    const double W = window.width(), H = window.height();
    // 70% of the window wide, with padding of at least kPanelPadding and at least 1.5% of the
    // width.
    const int width = int(std::round(W * 0.7));
    const int pad = int(std::max(reportstyle::kPanelPadding, W * 0.015));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(int(std::max(10.0, H * 0.02)));
    auto *titleLabel =
        label(title, reportstyle::font(W * 0.016, true), reportstyle::kRed, Qt::AlignCenter, this);
    layout->addWidget(titleLabel);
    auto *messageLabel = label(message, reportstyle::font(W * 0.012), Qt::white, Qt::AlignCenter, this);
    messageLabel->setWordWrap(true);
    layout->addWidget(messageLabel);
    ok_ = new ReportTextButton(QStringLiteral("OK"), reportstyle::kGreen, reportstyle::font(W * 0.012, true),
                               this);
    ok_->setObjectName(QStringLiteral("errorOk"));
    ok_->setMinimumWidth(int(W * 0.08));
    layout->addWidget(ok_, 0, Qt::AlignHCenter);

    setFixedWidth(width);
    // The layout's height at the fixed width counts the lines of the word-wrapped message. The
    // minimum size covers the case where the layout gives no height-for-width answer.
    setFixedHeight(std::max(layout->totalHeightForWidth(width), layout->totalMinimumSize().height()));

    connect(ok_, &QAbstractButton::clicked, this, [this] { dismissModalOf(this); });
}

void ErrorPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintPanel(p, rect(), radius_, reportstyle::kPanelDark, reportstyle::kRed);
}

} // namespace tarvo
