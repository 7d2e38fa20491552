#include "app/ui/myapp.h"
#include "widgets/navigator.h"
#include "apphost.h"
#include "core/registry.h"
#include "screenshots.h"
#include "account/authcubit.h"
#include "account/balancecubit.h"
#include "account/depositblinkingcubit.h"
#include "lobby/ui/gamecards.h"
#include "lobby/ui/gameselection.h"
#include "lobby/ui/loginscreen.h"

#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QTcpServer>
#include <QtTest>

using namespace tarvo;

// The login screen and the lobby at fixed clock phases, at 1920 x 1080:
// - what the frames put on screen (each repainting only what moved since the phase before)
//   equals a full repaint at that phase: every channel within kFrameTolerance;
// - the screens look as they did before the frame pipeline: the mean colour of every 40 x 40
//   block is within kLookTolerance of the one recorded in screens_before.txt (taken from the
//   earlier build at the same phases; no picture is kept in the repository), except the lobby's
//   faded top bar and cards (kFadedLookTolerance). After an intended change of look, run with
//   TARVO_WRITE_SCREENS_BEFORE=1 to record the new means.
namespace {

constexpr int kFrameTolerance = 2;
constexpr int kBlock = 40;
constexpr int kLookTolerance = 6;
// The lobby's top bar and cards now fade together, as one cached layer each, where they were
// drawn piece by piece at the opacity before: a card's shade no longer darkens its own faded
// picture a second time. At 65 % opacity that moves a block's mean by up to 22 levels.
constexpr int kFadedLookTolerance = 24;
const QSize kSize(1920, 1080);

QString beforePath() { return QStringLiteral(TARVO_SOURCE_DIR "/terminal/tests/gui/screens_before.txt"); }

QImage rgb(const QImage &image) { return image.convertToFormat(QImage::Format_RGB32); }

// The largest difference of any channel of any pixel.
int maxDifference(const QImage &a, const QImage &b, QPoint *where)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = qMax(qMax(qAbs(qRed(pa[x]) - qRed(pb[x])), qAbs(qGreen(pa[x]) - qGreen(pb[x]))),
                               qAbs(qBlue(pa[x]) - qBlue(pb[x])));
            if (d > worst) {
                worst = d;
                *where = QPoint(x, y);
            }
        }
    }
    return worst;
}

// Mean red, green and blue of each block, row by row, as hex.
QByteArray blockMeans(const QImage &image)
{
    QByteArray out;
    for (int by = 0; by + kBlock <= image.height(); by += kBlock) {
        for (int bx = 0; bx + kBlock <= image.width(); bx += kBlock) {
            long r = 0, g = 0, b = 0;
            for (int y = by; y < by + kBlock; ++y) {
                const auto *p = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = bx; x < bx + kBlock; ++x) {
                    r += qRed(p[x]);
                    g += qGreen(p[x]);
                    b += qBlue(p[x]);
                }
            }
            const int n = kBlock * kBlock;
            out.append(char((r + n / 2) / n)).append(char((g + n / 2) / n)).append(char((b + n / 2) / n));
        }
    }
    return out.toHex();
}

QHash<QString, QByteArray> readBefore()
{
    QHash<QString, QByteArray> means;
    QFile file(beforePath());
    if (!file.open(QIODevice::ReadOnly))
        return means;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            means.insert(QString::fromLatin1(parts[0]), parts[1]);
    }
    return means;
}

} // namespace

class TestScreenFrames : public QObject {
    Q_OBJECT
    test::TempUserFolders folders_;
    QString origin_;
    QHash<QString, QByteArray> before_;
    QHash<QString, QByteArray> recorded_;
    bool record_ = qEnvironmentVariableIsSet("TARVO_WRITE_SCREENS_BEFORE");

