#pragma once
// The serial side of the link: a local port (a COM port, a tty, a pseudo-terminal) through a
// SerialIo line, with the QJ Bus handshake of SerialExchange on it.
#include "LinkContext.h"
#include "LinkTransport.h"
#include "SerialIo.h"

#include <memory>

class SerialTransport final : public LinkTransport {
public:
    explicit SerialTransport(LinkContext& link) : m_link(link) {}

    int open(const QString& portName, int baudRate, int timeoutMs, int address) override;
    // Takes a line the caller opened (an in-memory line for fuzzing, for example).
    void adopt(std::unique_ptr<SerialIo> line, const QString& portName, int baudRate, int timeoutMs,
               int address);
    int close() override;
    int purge() override;
    bool isOpen() const override { return m_line != nullptr; }
    std::uint32_t commHandle() const override { return m_line ? 1u : 0u; }
    int exchange(int command) override;

private:
    LinkContext& m_link;
    std::unique_ptr<SerialIo> m_line; // the open port; null when closed
};
