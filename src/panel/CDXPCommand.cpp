// The session's command entry, every window's one door to the unit, and the road of all link
// work through the link thread.
#include "CDXP.h"

#include "CDevice.h"
#include "LinkStatus.h"

#include <QTimer>

int CDXP::OnLink(const std::function<int()>& work, LinkThread::Priority priority)
{
    int result = LinkStatus::Disconnected;
    LinkState state;
    quint64 seq = 0;
    const bool ran = m_link.run(
        [&] {
            result = work();
            m_device->ClearInterrupt(); // an interrupt ends the job it was meant for, no more
            // Taken here, on the link thread, while nothing else touches the link.
            state = linkStateOf(*m_device);
            seq = ++m_jobsDone;
        },
        priority);
    // Waits unwind innermost first, so a later job's copy may already be in: keep the newest.
    if (ran && seq > m_linkStateSeq) {
        m_linkState = std::move(state);
        m_linkStateSeq = seq;
    }
    payOwedTick();
    return ran ? result : LinkStatus::Disconnected;
}

void CDXP::payOwedTick()
{
    if (!m_tickOwed || m_link.waiting() > 0)
        return;
    m_tickOwed = false;
    // After the caller's own handling of its reply: a sequence that goes on waits again first
    // and the tick is owed again; one that returns to the event loop lets it run.
    QTimer::singleShot(0, this, [this] {
        if (m_readTimer->isActive())
            ReadTick();
    });
}

CommandReply CDXP::Command(int command, const QByteArray& request, bool ignoreCsr)
{
    CommandReply reply;
    if (Demo)
        return reply;
    const int generation = m_generation;
    emit commandStarted(command);
    QString errorText = LinkStatus::text(LinkStatus::Disconnected);
    // Set commands are the operator's (output, set point, modes): they go before reads that
    // are queued. A caller waits for its own command, so this only orders waiting callers.
    const auto priority = command >= 1 && command <= 127 ? LinkThread::Priority::Operator
                                                         : LinkThread::Priority::Background;
    reply.status = OnLink(
        [&] {
            m_device->PutData(request.constData(), static_cast<int>(request.size()));
            const int status = m_device->Execute(command);
            errorText = m_device->ErrorText();
            const int n = std::max(0, m_device->GetData(nullptr, 0));
            reply.data.resize(n);
            m_device->GetData(reply.data.data(), n);
            return status;
        },
        priority);
    if (generation != m_generation) {
        // The connection was closed or replaced while this command waited: whatever came back
        // belongs to a link that is gone.
        reply.status = LinkStatus::Disconnected;
        reply.data.clear();
        return reply;
    }
    if (reply.status == LinkStatus::GatewayLost) {
        DisconnectNow();
        startReconnect();
    }
    if (ignoreCsr && reply.status > 0)
        reply.status = 0;
    finishCommand(command, reply.status, errorText);
    if (reply.status < 0)
        reply.data.clear();
    return reply;
}

int CDXP::DoCommand(int command, bool ignoreCsr)
{
    return Command(command, {}, ignoreCsr).status;
}

void CDXP::ReportFailure(int command, int status, const QString& text)
{
    finishCommand(command, status, text);
}

void CDXP::finishCommand(int command, int status, const QString& errorText)
{
    if (status < 0)
        m_lastFailure = {command, status, errorText};
    emit commandFinished(command, status, errorText);
}
