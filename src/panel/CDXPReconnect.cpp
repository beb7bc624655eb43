// Automatic reconnect: a unit that went away (cable pulled, unit restarted, gateway dropped)
// is looked for again on the same port or gateway, and reading resumes without a click when
// it answers as the same type of unit.
#include "CDXP.h"

#include "CDevice.h"
#include "LinkStatus.h"
#include "Numbers.h"
#include "TSettingsForm.h"

#include <QTimer>

namespace {
QString reconnectingText(int tries)
{
    return QStringLiteral("Link lost \u2014 reconnecting (%1)").arg(tries);
}
} // namespace

void CDXP::rememberTarget()
{
    m_target.valid = true;
    m_target.mode = Mode;
    m_target.host = m_linkState.GatewayConnected() ? m_linkState.GatewayAddress() : QString();
    m_target.port = Mode == ConnMode::Gateway ? QString() : m_linkState.PortName();
    m_target.unitType = m_device->UnitType;
}

bool CDXP::startReconnect()
{
    if (m_reconnecting)
        return true;
    if (!m_settings || !m_settings->AutoReconnect || !m_target.valid || Demo)
        return false;
    // Whatever is left of the link goes: a vanished port must be opened afresh, and a
    // gateway connection that is still up may lead to nothing.
    DisconnectNow();
    if (!m_target.host.isEmpty())
        OnLink([this] { return m_device->SetGateway(QString()); }, LinkThread::Priority::Operator);
    m_reconnecting = true;
    m_reconnectTries = 0;
    if (!m_reconnectTimer) {
        m_reconnectTimer = new QTimer(this);
        m_reconnectTimer->setObjectName(QStringLiteral("ReconnectTimer"));
        m_reconnectTimer->setInterval(ReconnectIntervalMs);
        connect(m_reconnectTimer, &QTimer::timeout, this, &CDXP::reconnectTick);
    }
    m_reconnectTimer->start();
    UpdateControls();
    emit unitInfoChanged(reconnectingText(0));
    emit reconnectingChanged(true);
    return true;
}

void CDXP::stopReconnect()
{
    if (!m_reconnecting)
        return;
    m_reconnecting = false;
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    emit reconnectingChanged(false);
}

void CDXP::reconnectTick()
{
    // One attempt at a time; an attempt waits on the link with the window alive, so the next
    // tick may come while it runs.
    if (!m_reconnecting || m_inReconnectTick || m_connecting)
        return;
    m_inReconnectTick = true;
    ++m_reconnectTries;
    emit unitInfoChanged(reconnectingText(m_reconnectTries));
    const int generation = m_generation;
    const TSettingsForm& s = *m_settings;
    const Target target = m_target;
    const int baud = ui::TextToInt(s.BaudRate);
    // A gateway that does not answer is given up on within one interval, so the count in
    // the status bar keeps going.
    const int connectLimit = ReconnectIntervalMs;
    const int opened = OnLink([&] {
        if (!target.host.isEmpty()) {
            if (m_device->SetGateway(target.host) != 0)
                return LinkStatus::GatewayError;
            m_device->SetGatewayWaits(kGatewayWaitMs, std::max(100, s.Timeout));
            if (const int code = m_device->ConnectGateway(s.TCPPort, connectLimit); code != 0)
                return code;
            if (target.port.isEmpty())
                return 0; // a single-unit gateway is the unit's own interface
        }
        return m_device->Open(target.port, baud, s.Timeout, s.Addr);
    });
    bool resumed = false;
    if (m_reconnecting && generation == m_generation && opened == 0) {
        const int id = OnLink([this] { return m_device->IdentifyUnit(); });
        if (m_reconnecting && generation == m_generation && id == 0 && m_device->UnitType == target.unitType) {
            stopReconnect();
            ++m_generation; // a new connection: nothing from the lost one counts here
            ReadErrorCount = 0;
            m_lastFailure = {};
            const int gen = m_generation;
            const bool configured = m_flows.ConfigureFromUnit() >= 0;
            if (gen == m_generation) {
                UpdateControls();
                if (configured) {
                    SetReadTimer(true);
                    resumed = true;
                } else {
                    startReconnect(); // it answered but could not be set up: keep looking
                }
            }
        }
    }
    if (!resumed && m_reconnecting && generation == m_generation) {
        // Not there yet (or another unit answered): leave the line free for the next try.
        OnLink(
            [this, &target] {
                const int code = m_device->Close();
                if (!target.host.isEmpty())
                    m_device->SetGateway(QString());
                return code;
            },
            LinkThread::Priority::Operator);
        UpdateControls(); // the link picture shows nothing connected
        emit unitInfoChanged(reconnectingText(m_reconnectTries));
    }
    m_inReconnectTick = false;
}
