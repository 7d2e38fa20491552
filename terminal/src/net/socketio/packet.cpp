/*
 * Encodes and decodes the Engine.IO 4 and Socket.IO 5 text forms. An Engine.IO frame is a single
 * type digit followed by its data. A Socket.IO packet is a type digit, then for binary types an
 * attachment count and '-', then an optional namespace starting with '/' and ended by ',', an
 * optional decimal ack id, and an optional JSON payload. decodePacket() reads these parts in that
 * order, then checkPayload() checks the payload shape for the packet type. Every decoder returns a
 * Decoded holding either a value or an error text, never both. jsonText() and parseJsonText() let
 * QJsonDocument, which only takes objects and arrays at the top level, handle any JSON value.
 */
#include "net/socketio/packet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace tarvo::socketio {

namespace {

template <typename T>
Decoded<T> failure(const QString &error)
{
    return Decoded<T>{std::nullopt, error};
}

template <typename T>
Decoded<T> success(T value)
{
    return Decoded<T>{std::move(value), {}};
}

// Accepts only ASCII 0-9; QChar::isDigit would also accept digits of other scripts.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A whole, positive number of milliseconds that fits a timer.
std::optional<int> positiveMs(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // Rejects NaN (through the negated comparison), values below 1, and fractions such as 2.5. The
    // INT_MAX/4 cap keeps interval + timeout within an int.
    if (!(d >= 1) || d > std::numeric_limits<int>::max() / 4 || d != double(qint64(d)))
        return std::nullopt;
    return int(d);
}

QString checkPayload(const Packet &p)
{
    const auto &data = p.data;
    // Shape rules: CONNECT needs an object, DISCONNECT no payload, CONNECT_ERROR an object or a
    // text, events a non-empty array led by a non-reserved name, and acks an array.
    switch (p.type) {
    case PacketType::Connect:
        return data && data->isObject() ? QString() : QStringLiteral("CONNECT payload is not an object");
    case PacketType::Disconnect:
        return data ? QStringLiteral("DISCONNECT carries a payload") : QString();
    case PacketType::ConnectError:
        return data && (data->isObject() || data->isString())
                   ? QString()
                   : QStringLiteral("CONNECT_ERROR payload is neither an object nor a text");
    case PacketType::Event:
    case PacketType::BinaryEvent: {
        if (!data || !data->isArray() || data->toArray().isEmpty())
            return QStringLiteral("event payload is not a non-empty array");
        const QJsonValue name = data->toArray().first();
        if (!name.isString())
            return QStringLiteral("event name is not a text");
        if (isReservedEventName(name.toString()))
            return QStringLiteral("event name is reserved");
        return {};
    }
    case PacketType::Ack:
    case PacketType::BinaryAck:
        return data && data->isArray() ? QString() : QStringLiteral("ack payload is not an array");
    }
    return QStringLiteral("unknown packet type");
}

} // namespace

Decoded<EnginePacket> decodeEngineFrame(const QString &frame)
{
    if (frame.isEmpty())
        return failure<EnginePacket>(QStringLiteral("empty Engine.IO frame"));
    // Only the digits 0 to 6 are accepted; "2probe" decodes to type value 2 with data "probe".
    const QChar t = frame.at(0);
    if (t < QLatin1Char('0') || t > QLatin1Char('6'))
        return failure<EnginePacket>(QStringLiteral("unknown Engine.IO packet type"));
    return success(EnginePacket{EngineType(t.unicode() - '0'), frame.mid(1)});
}

QString encodeEngineFrame(EngineType type, const QString &data)
{
    return QString::number(int(type)) + data;
}

Decoded<OpenHandshake> decodeOpenHandshake(const QString &data)
{
    const auto parsed = parseJsonText(data);
    if (!parsed || !parsed.value->isObject())
        return failure<OpenHandshake>(QStringLiteral("open packet payload is not a JSON object"));
    const QJsonObject o = parsed.value->toObject();
    OpenHandshake h;
    h.sid = o.value(QLatin1String("sid")).toString();
    if (h.sid.isEmpty())
        return failure<OpenHandshake>(QStringLiteral("open packet without sid"));
    const auto interval = positiveMs(o.value(QLatin1String("pingInterval")));
    const auto timeout = positiveMs(o.value(QLatin1String("pingTimeout")));
    if (!interval || !timeout)
        return failure<OpenHandshake>(QStringLiteral("open packet with invalid ping settings"));
    h.pingIntervalMs = *interval;
    h.pingTimeoutMs = *timeout;
    const QJsonValue maxPayload = o.value(QLatin1String("maxPayload"));
    // maxPayload is optional, and when absent the OpenHandshake default stays. The 1e15 cap keeps
    // the qint64 conversion in range; a value that is present but not a number of at least 1 fails
    // the handshake.
    if (maxPayload.isDouble() && maxPayload.toDouble() >= 1)
        h.maxPayload = qint64(std::min(maxPayload.toDouble(), 1e15));
    else if (!maxPayload.isUndefined())
        return failure<OpenHandshake>(QStringLiteral("open packet with invalid maxPayload"));
    return success(h);
}

