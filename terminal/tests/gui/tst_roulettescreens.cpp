#include "app/ui/myapp.h"
#include "app/ui/navigator.h"
#include "apphost.h"
#include "awaittask.h"
#include "core/registry.h"
#include "core/session.h"
#include "net/dioclient.h"
#include "roulette/messageline.h"
#include "roulette/ui/game3screen.h"
#include "roulette/ui/game4screen.h"
#include "services/animation/rivemanagers.h"
#include "services/audio/audiohelper.h"
#include "services/gameblockdbhelper.h"
#include "session/balancecubit.h"
#include "session/ui/loginscreen.h"
#include "testbackend.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QtTest>

using namespace tarvo;

namespace {

template <class G>
using ScreenOf = std::conditional_t<std::is_same_v<G, Game3>, Game3Screen, game4Screen>;

// The non-idle timeline the game's wheel plays, or empty.
template <class G>
QString playingTimeline()
{
    for (const auto &[name, controller] : RiveManager<G>::instance().timelineControllers())
        if (name != QLatin1String("Idle") && controller->isAttached())
            return name;
    return {};
}

template <class G>
std::optional<int> countdownOf()
{
    if (const auto *loaded = std::get_if<TimerStateLoaded<G>>(&lookup<TimerCubit<G>>().state()))
        return loaded->countdown;
    return std::nullopt;
}

template <class G>
QString storedTicket()
{
    const auto *loaded = std::get_if<StoreTicketLoaded>(&lookup<StoreTicketCubit<G>>().state());
    return loaded ? loaded->ticketId : QString();
}

void tap(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

} // namespace

// The two roulette screens driven through their real widgets against the reference backend.
class TestRouletteScreens : public QObject {
    Q_OBJECT
    test::TempUserFolders folders_;
    QTemporaryDir blockDir_;
    test::TestBackend backend_{test::TestBackend::Options{.tickMs = 120}};
    std::unique_ptr<MyApp> app_;
    int users_ = 0;
    QString user_;

    Navigator *navigator() const { return app_->navigator(); }

    double backendBalance()
    {
        const QString out = backend_.admin({"balance", "--username", user_});
        return QJsonDocument::fromJson(out.toUtf8()).object().value("balance").toDouble(-1);
    }

    void nextWinner(int gameId, const QString &number)
    {
        backend_.hook("POST", "/test/next-winner", {{"gameId", gameId}, {"winningNumber", number}});
    }
    int pauseRounds()
    {
        return backend_.hook("POST", "/test/pause-rounds").toObject()["data"].toObject()["countdown"].toInt();
    }
    void resumeRounds() { backend_.hook("POST", "/test/resume-rounds"); }

    // A new retailer, signed in through the login screen; the lobby shows.
    bool signIn(double balance)
    {
        user_ = QStringLiteral("TA77%1").arg(++users_, 2, 10, QLatin1Char('0'));
        if (backend_.admin({"create-user", "--username", user_, "--password", "pw-" + user_, "--role", "retailer",
                            "--balance", QString::number(balance)})
                .isNull())
            return false;
        auto *login = app_->findChild<LoginScreen *>();
        login->userField()->setText(user_.mid(2));
        login->passwordField()->setText("pw-" + user_);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        return QTest::qWaitFor([this] { return navigator()->depth() == 2; }, 10000);
    }

    template <class G>
    ScreenOf<G> *openScreen()
    {
        auto *screen = new ScreenOf<G>;
        navigator()->push(screen);
        return screen;
    }

