/*
 * Integration tests for each of the four games' round queries: last ten results, draw date and
 * time, daily x-value counts and the last-bet check. They run against a reference backend that
 * initTestCase starts once. Most tests inject a reply or failure for a route with backend_.fail,
 * await the query, and then judge the cubit by its state variant and by how many states it
 * emitted, as counted by Emissions. test::withGame turns a data-row game number into a type G, so
 * one templated body covers every game, and path<G> builds that game's route. Retry tests count
 * only requests made after the backend_.requestCount() value taken just before the query.
 */
#include "awaittask.h"
#include "backendsession.h"
#include "gamedispatch.h"
#include "round/roundqueries.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace tarvo;

namespace {

// Builds one last-results record with a fixed roundId and drawDate. Passing an undefined
// QJsonValue leaves that field out entirely, which is how a row makes a record that lacks drawTime
// rather than one that holds null.
QJsonObject record(const QJsonValue &drawTime, const QJsonValue &xValue, const QJsonValue &winner)
{
    QJsonObject r{{"roundId", 9}, {"drawDate", "2026-01-02"}};
    if (!drawTime.isUndefined())
        r.insert("drawTime", drawTime);
    if (!xValue.isUndefined())
        r.insert("xValue", xValue);
    if (!winner.isUndefined())
        r.insert("winner", winner);
    return r;
}

// Wraps data in the envelope of a successful reply: success true, a message and the payload under
// data.
QJsonObject results(const QJsonValue &data) { return {{"success", true}, {"message", "ok"}, {"data", data}}; }

// Appends the game type's numeric id to a route prefix; for example, an id of 6 turns
// "/api/game/last10Results/" into "/api/game/last10Results/6".
template <class G>
QString path(const char *prefix)
{
    return QLatin1String(prefix) + QString::number(G::id);
}

// Counts the emissions of a container.
template <class C>
struct Emissions {
    // The lambda captures this, so an Emissions must stay where it was constructed. count is
    // declared before sub, so it is already zero when the subscription is made, and holding the
    // Subscription as a member keeps it listening for the object's lifetime.
    explicit Emissions(C &c) : sub(c.listen([this](const typename C::StateType &) { ++count; })) {}
    int count = 0;
    Subscription sub;
};

// Picks which query a status401 data row exercises.
enum class Query { Last10, DrawTime, XValue };

} // namespace

// Registers Query with the meta-type system so QTest::addColumn<Query> and QFETCH can carry it.
Q_DECLARE_METATYPE(Query)

// The round queries against the reference backend, with injected replies and failures.
class TestRoundQueries : public QObject {
    Q_OBJECT
    test::BackendSession backend_;

private Q_SLOTS:
    void initTestCase()
    {
        // Every test needs a running backend and a signed-in session; a failed start stops the run
        // and reports the backend's error.
        QVERIFY2(backend_.start(), qPrintable(backend_.error()));
        QVERIFY(!backend_.login().isEmpty());
    }

    void lastResultsReadEveryRecordStrictly_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("outcome"); // loaded, error or unchanged

