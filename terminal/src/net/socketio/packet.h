#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// Wire codecs of Engine.IO 4 (one packet per websocket text frame) and Socket.IO 5 (inside
// Engine.IO "message" packets). Pure functions: malformed input gives an error text, never a throw.
namespace tarvo::socketio {

template <typename T>
struct Decoded {
    std::optional<T> value;
    QString error; // set when value is empty

    explicit operator bool() const { return value.has_value(); }
};

enum class EngineType { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6 };

struct EnginePacket {
    EngineType type = EngineType::Noop;
    QString data;

    bool operator==(const EnginePacket &) const = default;
};

Decoded<EnginePacket> decodeEngineFrame(const QString &frame);
QString encodeEngineFrame(EngineType type, const QString &data = {});

// Payload of the server's open packet.
struct OpenHandshake {
    QString sid;
    int pingIntervalMs = 25000;
    int pingTimeoutMs = 20000;
    qint64 maxPayload = 1000000;
};

Decoded<OpenHandshake> decodeOpenHandshake(const QString &data);

enum class PacketType { Connect = 0, Disconnect = 1, Event = 2, Ack = 3, ConnectError = 4, BinaryEvent = 5, BinaryAck = 6 };

struct Packet {
    PacketType type = PacketType::Event;
    QString nsp = QStringLiteral("/");
    std::optional<qint64> ackId;
    int attachments = 0;             // binary types only
    std::optional<QJsonValue> data;  // empty: no payload on the wire

    bool operator==(const Packet &) const = default;
};

// The Socket.IO packet inside an Engine.IO message (without the leading "4").
QString encodePacket(const Packet &packet);
// Also checks the payload's shape for the type (an event is a non-empty array led by its name).
Decoded<Packet> decodePacket(const QString &text);

// Event names that user code may not send and that the peer may not deliver as events.
bool isReservedEventName(const QString &name);

// Compact JSON text of any value, scalars included.
QString jsonText(const QJsonValue &value);
// Parses any JSON value, scalars included.
Decoded<QJsonValue> parseJsonText(const QString &text);

} // namespace tarvo::socketio
