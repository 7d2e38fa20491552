// One websocket text frame through the client's Engine.IO and Socket.IO decoders. A decoded packet
// must encode to a text that decodes to the same packet. An event's payload then goes through every
// reader of a round event (countdown, socket error, the winning numbers of both game families).
#include "fuzzinput.h"
#include "net/socketio/packet.h"
#include "round/eventreaders.h"

#include <QJsonArray>

#include <cstdlib>

using namespace tarvo::socketio;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// A payload that does not read always says why.
template <class T>
void checkRead(const tarvo::EventRead<T> &read)
{
    if (const auto *unreadable = std::get_if<tarvo::UnreadableReply>(&read))
        require(!unreadable->reason.isEmpty());
}

void readEvent(const QJsonValue &payload)
{
    using namespace tarvo;
    checkRead(readCountdownEvent(payload));
    checkRead(readSocketErrorEvent(payload));
    checkRead(readWheelDrawEvent(payload));
    for (const std::optional<QString> &held : {std::optional<QString>(), std::optional<QString>(QStringLiteral("00"))}) {
        checkRead(readRouletteDrawEvent<Game3>(payload, held));
        const auto game4 = readRouletteDrawEvent<Game4>(payload, held);
        checkRead(game4);
        // A held number always stands instead of the event's.
        if (held && std::holds_alternative<QString>(game4))
            require(std::get<QString>(game4) == *held);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto frame = decodeEngineFrame(tarvo::fuzz::text(data, size));
    if (!frame)
        return 0;
    if (frame.value->type == EngineType::Open) {
        if (const auto open = decodeOpenHandshake(frame.value->data)) {
            if (open.value->pingIntervalMs <= 0 || open.value->pingTimeoutMs <= 0)
                std::abort();
        }
        return 0;
    }
    if (frame.value->type != EngineType::Message)
        return 0;
    const auto packet = decodePacket(frame.value->data);
    if (!packet) {
        if (packet.error.isEmpty())
            std::abort(); // a refusal always says why
        return 0;
    }
    const auto again = decodePacket(encodePacket(*packet.value));
    if (!again || !(*again.value == *packet.value))
        std::abort();
    if (packet.value->type == PacketType::Event && packet.value->data) {
        const QJsonArray args = packet.value->data->toArray();
        readEvent(args.size() > 1 ? args.at(1) : QJsonValue());
    }
    return 0;
}
