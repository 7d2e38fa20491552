/*
 * Declares the panels of the report dialog. ReportPanel wraps a ReportTable in a scroll area, with
 * a close icon. BetTilesView lays out one ticket's bet tiles, and TicketDetailsPanel places that
 * view under a title with a close button. ErrorPanel shows a title and message with an OK button.
 * Each constructor takes the window size. The accessors hand out the child widgets and the panel's
 * texts, so the owner can connect to the buttons and the table and read what is shown.
 */
#pragma once

#include "reports/reportdata.h"

#include <QWidget>

class QScrollArea;

namespace tarvo {

class ReportTable;
class ReportTextButton;
class ReportCloseIcon;

// The table dialog's panel: "REPORT", the close icon, a yellow rule and the scrolling table.
class ReportPanel : public QWidget {
    Q_OBJECT
public:
    ReportPanel(QList<ReportRow> rows, QSizeF window, QWidget *parent = nullptr);
    ReportTable *table() const { return table_; }
    ReportCloseIcon *closeIcon() const { return close_; }
    QScrollArea *scrollArea() const { return scroll_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ReportTable *table_;
    ReportCloseIcon *close_;
    QScrollArea *scroll_;
    double radius_;
};

// The bets of one ticket as tiles, wrapped and centred, 8 pixels apart.
class BetTilesView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kGap = 8.0;

    BetTilesView(QList<BetTile> tiles, double tileWidth, QSizeF window, QWidget *parent = nullptr);
    const QList<BetTile> &tiles() const { return tiles_; }
    QRectF tileRect(int index) const;
    int heightFor(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int perRow(int width) const;

    QList<BetTile> tiles_;
    double tileWidth_, tileHeight_;
    QFont font_;
};

// One ticket's bets as a BetTilesView under a title, with a text button to close the panel.
class TicketDetailsPanel : public QWidget {
    Q_OBJECT
public:
    TicketDetailsPanel(const QString &ticketId, QList<BetTile> tiles, QSizeF window,
                       QWidget *parent = nullptr);
    QString title() const { return title_; }
    BetTilesView *tilesView() const { return tiles_; }
    ReportTextButton *closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString title_;
    BetTilesView *tiles_;
    ReportTextButton *close_;
    double glow_, radius_;
};

// Holds a title and a message, kept as given and returned by the accessors, with a single OK text
// button.
class ErrorPanel : public QWidget {
    Q_OBJECT
public:
    ErrorPanel(const QString &title, const QString &message, QSizeF window, QWidget *parent = nullptr);
    QString title() const { return title_; }
    QString message() const { return message_; }
    ReportTextButton *okButton() const { return ok_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString title_, message_;
    ReportTextButton *ok_;
    double radius_;
};

} // namespace tarvo