    // Moves `clock` to `ms` in three frame steps, each drawn as the window draws a frame (only
    // the regions made dirty), and checks the screen against a full repaint and the earlier look.
    void checkPhase(QWidget *root, FrameClock *clock, const QString &name, qint64 ms, int lookTolerance = kLookTolerance)
    {
        for (qint64 step : {ms + 66, ms + 33, ms}) {
            clock->freezeAt(step);
            QEvent frame(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(root, &frame);
        }
        const QImage shown = rgb(root->screen()->grabWindow(root->winId()).toImage());
        const QImage full = rgb(root->grab().toImage());
        QCOMPARE(shown.size(), kSize);
        QCOMPARE(full.size(), kSize);
        QVERIFY(shown.save(test::screenshotPath(QStringLiteral("frames_") + name, kSize)));
        QPoint at;
        const int frameDiff = maxDifference(shown, full, &at);
        if (frameDiff > kFrameTolerance) { // for a look at what went wrong
            full.save(test::screenshotPath(name + "_full", kSize));
            shown.save(test::screenshotPath(name + "_shown", kSize));
        }
        QVERIFY2(frameDiff <= kFrameTolerance,
                 qPrintable(QStringLiteral("%1: %2 levels at %3,%4").arg(name).arg(frameDiff).arg(at.x()).arg(at.y())));

        const QByteArray means = blockMeans(shown);
        if (record_) {
            recorded_.insert(name, means);
            return;
        }
        QVERIFY2(before_.contains(name), qPrintable(name));
        const QByteArray was = QByteArray::fromHex(before_.value(name)), now = QByteArray::fromHex(means);
        QCOMPARE(now.size(), was.size());
        int worst = 0, block = 0;
        for (int i = 0; i < now.size(); ++i) {
            const int d = qAbs(int(quint8(now[i])) - int(quint8(was[i])));
            if (d > worst)
                worst = d, block = i / 3;
        }
        const int columns = kSize.width() / kBlock;
        QVERIFY2(worst <= lookTolerance, qPrintable(QStringLiteral("%1: block %2,%3 differs by %4")
                                                         .arg(name)
                                                         .arg(block % columns * kBlock)
                                                         .arg(block / columns * kBlock)
                                                         .arg(worst)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QTcpServer probe; // nothing answers here: the screens show their own state only
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        origin_ = QStringLiteral("https://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        QApplication::setCursorFlashTime(0); // a steady text cursor
        before_ = readBefore();
    }

    void loginAndLobbyAtFixedPhases()
    {
        auto app = test::showApp(origin_, QString(), kSize.width(), kSize.height());
        QVERIFY(app);
        auto *login = app->findChild<LoginScreen *>();
        login->userField()->setText(QStringLiteral("1001"));
        login->passwordField()->setText(QStringLiteral("password"));
        login->finishIntro();
        for (qint64 ms : {0, 1234, 5600, 8950})
            checkPhase(app.get(), login->clock(), QStringLiteral("login_%1").arg(ms), ms);
        QVERIFY(!QTest::currentTestFailed());

        lookup<AuthCubit>().username = QStringLiteral("TA1001");
        lookup<BalanceCubit>().updateBalance(12500.75);
        lookup<DepositBlinkingCubit>().updateDeposit(QStringLiteral("41"), 1500.5);
        setGameScreens({}); // every card "Coming Soon", as the earlier look was recorded
        app->navigator()->push(new GameSelection);
        auto *lobby = qobject_cast<GameSelection *>(app->navigator()->top());
        QTRY_VERIFY(lobby->clock()->isTicking());
        QVERIFY(!login->clock()->isTicking()); // covered
        for (qint64 ms : {0, 1750, 4200, 7900}) {
            checkPhase(app.get(), lobby->clock(), QStringLiteral("lobby_%1").arg(ms), ms,
                       ms == 0 ? kLookTolerance : kFadedLookTolerance);
        }
    }

    void cleanupTestCase()
    {
        if (!record_)
            return;
        QFile file(beforePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("# Mean colour (r, g, b, hex) of each 40 x 40 block, row by row, of the screens at 1920 x 1080\n"
                   "# at fixed clock phases; see tst_screenframes.cpp.\n");
        QStringList names = recorded_.keys();
        names.sort();
        for (const QString &name : names)
            file.write(name.toLatin1() + ' ' + recorded_.value(name) + '\n');
    }
};

QTEST_MAIN(TestScreenFrames)
#include "tst_screenframes.moc"