QString encodePacket(const Packet &packet)
{
    // A binary type with digit T, 1 attachment, namespace "/admin", ack id 12 and data ["a"]
    // encodes as T1-/admin,12["a"].
    QString out = QString::number(int(packet.type));
    if (packet.type == PacketType::BinaryEvent || packet.type == PacketType::BinaryAck)
        out += QString::number(packet.attachments) + QLatin1Char('-');
    // The root namespace is left out, as the decoder treats a missing namespace.
    if (!packet.nsp.isEmpty() && packet.nsp != QLatin1String("/"))
        out += packet.nsp + QLatin1Char(',');
    if (packet.ackId)
        out += QString::number(*packet.ackId);
    if (packet.data)
        out += jsonText(*packet.data);
    return out;
}

Decoded<Packet> decodePacket(const QString &text)
{
    if (text.isEmpty())
        return failure<Packet>(QStringLiteral("empty Socket.IO packet"));
    const QChar t = text.at(0);
    if (t < QLatin1Char('0') || t > QLatin1Char('6'))
        return failure<Packet>(QStringLiteral("unknown Socket.IO packet type"));
    Packet p;
    p.type = PacketType(t.unicode() - '0');
    qsizetype i = 1;

    if (p.type == PacketType::BinaryEvent || p.type == PacketType::BinaryAck) {
        // The count is the digits up to the dash. Six digits at most rule out overflow, and the
        // all-digit check rejects signs and spaces that toInt() would accept.
        const qsizetype dash = text.indexOf(QLatin1Char('-'), i);
        const QStringView count = QStringView(text).mid(i, dash < 0 ? 0 : dash - i);
        bool ok = false;
        const int n = count.size() <= 6 ? count.toInt(&ok) : 0;
        if (dash < 0 || !ok || n < 0 || !std::all_of(count.begin(), count.end(), isDigit))
            return failure<Packet>(QStringLiteral("invalid attachment count"));
        p.attachments = n;
        i = dash + 1;
    }

    // A namespace is read only when '/' comes right here. Without a comma, all the rest of the
    // text is the namespace.
    if (i < text.size() && text.at(i) == QLatin1Char('/')) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), i);
        const qsizetype end = comma < 0 ? text.size() : comma;
        p.nsp = text.mid(i, end - i);
        i = comma < 0 ? text.size() : comma + 1;
    }

    const qsizetype idStart = i;
    // The ack id is the longest run of ASCII digits at this point; JSON follows directly after it.
    while (i < text.size() && isDigit(text.at(i)))
        ++i;
    if (i > idStart) {
        // Beyond 15 digits the peer's own numbers lose precision; such an id cannot be ours.
        if (i - idStart > 15)
            return failure<Packet>(QStringLiteral("ack id too long"));
        p.ackId = QStringView(text).mid(idStart, i - idStart).toLongLong();
    }

    // All remaining text must be exactly one JSON value.
    if (i < text.size()) {
        auto data = parseJsonText(text.mid(i));
        if (!data)
            return failure<Packet>(QStringLiteral("invalid JSON payload: ") + data.error);
        p.data = *data.value;
    }

    if (const QString error = checkPayload(p); !error.isEmpty())
        return failure<Packet>(error);
    return success(std::move(p));
}

bool isReservedEventName(const QString &name)
{
    static const QStringList reserved{QStringLiteral("connect"),       QStringLiteral("connect_error"),
                                      QStringLiteral("disconnect"),    QStringLiteral("disconnecting"),
                                      QStringLiteral("newListener"),   QStringLiteral("removeListener")};
    return reserved.contains(name);
}

QString jsonText(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // Scalars: serialise inside an array and strip the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

Decoded<QJsonValue> parseJsonText(const QString &text)
{
    // QJsonDocument only takes objects and arrays at the top: wrap, then unwrap the one item.
    QJsonParseError error{};
    // The text 42 becomes [42], giving one item, 42. The text 1,2 gives two items and empty text
    // gives none, so both are rejected below.
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError)
        return failure<QJsonValue>(error.errorString());
    const QJsonArray array = doc.array();
    if (array.size() != 1)
        return failure<QJsonValue>(QStringLiteral("not exactly one JSON value"));
    return success(array.first());
}

} // namespace tarvo::socketio
