/*
 * Renders the report, its ticket details and the network error dialog over a painted backdrop,
 * once per size from test::addScreenshotSizes, and saves each window grab under a path built from
 * the name and size. The report shows six sample records dated today, the last without a winner.
 * Each dialog has finished opening before its grab, so no frame of its opening is captured.
 */
#include "screenshots.h"
#include "widgets/modallayer.h"
#include "reports/ui/reportbygameid.h"
#include "reports/ui/reportpanels.h"
#include "reports/ui/reporttable.h"
#include "widgets/fonts.h"

#include <QJsonArray>
#include <QPainter>
#include <QTest>

using namespace tarvo;

namespace {

// Stands in for the game screen the report opens over.
class Backdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The gradient's radius is 0.7 of the larger side, so it spreads to the corners at any
        // aspect ratio.
        QRadialGradient glow(rect().center(), std::max(width(), height()) * 0.7);
        glow.setColorAt(0, QColor(0x2A, 0x10, 0x5E));
        glow.setColorAt(1, QColor(0x07, 0x05, 0x14));
        // Every pixel is filled, so the grab has no transparent areas behind the dialogs.
        p.fillRect(rect(), glow);
    }
};

QJsonArray sampleRecords()
{
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QJsonArray records;
    const struct {
        const char *time;
        double play, won;
        const char *winner;
        QJsonObject bets;
    } tickets[] = {
        {"10:15", 30, 0, "4", {{"1", 10}, {"2", 10}, {"9", 10}}},
        {"10:16", 50, 450, "7", {{"7", 50}}},
        {"10:17", 120, 0, "0", {{"3", 20}, {"5", 40}, {"6", 60}}},
        {"10:18", 20, 360, "2", {{"2", 20}}},
        {"10:19", 75, 0, "8", {{"1", 25}, {"4", 25}, {"9", 25}}},
        {"10:20", 40, 0, nullptr, {{"0", 10}, {"1", 10}, {"2", 10}, {"3", 10}}},
    };
    // Ticket ids count up from 48213, one per record in table order.
    int id = 48213;
    for (const auto &t : tickets) {
        QJsonObject record{{"ticketId", QString::number(id++)},
                           {"drawTime", t.time},
                           {"drawDate", day},
                           {"betTotal", t.play},
                           {"winAmount", t.won},
                           {"bets", t.bets}};
        // A null winner leaves the key out, so the last ticket reads as not yet drawn.
        if (t.winner)
            record.insert("winner", t.winner);
        records.append(record);
    }
    return records;
}

} // namespace

// Writes pictures of the report dialogs into build/screenshots/.
class TestReportScreenshots : public QObject {
    Q_OBJECT
    bool save(QWidget *window, const QString &name)
    {
        // The size goes into the path, so each data row writes its own file.
        return window->grab().save(test::screenshotPath(name, window->size()));
    }
    ModalLayer *settle(ModalLayer *modal)
    {
        // The lambda takes the early return QTRY_VERIFY makes on failure, which this
        // pointer-returning method cannot.
        [&] { QTRY_VERIFY(!modal->isOpening()); }();
        return modal;
    }

private Q_SLOTS:
    void initTestCase() { installFontSubstitutions(); }

    void dialogs_data() { test::addScreenshotSizes(); }
    void dialogs()
    {
        QFETCH(QSize, size);
        Backdrop window;
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        ModalLayer *report = settle(ReportByGameId::showReports(&window, sampleRecords()));
        QVERIFY(save(&window, QStringLiteral("report")));

        ReportTable *table = static_cast<ReportPanel *>(report->panel())->table();
        QTest::mouseClick(table, Qt::LeftButton, {}, table->ticketBox(0).center().toPoint());
        const QList<ModalLayer *> open = window.findChildren<ModalLayer *>();
        QCOMPARE(open.size(), 2);
        ModalLayer *details =
            open.last()->barrierLabel() == QStringLiteral("Ticket Details") ? open.last() : open.first();
        settle(details);
        QVERIFY(save(&window, QStringLiteral("report_ticket_details")));
        details->dismiss();
        // Both are dismissed before the error dialog opens over the same window.
        report->dismiss();

        settle(ReportByGameId::showErrorDialog(&window, report::kNetworkErrorTitle,
                                               report::kNetworkErrorMessage));
        QVERIFY(save(&window, QStringLiteral("report_error")));
    }
};

QTEST_MAIN(TestReportScreenshots)
#include "tst_reportscreenshots.moc"
