#pragma once
// The panel's model of the connected generator, on top of the link: identity, rated power,
// capability flags and modes, plus the few commands that identify the unit.
#include "CQJBus.h"

#include <QString>

class DeviceSession;

class CDevice : public CQJBus {
public:
    CDevice() = default;

    // 0: a unit of a supported type answered; 1: a unit answered with an unknown name;
    // negative: the link status of the failed exchange.
    int IdentifyUnit();
    // Writes the model text ("KRN-L  5000") and sets RatedPower; returns the link status.
    int GetModel(QString& text);
    // 8 when the unit's output is on, 0 when off, negative on a failed exchange.
    int IsOutputOn();
    static QString CsrText(int csr);

    QString GetUnitName() const { return UnitName; }
    QString GetUnitType() const { return UnitType; }

    // Until a session is attached the device runs commands itself and is never in demo mode.
    void SetSession(DeviceSession* session) { m_session = session; }
    bool IsDemo() const;
    int DoCommand(int command, bool ignoreCsr);

    // What is known about the unit; written by identification and the panel's set-up.
    QString UnitName = QStringLiteral("KRN");
    QString UnitType;
    int RatedPower = 8000;
    int DnMacId = 255;
    int RegulationMode = 3; // 1 external, 2 forward, 3 load
    int ControlMode = 2;    // 2 panel (host) control, 4 user control
    bool HasOutputControl = false;
    bool HasFactoryDefaults = false;
    bool HasStatusBlock = false;
    bool HasCounters = false;

private:
    DeviceSession* m_session = nullptr;
};