    // Freezes the round clock while betting is open on the screen of G, at a count from 15 to 50.
    template <class G>
    bool pauseWhileBettingOpen()
    {
        for (int attempt = 0; attempt < 400; ++attempt) {
            const std::optional<int> c = countdownOf<G>();
            const RoundFlags &f = roundFlags<G>();
            if (attempt % 20 == 0)
                qDebug() << "pause?" << c.value_or(-1) << f.betsLocked << f.takePending;
            if (c && *c >= 15 && *c <= 50 && !f.betsLocked && !f.takePending) {
                const int stopped = pauseRounds();
                if (stopped >= 15 && stopped <= 50 && QTest::qWaitFor([&] { return countdownOf<G>() == stopped; }, 2000)
                    && !roundFlags<G>().betsLocked)
                    return true;
                resumeRounds();
            }
            QTest::qWait(20);
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(blockDir_.isValid());
        GameBlockDBHelper::setDirectoryForTesting(blockDir_.path());
        QVERIFY2(backend_.start(), qPrintable(backend_.error()));
        test::awaitTask(AudioHelper::instance().initialize());
        test::awaitTask(Single0riveManager::instance().initialize());
        test::awaitTask(Double0Game4RiveManager::instance().initialize());
    }

    void init()
    {
        roundFlags<Game3>() = {};
        roundFlags<Game4>() = {};
        DioClient::instance().cookieJar().clear();
        app_ = test::showApp(backend_.origin(), backend_.caFile(), 1366, 768);
        QVERIFY(app_);
    }

    void cleanup()
    {
        resumeRounds();
        app_.reset();
    }

    void cleanupTestCase() { GameBlockDBHelper::setDirectoryForTesting(QString()); }

    // A stake confirmed with Bet OK wins: the number blinks, Take blinks, Take claims once and
    // the balance is the backend's to the paisa.
    void betOkWinAndTake_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("spin");
        QTest::addColumn<QString>("held");
        QTest::newRow("Game3") << 3 << 17 << "Timeline 17" << "flash 17";
        QTest::newRow("Game4 00") << 4 << 37 << "Timeline 00" << "00 flash";
    }
    void betOkWinAndTake()
    {
        QFETCH(int, game);
        if (game == 3)
            betOkWinAndTakeOf<Game3>();
        else
            betOkWinAndTakeOf<Game4>();
    }

private:
    template <class G>
    void betOkWinAndTakeOf()
    {
        QFETCH(int, number);
        QFETCH(QString, spin);
        QFETCH(QString, held);
        QVERIFY(signIn(5000));
        auto *screen = openScreen<G>();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        auto &bets = lookup<RouletteBetCubit<G>>();
        QVERIFY(pauseWhileBettingOpen<G>());
        QCOMPARE(screen->messageLine()->text(), kPleaseBetText);

        bets.placeBet(number, 10);
        QTRY_VERIFY(screen->betOkButton()->handle().isBlinking());
        QCOMPARE(screen->totalBet()->text(), QStringLiteral("10"));
        nextWinner(G::id, winningNumberText(number));
        tap(screen->betOkButton());
        QVERIFY(roundFlags<G>().betsLocked);
        QVERIFY(!screen->betOkButton()->handle().isBlinking());
        QTRY_VERIFY(!storedTicket<G>().isEmpty());
        QCOMPARE(backendBalance(), 4990.0);
        QTRY_COMPARE(session().balance, 4990.0);

        resumeRounds();
        // The wheel overlay covers the draw; the wheel spins to the number at 0.
        QTRY_VERIFY_WITH_TIMEOUT(screen->isWheelEnlarged(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(playingTimeline<G>(), spin, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(roundFlags<G>().takePending, 15000);
        QVERIFY(screen->takeButton()->handle().isBlinking());
        QTRY_VERIFY(!screen->isWheelEnlarged());
        QCOMPARE(screen->messageLine()->text(), kYouWonText);
        const std::optional<QString> stored = test::awaitTask(GameBlockDBHelper::getGameValue(QString(G::blockKey)));
        QCOMPARE(stored.value_or(QString()), winningNumberText(number));
        QVERIFY(bets.blinkingNumbers().count(number));

        // The win stays through the next round: the wheel flashes the held number.
        QTRY_COMPARE_WITH_TIMEOUT(playingTimeline<G>(), held, 15000);
        QVERIFY(roundFlags<G>().takePending);

        const double before = session().balance;
        tap(screen->takeButton());
        QVERIFY(!roundFlags<G>().takePending);
        QVERIFY(!screen->takeButton()->handle().isBlinking());
        QTRY_COMPARE(session().balance, before + 360.0);
        QCOMPARE(backendBalance(), session().balance);
        QTRY_VERIFY(!test::awaitTask(GameBlockDBHelper::getGameValue(QString(G::blockKey))).has_value());
        QVERIFY(bets.state().numberBets.isEmpty());
        QVERIFY(lookup<PrevBlinkCubit<G>>().isBlinking());
        // A second Take claims nothing.
        tap(screen->takeButton());
        QTest::qWait(300);
        QCOMPARE(backendBalance(), session().balance);
    }
};

QTEST_MAIN(TestRouletteScreens)
#include "tst_roulettescreens.moc"
