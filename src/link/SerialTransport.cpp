#include "SerialTransport.h"

#include "LinkStatus.h"
#include "QJFrame.h"
#include "QtSerialIo.h"
#include "SerialExchange.h"

#include <algorithm>

namespace {

// How long a close waits for written bytes to leave: the line time of a whole packet (11 bits
// a byte with parity and stop bit) plus a margin, so even a slow line gets its last
// acknowledge out and a stuck one cannot hold the close.
int drainBoundMs(int baudRate)
{
    return 100 + qj::kMaxFrame * 11 * 1000 / std::max(baudRate, 300);
}

} // namespace

int SerialTransport::open(const QString& portName, int baudRate, int timeoutMs, int address)
{
    auto line = std::make_unique<QtSerialIo>();
    const int code = line->open(portName, baudRate);
    if (code != 0) {
        m_link.errorText = line->errorText();
        return code;
    }
    adopt(std::move(line), portName, baudRate, timeoutMs, address);
    return 0;
}

void SerialTransport::adopt(std::unique_ptr<SerialIo> line, const QString& portName, int baudRate,
                            int timeoutMs, int address)
{
    m_line = std::move(line);
    m_line->setStopFlag(&m_link.interrupted);
    m_link.rememberPort(portName, baudRate, timeoutMs, address);
}

int SerialTransport::close()
{
    // The acknowledge that ended the last exchange may still be on its way; purging here would
    // take it back, and the unit would count its reply as never received.
    if (m_line)
        m_line->drain(drainBoundMs(m_link.baudRate));
    m_line.reset();
    m_link.portName.clear();
    return 0;
}

int SerialTransport::purge()
{
    if (m_line)
        m_line->purge();
    return 0;
}

int SerialTransport::exchange(int command)
{
    // Command 0 carries a gateway's own control requests; on a serial line nothing is sent.
    if (command == 0 || !m_line)
        return 0;
    if (m_link.writePos > qj::kMaxData)
        return m_link.refuseLongRequest();
    const int status = SerialExchange(*m_line, m_link).run(command);
    if (status != 0) {
        // After a failure nothing on the line belongs to anything any more: the next exchange
        // starts clean in both directions.
        m_line->purge();
        m_link.errorText = LinkStatus::text(status);
    }
    return status;
}
