/*
 * Checks the socket.io codec functions on their own, with no sockets involved. decodeEngineFrame
 * and encodeEngineFrame handle the engine layer, a type digit followed by raw text.
 * decodeOpenHandshake reads the open payload, and decodePacket and encodePacket handle the
 * socket.io packet carried inside a message frame. jsonText and parseJsonText are tested for JSON
 * scalars. Each test is data-driven: a `_data` slot adds rows and the slot of the same name
 * fetches them. Each decoder returns a result that converts to bool, holds a pointer-like `value`
 * and holds an `error` text, which the tests require to be non-empty on failure.
 */
#include "net/socketio/packet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace tarvo::socketio;

// Needed so QTest::addColumn and QFETCH can carry these types.
Q_DECLARE_METATYPE(Packet)
Q_DECLARE_METATYPE(EnginePacket)

namespace {
// Dereferences the parse result without checking it; only ever given literal valid JSON.
QJsonValue json(const char *text)
{
    return *parseJsonText(QString::fromUtf8(text)).value;
}

// Defaults: namespace "/", no ack id, no attachments. The argument order differs from the field
// order of the Packet initialiser below.
Packet packet(PacketType type, std::optional<QJsonValue> data, QString nsp = QStringLiteral("/"),
              std::optional<qint64> ackId = std::nullopt, int attachments = 0)
{
    return Packet{type, std::move(nsp), ackId, attachments, std::move(data)};
}
} // namespace

