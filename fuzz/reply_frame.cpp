// Fuzz target: arbitrary bytes as a unit's answer to one request, through the link's reply
// path and the generator model's decoders. Byte 0 picks the command and what runs, byte 1
// the request length; the rest is what the unit "sends".
#include "CDevice.h"
#include "LinkStatus.h"
#include "ScriptedLine.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t selector = data[0];
    const int requestLength = data[1];
    auto line = std::make_unique<ScriptedLine>(data + 2, size - 2);
    // One device for the whole run: building one scans the system's serial ports, which would
    // cost more than the input itself.
    static CDevice device;
    device.Close();
    device.OpenWith(std::move(line), QStringLiteral("fuzz"), 19200, 0, 1);

    int status = 0;
    switch (selector % 4) {
    case 0: {
        std::uint8_t request[300] = {};
        device.PutData(request, requestLength);
        status = device.Execute(128 + selector / 4 * 2 - 64); // set and read commands alike
        break;
    }
    case 1: status = device.IdentifyUnit(); break;
    case 2: {
        QString model;
        status = device.GetModel(model);
        break;
    }
    case 3: status = device.IsOutputOn(); break;
    }

    // A reply never claims more than a packet can hold, and every failure is one of the
    // link's own codes with its text.
    if (device.ReplyLength() < 0 || device.ReplyLength() > 255)
        std::abort();
    if (status < 0 && (status < -6 || LinkStatus::text(status).isEmpty()))
        std::abort();
    std::uint8_t reply[CQJBus::kBufferSize];
    device.GetData(reply, device.ReplyLength());
    return 0;
}
