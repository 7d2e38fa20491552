/*
 * Drives the report flow from a calling widget. It fetches the report, then opens the table,
 * ticket-details or error dialog as a modal layer over that widget's window. Each dialog is a new
 * panel handed to ModalLayer::open with a barrier that closes it when tapped. Ticket taps in the
 * table dialog open the ticket-details dialog over the same window. The remaining static helpers
 * give the column titles, a row's cell texts, a centred one-line cell painter and a bet tile's
 * label.
 */
#include "reports/ui/reportbygameid.h"

#include "widgets/modallayer.h"
#include "reports/ui/reportpanels.h"
#include "reports/ui/reportstyle.h"
#include "reports/ui/reporttable.h"
#include "widgets/scale.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace tarvo {

namespace {
// Every report dialog covers the whole window of the calling screen.
ModalLayer *openOverWindow(QWidget *context, const QString &barrierLabel, QWidget *panel,
                           ModalLayer::Transition transition, std::chrono::milliseconds duration)
{
    // context is dereferenced here, so it must not be null.
    return ModalLayer::open(context->window(), panel,
                            {.barrierLabel = barrierLabel,
                             .barrier = reportstyle::kBarrier,
                             .transition = transition,
                             .duration = duration,
                             .tapOutsideCloses = true});
}
} // namespace

QCoro::Task<> ReportByGameId::getAllData(QWidget *context, int gameId, ReportRetryPolicy policy)
{
    // The fetch may outlive the calling widget. The guard turns null if that widget is destroyed,
    // and then nothing is shown.
    QPointer<QWidget> guard(context);
    const ReportFetch fetch = co_await fetchReport(gameId, QDate::currentDate(), policy);
    if (!guard)
        co_return;
    switch (fetch.outcome) {
    case ReportFetch::Outcome::Loaded:
        // Opens after the current step, on a settled screen.
        QTimer::singleShot(0, guard.data(), [guard, records = fetch.records] {
            if (guard)
                showReports(guard, records);
        });
        break;
    case ReportFetch::Outcome::NetworkError:
        showErrorDialog(guard, report::kNetworkErrorTitle, report::kNetworkErrorMessage);
        break;
    case ReportFetch::Outcome::UnexpectedError:
        showErrorDialog(guard, report::kUnexpectedErrorTitle, report::kUnexpectedErrorMessage);
        break;
    }
}

ModalLayer *ReportByGameId::showReports(QWidget *context, const QJsonArray &records)
{
    auto *panel = new ReportPanel(reportRows(records), Scale::of(context).window);
    ModalLayer *modal = openOverWindow(context, QStringLiteral("Report"), panel, ModalLayer::Transition::ElasticScale,
                                       kReportOpening);
    QObject::connect(panel->table(), &ReportTable::ticketTapped, panel,
                     [panel](int row) { showTicketDetails(panel, panel->table()->rows().at(row)); });
    return modal;
}

ModalLayer *ReportByGameId::showTicketDetails(QWidget *context, const ReportRow &row)
{
    QList<BetTile> tiles = ticketBets(row.bets);
    // A row whose bets are missing or unreadable opens nothing.
    if (tiles.isEmpty())
        return nullptr;
    auto *panel = new TicketDetailsPanel(row.ticket, std::move(tiles), Scale::of(context).window);
    return openOverWindow(context, QStringLiteral("Ticket Details"), panel, ModalLayer::Transition::ElasticScale,
                          kReportOpening);
}

ModalLayer *ReportByGameId::showErrorDialog(QWidget *context, const QString &title, const QString &message)
{
    auto *panel = new ErrorPanel(title, message, Scale::of(context).window);
    return openOverWindow(context, QStringLiteral("Error"), panel, ModalLayer::Transition::Fade, kErrorOpening);
}

QStringList ReportByGameId::header()
{
    return {QStringLiteral("Sr"),  QStringLiteral("Draw"),   QStringLiteral("Date"),  QStringLiteral("Play"),
            QStringLiteral("Won"), QStringLiteral("Result"), QStringLiteral("Ticket")};
}

QStringList ReportByGameId::dataRow(const ReportRow &row)
{
    // Seven texts, in the same order as header().
    return {QString::number(row.sr), row.draw, row.date, row.play, row.won, row.result, row.ticket};
}

void ReportByGameId::cell(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
                          const QColor &color)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
}

QString ReportByGameId::betTileText(const BetTile &tile)
{
    // A tile with key "7" and amount "100" reads "No. 7 : ₹100".
    return QStringLiteral("No. ") + tile.key + QStringLiteral(" : ₹") + tile.amount;
}

} // namespace tarvo
