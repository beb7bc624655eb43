#pragma once
// SerialIo over a real serial device (a COM port, a tty, or a pseudo-terminal) through
// QSerialPort: 8 data bits, odd parity, 1 stop bit, no flow control.
#include "SerialIo.h"

#include <QSerialPort>
#include <QString>

class QtSerialIo final : public SerialIo {
public:
    QtSerialIo() = default;
    ~QtSerialIo() override;

    // Opens the port; on failure returns a positive system error number and sets errorText.
    int open(const QString& portName, int baudRate);
    QString errorText() const { return m_errorText; }

    int write(const std::uint8_t* bytes, int count) override;
    int read(std::uint8_t* out, int count, int timeoutMs) override;
    void purge() override;
    void setStopFlag(const std::atomic<bool>* stop) override { m_stop = stop; }
    void discardInput() override;
    void drain(int timeoutMs) override;

private:
    QString systemText(int code) const;
    QSerialPort m_port;
    const std::atomic<bool>* m_stop = nullptr;
    QString m_errorText;
};
