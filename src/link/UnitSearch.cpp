/*
 * Steps through the plan's ports in order and, on each port, its baud texts in order, one attempt
 * per call to Next. Record feeds back what Try gave, so a found unit ends the walk and a port that
 * failed to open or holds an unsupported unit loses its remaining bauds.
 */
#include "UnitSearch.h"

#include "CDevice.h"

UnitSearch::UnitSearch(Plan plan)
    : m_plan(std::move(plan))
{
}

int UnitSearch::BaudValue(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

std::optional<UnitSearch::Attempt> UnitSearch::Next()
{
    if (m_found || m_plan.bauds.isEmpty())
        return std::nullopt;
    const int bauds = int(m_plan.bauds.size());
    while (m_port < m_plan.ports.size()) {
        const QString& port = m_plan.ports[m_port];
        const bool current = port == m_plan.currentPort;
        if (m_baud >= bauds || (current && m_plan.skipCurrentPort)) {
            ++m_port;
            m_baud = 0;
            continue;
        }
        const int ib = m_baud++;
        const int baud = BaudValue(m_plan.bauds[ib]);
        // The user's own connect already tried this one.
        if (current && QString::number(baud) == m_plan.currentBaud)
            continue;
        // Progress is the position in the whole grid, so skipped combinations still count: the
        // second port's third of four bauds gives 4*1+2+1 = 7.
        m_last = {port, baud, bauds * m_port + ib + 1};
        return m_last;
    }
    return std::nullopt;
}

void UnitSearch::Record(Outcome outcome)
{
    if (outcome == Found)
        m_found = true;
    else if (outcome == Unsupported || outcome == OpenFailed)
        m_baud = int(m_plan.bauds.size()); // this port is done with
}

UnitSearch::Outcome UnitSearch::Try(CDevice& device, const Attempt& attempt, int timeoutMs, int address)
{
    if (device.Open(attempt.port, attempt.baud, timeoutMs, address) != 0)
        return OpenFailed;
    int id = device.IdentifyUnit();
    // A second identify is made only when the first answer was not 0.
    if (id != 0)
        id = device.IdentifyUnit();
    if (id == 0)
        return Found; // the port stays open for the session
    device.Close();
    return id > 0 ? Unsupported : Silent;
}