class TestSocketIoPacket : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void engineFrames_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<EnginePacket>("expected");
        QTest::newRow("open") << QStringLiteral("0{\"sid\":\"a\"}") << true
                              << EnginePacket{EngineType::Open, QStringLiteral("{\"sid\":\"a\"}")};
        QTest::newRow("close") << QStringLiteral("1") << true << EnginePacket{EngineType::Close, {}};
        QTest::newRow("ping") << QStringLiteral("2") << true << EnginePacket{EngineType::Ping, {}};
        QTest::newRow("pong probe") << QStringLiteral("3probe") << true
                                    << EnginePacket{EngineType::Pong, QStringLiteral("probe")};
        // Only the engine type digit 4 is stripped; "2[\"a\"]" is left for decodePacket.
        QTest::newRow("message") << QStringLiteral("42[\"a\"]") << true
                                 << EnginePacket{EngineType::Message, QStringLiteral("2[\"a\"]")};
        QTest::newRow("noop") << QStringLiteral("6") << true << EnginePacket{EngineType::Noop, {}};
        // Invalid rows carry a default EnginePacket that is never compared.
        QTest::newRow("empty") << QString() << false << EnginePacket{};
        QTest::newRow("type 7") << QStringLiteral("7") << false << EnginePacket{};
        QTest::newRow("letter") << QStringLiteral("x42") << false << EnginePacket{};
        QTest::newRow("binary junk") << QString::fromLatin1("\x01\xff\x00", 3) << false << EnginePacket{};
    }
    void engineFrames()
    {
        QFETCH(QString, frame);
        QFETCH(bool, valid);
        QFETCH(EnginePacket, expected);
        const auto decoded = decodeEngineFrame(frame);
        QCOMPARE(bool(decoded), valid);
        if (valid) {
            QCOMPARE(*decoded.value, expected);
            // Encoding the expected packet must give back the exact input frame.
            QCOMPARE(encodeEngineFrame(expected.type, expected.data), frame);
        } else {
            QVERIFY(!decoded.error.isEmpty());
        }
    }

    void openHandshake_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<qint64>("maxPayload");
        QTest::newRow("server defaults")
            << QStringLiteral("{\"sid\":\"s1\",\"upgrades\":[],\"pingInterval\":25000,\"pingTimeout\":20000,"
                              "\"maxPayload\":1000000}")
            << true << 25000 << 20000 << qint64(1000000);
        // A missing maxPayload falls back to 1000000.
        QTest::newRow("no maxPayload") << QStringLiteral("{\"sid\":\"s1\",\"pingInterval\":300,\"pingTimeout\":200}")
                                       << true << 300 << 200 << qint64(1000000);
        QTest::newRow("not json") << QStringLiteral("{sid") << false << 0 << 0 << qint64(0);
        QTest::newRow("array") << QStringLiteral("[]") << false << 0 << 0 << qint64(0);
        QTest::newRow("no sid") << QStringLiteral("{\"pingInterval\":300,\"pingTimeout\":200}") << false << 0 << 0
                                << qint64(0);
        QTest::newRow("sid not text") << QStringLiteral("{\"sid\":5,\"pingInterval\":300,\"pingTimeout\":200}")
                                      << false << 0 << 0 << qint64(0);
        QTest::newRow("interval text") << QStringLiteral("{\"sid\":\"s\",\"pingInterval\":\"300\",\"pingTimeout\":200}")
                                       << false << 0 << 0 << qint64(0);
        // A ping interval must be positive; 0 is refused.
        QTest::newRow("interval zero") << QStringLiteral("{\"sid\":\"s\",\"pingInterval\":0,\"pingTimeout\":200}")
                                       << false << 0 << 0 << qint64(0);
        // Ping values must be whole numbers in range: 1e300 and 2.5 are both refused.
        QTest::newRow("timeout huge") << QStringLiteral("{\"sid\":\"s\",\"pingInterval\":300,\"pingTimeout\":1e300}")
                                      << false << 0 << 0 << qint64(0);
        QTest::newRow("timeout fraction") << QStringLiteral("{\"sid\":\"s\",\"pingInterval\":300,\"pingTimeout\":2.5}")
                                          << false << 0 << 0 << qint64(0);
        QTest::newRow("maxPayload text")
            << QStringLiteral("{\"sid\":\"s\",\"pingInterval\":300,\"pingTimeout\":200,\"maxPayload\":\"x\"}") << false
            << 0 << 0 << qint64(0);
    }
    void openHandshake()
    {
        QFETCH(QString, payload);
        QFETCH(bool, valid);
        const auto decoded = decodeOpenHandshake(payload);
        QCOMPARE(bool(decoded), valid);
        // Invalid rows return before fetching, so their zero columns are never read.
        if (!valid)
            return;
        QFETCH(int, interval);
        QFETCH(int, timeout);
        QFETCH(qint64, maxPayload);
        // Every valid row uses sid "s1".
        QCOMPARE(decoded.value->sid, QStringLiteral("s1"));
        QCOMPARE(decoded.value->pingIntervalMs, interval);
        QCOMPARE(decoded.value->pingTimeoutMs, timeout);
        QCOMPARE(decoded.value->maxPayload, maxPayload);
    }

    // Valid packets decode to the expected value and encode back to the same text.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Packet>("expected");
        QTest::newRow("connect with sid") << QStringLiteral("0{\"sid\":\"abc\"}")
                                          << packet(PacketType::Connect, json("{\"sid\":\"abc\"}"));
        QTest::newRow("connect to namespace") << QStringLiteral("0/admin,{\"token\":\"t\"}")
                                              << packet(PacketType::Connect, json("{\"token\":\"t\"}"),
                                                        QStringLiteral("/admin"));
        QTest::newRow("disconnect") << QStringLiteral("1") << packet(PacketType::Disconnect, std::nullopt);
        // A namespace is followed by a comma even when no payload follows.
        QTest::newRow("disconnect namespace") << QStringLiteral("1/admin,")
                                              << packet(PacketType::Disconnect, std::nullopt, QStringLiteral("/admin"));
        QTest::newRow("event with object")
            << QStringLiteral("2[\"countdown\",{\"countdown\":12}]")
            << packet(PacketType::Event, json("[\"countdown\",{\"countdown\":12}]"));
        // Digits after the type are the ack id: "21[" decodes to ack 1.
        QTest::newRow("event with ack id") << QStringLiteral("21[\"ev\",1]")
                                           << packet(PacketType::Event, json("[\"ev\",1]"), QStringLiteral("/"), 1);
        QTest::newRow("event scalars") << QStringLiteral("2[\"e\",\"42\",42,true,null,-1.5]")
                                       << packet(PacketType::Event, json("[\"e\",\"42\",42,true,null,-1.5]"));
        QTest::newRow("event non-ASCII") << QStringLiteral("2[\"e\",\"₹ Ünïcødé 😀\"]")
                                         << packet(PacketType::Event, json("[\"e\",\"₹ Ünïcødé 😀\"]"));
        // Order is type, namespace, comma, ack id 13, then the payload.
        QTest::newRow("namespaced event with ack")
            << QStringLiteral("2/x,13[\"e\"]") << packet(PacketType::Event, json("[\"e\"]"), QStringLiteral("/x"), 13);
        QTest::newRow("ack") << QStringLiteral("31[\"ok\"]")
                             << packet(PacketType::Ack, json("[\"ok\"]"), QStringLiteral("/"), 1);
        // The decoded object equals the expected one whatever the key order. QJsonObject keeps
        // keys sorted, so encoding writes "data" before "message", matching the text.
        QTest::newRow("connect error object")
            << QStringLiteral("4{\"data\":{\"code\":7},\"message\":\"denied\"}")
            << packet(PacketType::ConnectError, json("{\"message\":\"denied\",\"data\":{\"code\":7}}"));
        QTest::newRow("connect error namespace")
            << QStringLiteral("4/x,{\"message\":\"Invalid namespace\"}")
            << packet(PacketType::ConnectError, json("{\"message\":\"Invalid namespace\"}"), QStringLiteral("/x"));
        // A connect error may also be a plain JSON string.
        QTest::newRow("connect error text") << QStringLiteral("4\"denied\"")
                                            << packet(PacketType::ConnectError, QJsonValue(QStringLiteral("denied")));
        // "51-" means one attachment, then a dash; the placeholder object stays in the data
        // unchanged.
        QTest::newRow("binary event")
            << QStringLiteral("51-[\"ev\",{\"_placeholder\":true,\"num\":0}]")
            << packet(PacketType::BinaryEvent, json("[\"ev\",{\"_placeholder\":true,\"num\":0}]"), QStringLiteral("/"),
                      std::nullopt, 1);
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        QFETCH(Packet, expected);
        const auto decoded = decodePacket(text);
        // The decoder's error text is shown if the decode fails.
        QVERIFY2(decoded, qPrintable(decoded.error));
        QCOMPARE(*decoded.value, expected);
        QCOMPARE(encodePacket(expected), text);
    }

    void connectEncoding()
    {
        // Without data, a connect packet is only its type digit.
        QCOMPARE(encodePacket(packet(PacketType::Connect, std::nullopt)), QStringLiteral("0"));
        QCOMPARE(encodePacket(packet(PacketType::Connect, json("{\"token\":\"abc\"}"))),
                 QStringLiteral("0{\"token\":\"abc\"}"));
    }

    void malformed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("type 7") << QStringLiteral("7[\"e\"]");
        QTest::newRow("letter type") << QStringLiteral("e[\"e\"]");
        QTest::newRow("bad json") << QStringLiteral("2[\"e\",");
        // Anything after the single JSON value makes the packet invalid.
        QTest::newRow("trailing garbage") << QStringLiteral("2[\"e\"]xyz");
        QTest::newRow("two values") << QStringLiteral("2[\"e\"],[1]");
        QTest::newRow("event not array") << QStringLiteral("2{\"e\":1}");
        QTest::newRow("event empty array") << QStringLiteral("2[]");
        QTest::newRow("event no payload") << QStringLiteral("2");
        QTest::newRow("event name number") << QStringLiteral("2[1,2]");
        QTest::newRow("event name null") << QStringLiteral("2[null]");
        // Reserved event names are refused at decode time.
        QTest::newRow("event reserved connect") << QStringLiteral("2[\"connect\"]");
        QTest::newRow("event reserved disconnect") << QStringLiteral("2[\"disconnect\",\"x\"]");
        QTest::newRow("connect array") << QStringLiteral("0[1]");
        QTest::newRow("connect text") << QStringLiteral("0\"sid\"");
        QTest::newRow("disconnect payload") << QStringLiteral("1{}");
        // Type 4 with payload 5: a connect error must not be a number.
        QTest::newRow("connect error number") << QStringLiteral("45");
        QTest::newRow("connect error none") << QStringLiteral("4");
        QTest::newRow("ack object") << QStringLiteral("31{}");
        QTest::newRow("binary no dash") << QStringLiteral("51[\"e\"]");
        QTest::newRow("binary bad count") << QStringLiteral("5x-[\"e\"]");
        // An attachment count this large is refused.
        QTest::newRow("binary huge count") << QStringLiteral("599999999999-[\"e\"]");
        // A 16-digit ack id is refused even though it would fit in qint64.
        QTest::newRow("ack id too long") << QStringLiteral("21234567890123456[\"e\"]");
        QTest::newRow("nul bytes") << QString::fromLatin1("2\0\0\0", 4);
    }
    void malformed()
    {
        QFETCH(QString, text);
        const auto decoded = decodePacket(text);
        QVERIFY(!decoded);
        QVERIFY(!decoded.error.isEmpty());
    }

    void scalarsRoundTrip_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("number") << QJsonValue(42) << QStringLiteral("42");
        // Quotes keep the text "42" apart from the number 42 in both directions.
        QTest::newRow("numeric text") << QJsonValue(QStringLiteral("42")) << QStringLiteral("\"42\"");
        QTest::newRow("true") << QJsonValue(true) << QStringLiteral("true");
        QTest::newRow("null") << QJsonValue() << QStringLiteral("null");
        // The inner quote is escaped with a backslash.
        QTest::newRow("quote") << QJsonValue(QStringLiteral("a\"b")) << QStringLiteral("\"a\\\"b\"");
    }
    void scalarsRoundTrip()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        // jsonText serialises bare scalars too, not only arrays and objects.
        QCOMPARE(jsonText(value), text);
        const auto parsed = parseJsonText(text);
        QVERIFY(parsed);
        QCOMPARE(*parsed.value, value);
    }
};

QTEST_GUILESS_MAIN(TestSocketIoPacket)
#include "tst_socketiopacket.moc"
