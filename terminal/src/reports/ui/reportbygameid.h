#pragma once

#include "reports/reportdata.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <chrono>

class QPainter;
class QWidget;

namespace tarvo {

class ModalLayer;

// Today's tickets of one game: fetched anew at every opening, shown in modal dialogs over the
// window that holds the calling screen.
class ReportByGameId {
public:
    static constexpr std::chrono::milliseconds kReportOpening{400};
    static constexpr std::chrono::milliseconds kErrorOpening{150};

    // Fetches the report of game `gameId` (1, 2, 4 or 6) and shows it, or the error dialog.
    static QCoro::Task<> getAllData(QWidget *context, int gameId, ReportRetryPolicy policy = {});

    // The table dialog of the reply's records (reply order; shown last-first).
    static ModalLayer *showReports(QWidget *context, const QJsonArray &records);
    // The bets dialog of one row; nullptr when the row has no readable bets.
    static ModalLayer *showTicketDetails(QWidget *context, const ReportRow &row);
    static ModalLayer *showErrorDialog(QWidget *context, const QString &title, const QString &message);

    static QStringList header();
    static QStringList dataRow(const ReportRow &row);
    static void cell(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
                     const QColor &color);
    static QString formatDate(const QJsonValue &drawDate) { return formatReportDate(drawDate); }
    static QString betTileText(const BetTile &tile);
};

} // namespace tarvo
