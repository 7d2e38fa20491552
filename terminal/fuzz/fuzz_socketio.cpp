// One websocket text frame through the client's Engine.IO and Socket.IO decoders. A decoded packet
// must encode to a text that decodes to the same packet.
#include "fuzzinput.h"
#include "net/socketio/packet.h"

#include <cstdlib>

using namespace tarvo::socketio;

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
    return 0;
}