        // Two well-formed records, reused by the loaded and success-false rows.
        const QJsonArray good{record("10:05", 2, "7"), record("10:04", 1, "3")};
        QJsonArray tenWithoutOneDrawTime;
        for (int i = 0; i < 10; ++i)
            tenWithoutOneDrawTime.append(record(i == 6 ? QJsonValue(QJsonValue::Undefined) : QJsonValue("10:00"), 1, "4"));
        // Each of the fourteen cases is added once per game, giving names such as "Game3 empty
        // list".
        for (int game = 1; game <= 4; ++game) {
            auto row = [&](const char *name, int status, const QJsonObject &reply, const char *outcome) {
                QTest::addRow("Game%d %s", game, name) << game << status << reply << QString::fromLatin1(outcome);
            };
            row("two records", 200, results(good), "loaded");
            row("empty list", 200, results(QJsonArray{}), "loaded");
            // From here down to "data not a list", the envelope reports success but the content
            // breaks a type rule, such as an xValue that is null, text or fractional, so the cubit
            // must emit its error state.
            row("one of ten without drawTime", 200, results(tenWithoutOneDrawTime), "error");
            row("xValue null", 200, results(QJsonArray{record("10:05", 2, "7"), record("10:04", QJsonValue::Null, "3")}), "error");
            row("xValue as text", 200, results(QJsonArray{record("10:05", "2", "7")}), "error");
            row("xValue with a fraction", 200, results(QJsonArray{record("10:05", 2.5, "7")}), "error");
            row("winner as number", 200, results(QJsonArray{record("10:05", 2, 7)}), "error");
            row("drawTime as number", 200, results(QJsonArray{record(1005, 2, "7")}), "error");
            row("element not an object", 200, results(QJsonArray{"7"}), "error");
            row("data not a list", 200, results(QJsonObject{{"winner", "7"}}), "error");
            // From here down, the reply is not a success: success is false or not a JSON boolean,
            // or the status is not 200. The cubit must neither emit nor leave its initial state.
            row("success false", 200, QJsonObject{{"success", false}, {"data", good}}, "unchanged");
            row("success as text", 200, QJsonObject{{"success", "true"}, {"data", good}}, "unchanged");
            row("status 500", 500, QJsonObject{{"success", false}, {"message", "down"}}, "unchanged");
            row("status 404", 404, QJsonObject{{"success", false}}, "unchanged");
        }
    }

    void lastResultsReadEveryRecordStrictly()
    {
        QFETCH(int, game);
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, outcome);
        test::withGame(game, [&]<class G>() {
            Last10dataCubit<G> cubit;
            // Emissions is attached before the query runs, so a count of 0 means the query emitted
            // nothing at all.
            Emissions emissions(cubit);
            backend_.fail("GET", path<G>("/api/game/last10Results/"), status, reply);
            test::awaitTask(cubit.fetchLast10Results());

            if (outcome == "unchanged") {
                QCOMPARE(emissions.count, 0);
                QVERIFY(std::holds_alternative<Last10dataInitial<G>>(cubit.state()));
            } else if (outcome == "error") {
                QCOMPARE(emissions.count, 1);
                QVERIFY(std::holds_alternative<SkyduelErrorState<G>>(cubit.state()));
            } else {
                QCOMPARE(emissions.count, 1);
                const auto *loaded = std::get_if<Last10dataStateLoaded<G>>(&cubit.state());
                QVERIFY(loaded);
                // The expected records are read back from the injected reply, so the same check
                // serves both the two-record row and the empty-list row.
                const QJsonArray data = reply.value("data").toArray();
                QCOMPARE(loaded->data.size(), data.size());
                for (int i = 0; i < data.size(); ++i) {
                    QCOMPARE(loaded->data[i].winner, data[i]["winner"].toString());
                    // Only wheel games carry xValue in their loaded records; other games compare
                    // winners alone.
                    if constexpr (WheelGame<G>)
                        QCOMPARE(loaded->data[i].xValue, data[i]["xValue"].toInt());
                }
            }
        });
    }

    // A failed query keeps the last good answer on show.
    void failedQueryKeepsThePreviousState()
    {
        game4Last10dataCubit cubit;
        // This first reply loads one record with winner "00", so there is a previous good state to
        // protect.
        backend_.fail("GET", "/api/game/last10Results/6", 200, results(QJsonArray{record("10:05", 1, "00")}));
        test::awaitTask(cubit.fetchLast10Results());
        const auto *loaded = std::get_if<game4Last10dataStateLoaded>(&cubit.state());
        QVERIFY(loaded);
        QCOMPARE(loaded->data.value(0).winner, "00");

        // Counting starts only after the load, so the two failures below are what must produce
        // zero emissions.
        Emissions emissions(cubit);
        // A 500 without a body, then a 200 whose success is false; neither may replace the loaded
        // data.
        backend_.fail("GET", "/api/game/last10Results/6", 500);
        test::awaitTask(cubit.fetchLast10Results());
        backend_.fail("GET", "/api/game/last10Results/6", 200, QJsonObject{{"success", false}});
        test::awaitTask(cubit.fetchLast10Results());
        QCOMPARE(emissions.count, 0);
        QCOMPARE(std::get<game4Last10dataStateLoaded>(cubit.state()).data.value(0).winner, "00");
    }

    void realRepliesLoadEveryQuery_data()
    {
        QTest::addColumn<int>("game");
        for (int game = 1; game <= 4; ++game)
            QTest::addRow("Game%d", game) << game;
    }

    // No reply is injected here, so each query gets the reference backend's own answer; only shape
    // and format are checked, not values.
    void realRepliesLoadEveryQuery()
    {
        QFETCH(int, game);
        test::withGame(game, [&]<class G>() {
            Last10dataCubit<G> last10;
            test::awaitTask(last10.fetchLast10Results());
            const auto *results = std::get_if<Last10dataStateLoaded<G>>(&last10.state());
            QVERIFY(results);
            // The backend may hold fewer than ten rounds, so only an upper bound is checked.
            QVERIFY(results->data.size() <= 10);

            DrawtimeDateCubit<G> drawTime;
            test::awaitTask(drawTime.fetchDrawDateAndTime());
            const auto *when = std::get_if<DrawtimeDateStateLoaded<G>>(&drawTime.state());
            QVERIFY(when);
            // drawDate must parse as yyyy-MM-dd and drawTime as HH:mm; a failure message prints
            // the value received.
            QVERIFY2(QDate::fromString(when->drawDate, "yyyy-MM-dd").isValid(), qPrintable(when->drawDate));
            QVERIFY2(QTime::fromString(when->drawTime, "HH:mm").isValid(), qPrintable(when->drawTime));

            // X-value counts exist only for wheel games, so other games skip this query at compile
            // time.
            if constexpr (WheelGame<G>) {
                XvalueCountCubit<G> counts;
                test::awaitTask(counts.getXValueCount());
                const auto *loaded = std::get_if<XvalueCountStateLoaded<G>>(&counts.state());
                QVERIFY(loaded);
                QVERIFY(loaded->count2X >= 0 && loaded->count3X >= 0 && loaded->count4X >= 0);
            }
        });
    }

    void drawTimeAndCountsReadTheirFields()
    {
        Game2DrawtimeDateCubit drawTime;
        backend_.fail("GET", "/api/game/getGameDrawTimeAndDate/2", 200,
                      results(QJsonObject{{"drawDate", "2026-03-04"}, {"drawTime", "17:45"}}));
        test::awaitTask(drawTime.fetchDrawDateAndTime());
        const auto *when = std::get_if<Game2DrawtimeDateStateLoaded>(&drawTime.state());
        QVERIFY(when);
        QCOMPARE(when->drawDate, "2026-03-04");
        QCOMPARE(when->drawTime, "17:45");

        // A field of the wrong type changes nothing (no error state for these queries).
        Emissions emissions(drawTime);
        // Same reply as above except that drawTime is a number; the cubit must stay on its earlier
        // loaded state.
        backend_.fail("GET", "/api/game/getGameDrawTimeAndDate/2", 200,
                      results(QJsonObject{{"drawDate", "2026-03-04"}, {"drawTime", 1745}}));
        test::awaitTask(drawTime.fetchDrawDateAndTime());
        QCOMPARE(emissions.count, 0);

        Game1XvalueCountCubit counts;
        // Each count sits in its own nested object under a key such as "2Xcount". The distinct
        // values 5, 2 and 0 make a swap between fields visible.
        const QJsonObject data{{"x2ValueCountToday", QJsonObject{{"2Xcount", 5}}},
                               {"x3ValueCountToday", QJsonObject{{"3Xcount", 2}}},
                               {"x4ValueCountToday", QJsonObject{{"4Xcount", 0}}}};
        backend_.fail("GET", "/api/game/getXValueCountToday/1", 200, results(data));
        test::awaitTask(counts.getXValueCount());
        const auto *loaded = std::get_if<Game1XvalueCountStateLoaded>(&counts.state());
        QVERIFY(loaded);
        QCOMPARE(loaded->count2X, 5);
        QCOMPARE(loaded->count3X, 2);
        QCOMPARE(loaded->count4X, 0);

        Emissions countEmissions(counts);
        QJsonObject broken = data;
        // One count given as the text "2" instead of a number must make the whole reply be
        // ignored.
        broken["x3ValueCountToday"] = QJsonObject{{"3Xcount", "2"}};
        backend_.fail("GET", "/api/game/getXValueCountToday/1", 200, results(broken));
        test::awaitTask(counts.getXValueCount());
        QCOMPARE(countEmissions.count, 0);
    }

    void status401RefreshesOnceAndRepeatsOnce_data()
    {
        QTest::addColumn<Query>("query");
        QTest::addColumn<int>("game");
        QTest::addColumn<int>("failures");
        // Rows run with one 401, where the repeat succeeds, and with two 401s, where the repeat
        // fails too.
        for (int failures : {1, 2}) {
            for (int game = 1; game <= 4; ++game) {
                QTest::addRow("last results Game%d, %d x 401", game, failures) << Query::Last10 << game << failures;
                QTest::addRow("draw time Game%d, %d x 401", game, failures) << Query::DrawTime << game << failures;
            }
            // Only games 1 and 2 get x-value rows; for other games the constexpr branch below
            // would do nothing.
            for (int game = 1; game <= 2; ++game)
                QTest::addRow("x-value counts Game%d, %d x 401", game, failures) << Query::XValue << game << failures;
        }
    }

    // One refresh and one repeat; a second 401 ends the query without a change.
    void status401RefreshesOnceAndRepeatsOnce()
    {
        QFETCH(Query, query);
        QFETCH(int, game);
        QFETCH(int, failures);
        test::withGame(game, [&]<class G>() {
            if (query == Query::Last10) {
                Last10dataCubit<G> cubit;
                check401(cubit, path<G>("/api/game/last10Results/"), failures, [&] { return cubit.fetchLast10Results(); },
                         [&] { return std::holds_alternative<Last10dataStateLoaded<G>>(cubit.state()); });
            } else if (query == Query::DrawTime) {
                DrawtimeDateCubit<G> cubit;
                check401(cubit, path<G>("/api/game/getGameDrawTimeAndDate/"), failures,
                         [&] { return cubit.fetchDrawDateAndTime(); },
                         [&] { return std::holds_alternative<DrawtimeDateStateLoaded<G>>(cubit.state()); });
            } else if constexpr (WheelGame<G>) {
                // Reached only for wheel games and only when query is XValue, since the other two
                // values are handled above.
                XvalueCountCubit<G> cubit;
                check401(cubit, path<G>("/api/game/getXValueCountToday/"), failures, [&] { return cubit.getXValueCount(); },
                         [&] { return std::holds_alternative<XvalueCountStateLoaded<G>>(cubit.state()); });
            }
        });
    }

    void otherFailuresAreNotRepeated()
    {
        Game1Last10dataCubit cubit;
        // A 503 is not an expired session: no refresh-token request may follow, and the route is
        // asked only once.
        backend_.fail("GET", "/api/game/last10Results/1", 503, QJsonObject{{"success", false}});
        const int from = backend_.requestCount();
        test::awaitTask(cubit.fetchLast10Results());
        QCOMPARE(backend_.requestsTo("POST", "/api/auth/refresh-token", from), 0);
        QCOMPARE(backend_.requestsTo("GET", "/api/game/last10Results/1", from), 1);
        // The failure leaves the cubit in its initial state, not an error state.
        QVERIFY(std::holds_alternative<Game1Last10dataInitial>(cubit.state()));
    }

    void lastBetReplies_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("outcome"); // loaded, losing or unchanged
        QTest::addColumn<QString>("winAmount");
        QTest::addColumn<QString>("ticketId");

        // A losing ticket: success false, winAmount 0 and ticket id "77". Later rows vary this
        // shape.
        const QJsonObject lost{{"success", false}, {"message", "The last ticket did not win"},
                               {"data", QJsonObject{{"winAmount", 0}, {"ticketId", "77"}}}};
        for (int game = 1; game <= 4; ++game) {
            auto row = [&](const char *name, const QJsonObject &reply, const char *outcome, const char *winAmount = "",
                           const char *ticketId = "") {
                QTest::addRow("Game%d %s", game, name)
                    << game << reply << QString::fromLatin1(outcome) << QString::fromLatin1(winAmount)
                    << QString::fromLatin1(ticketId);
            };
            // success true with exactly the message "Last bet is claimed" is the one success reply
            // that leads to the losing-sound state.
            row("claimed", QJsonObject{{"success", true}, {"message", "Last bet is claimed"}}, "losing");
            row("loss with winAmount 0", lost, "loaded", "0", "77");
            // winAmount given as text is kept as is, while a number is turned into text, so 1800.5
            // appears as "1800.5".
            row("win as text", QJsonObject{{"success", false}, {"message", "A win"},
                                           {"data", QJsonObject{{"winAmount", "1800.50"}, {"ticketId", "T-9"}}}},
                "loaded", "1800.50", "T-9");
            row("win as number", QJsonObject{{"success", false}, {"message", "A win"},
                                             {"data", QJsonObject{{"winAmount", 1800.5}, {"ticketId", "T-9"}}}},
                "loaded", "1800.5", "T-9");
        }
        // The unchanged rows run only for game 1 and have no game prefix. Each breaks one rule,
        // such as a missing message, null data, a numeric ticketId or success given as text.
        auto row = [&](const char *name, const QJsonObject &reply) {
            QTest::newRow(name) << 1 << reply << QStringLiteral("unchanged") << QString() << QString();
        };
        row("success true, other message", QJsonObject{{"success", true}, {"message", "ok"}});
        row("success true, no message", QJsonObject{{"success", true}});
        row("success false, no message", QJsonObject{{"success", false}, {"data", lost["data"]}});
        row("success false, no data", QJsonObject{{"success", false}, {"message", "No open ticket"}});
        row("data null", QJsonObject{{"success", false}, {"message", "x"}, {"data", QJsonValue::Null}});
        row("ticketId a number", QJsonObject{{"success", false}, {"message", "x"},
                                              {"data", QJsonObject{{"winAmount", 0}, {"ticketId", 77}}}});
        row("success as text", QJsonObject{{"success", "false"}, {"message", "x"}, {"data", lost["data"]}});
        row("message not text", QJsonObject{{"success", true}, {"message", 5}});
    }

    void lastBetReplies()
    {
        QFETCH(int, game);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, outcome);
        QFETCH(QString, winAmount);
        QFETCH(QString, ticketId);
        test::withGame(game, [&]<class G>() {
            ChecklastbetCubit<G> check;
            Emissions emissions(check);
            backend_.fail("GET", path<G>("/api/game/checkLastBet/"), 200, reply);
            test::awaitTask(check.checkLastBetData());
            if (outcome == "unchanged") {
                QCOMPARE(emissions.count, 0);
            } else if (outcome == "losing") {
                QCOMPARE(emissions.count, 1);
                QVERIFY(std::holds_alternative<CheckLastBetLosingSoundState<G>>(check.state()));
            } else {
                QCOMPARE(emissions.count, 1);
                const auto *loaded = std::get_if<ChecklastbetStateLoaded<G>>(&check.state());
                QVERIFY(loaded);
                QCOMPARE(loaded->winAmount, winAmount);
                QCOMPARE(loaded->ticketId, ticketId);
                // A loaded state keeps success false from the reply, whether the ticket won or
                // lost.
                QCOMPARE(loaded->success, false);
            }
            // resetCheckLastBet emits the initial state, so the count ends one higher than after
            // the query: 1 for unchanged rows, 2 otherwise.
            check.resetCheckLastBet();
            QVERIFY(std::holds_alternative<ChecklastbetStateInitial<G>>(check.state()));
            QCOMPARE(emissions.count, outcome == "unchanged" ? 1 : 2);
        });
    }

    // The backend's own answer without a ticket: a loaded "nothing open" (empty ticket id) for every game.
    void lastBetRealReplies_data()
    {
        QTest::addColumn<int>("game");
        for (int game = 1; game <= 4; ++game)
            QTest::addRow("Game%d", game) << game;
    }

    void lastBetRealReplies()
    {
        QFETCH(int, game);
        test::withGame(game, [&]<class G>() {
            ChecklastbetCubit<G> check;
            Emissions emissions(check);
            // With no injected reply, the backend has no open ticket for this session.
            test::awaitTask(check.checkLastBetData());
            QCOMPARE(emissions.count, 1);
            const auto *state = std::get_if<ChecklastbetStateLoaded<G>>(&check.state());
            QVERIFY(state);
            // That nothing-open answer loads as winAmount "0" with an empty ticket id.
            QCOMPARE(state->winAmount, "0");
            QCOMPARE(state->ticketId, QString());
        });
    }

    void lastBetRepeatsOnceAfterAnyHttpFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("failures");
        // Covers 401, 500 and 404, each failing once or twice in a row.
        for (int status : {401, 500, 404})
            for (int failures : {1, 2})
                QTest::addRow("%d x %d", failures, status) << status << failures;
    }

    void lastBetRepeatsOnceAfterAnyHttpFailure()
    {
        QFETCH(int, status);
        QFETCH(int, failures);
        Game2ChecklastbetCubit check;
        Emissions emissions(check);
        // The injected failure is given failures times, so with 2 the repeat fails as well.
        backend_.fail("GET", "/api/game/checkLastBet/2", status, QJsonObject{{"success", false}, {"message", "no"}},
                      failures);
        const int from = backend_.requestCount();
        test::awaitTask(check.checkLastBetData());
        // Unlike the other queries, the last-bet check refreshes the token and repeats once after
        // any HTTP failure, not only 401; exactly one refresh and two requests must follow.
        QCOMPARE(backend_.requestsTo("POST", "/api/auth/refresh-token", from), 1);
        QCOMPARE(backend_.requestsTo("GET", "/api/game/checkLastBet/2", from), 2);
        // After one failure the repeat gets the real answer: nothing open.
        QCOMPARE(emissions.count, failures == 1 ? 1 : 0);
    }

private:
    // Shared body of the 401 tests: run starts the query, and loaded reports whether the cubit
    // reached its loaded state.
    template <class C, class Run, class Loaded>
    void check401(C &cubit, const QString &route, int failures, Run run, Loaded loaded)
    {
        Emissions emissions(cubit);
        // The 401 carries an expired-token message and is injected failures times.
        backend_.fail("GET", route, 401, QJsonObject{{"success", false}, {"message", "Token expired"}}, failures);
        const int from = backend_.requestCount();
        test::awaitTask(run());
        QCOMPARE(backend_.requestsTo("POST", "/api/auth/refresh-token", from), 1);
        QCOMPARE(backend_.requestsTo("GET", route, from), 2);
        // With one 401, the repeat after the refresh succeeds, giving one emission and a loaded
        // state. With two, the query ends after its single repeat with no emission.
        QCOMPARE(emissions.count, failures == 1 ? 1 : 0);
        QCOMPARE(loaded(), failures == 1);
    }
};

// Runs the tests with a non-GUI application object; the moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestRoundQueries)
#include "tst_roundqueries.moc"
