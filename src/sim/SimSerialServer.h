#pragma once
// A simulated generator on a pseudo-terminal: the panel opens the slave side (or a symlink to
// it) like any serial port; this server answers QJ Bus requests on the master side from its
// own thread, so tests can drive it in-process and krn-sim can run it as a program.
#include "SimAckTracker.h"
#include "SimConfig.h"
#include "SimFault.h"
#include "SimModel.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

class SimSerialServer {
public:
    explicit SimSerialServer(const SimConfig& config);
    ~SimSerialServer();
    SimSerialServer(const SimSerialServer&) = delete;
    SimSerialServer& operator=(const SimSerialServer&) = delete;

    // Creates the pty, points linkPath (if not empty) at its slave side and starts answering.
    bool start(const QString& linkPath, QString* error);
    void stop();
    // What a client opens: the symlink when one was asked for, else the slave device.
    QString portPath() const;

    // In-process control, safe from any thread.
    void setFault(const SimFault& fault);
    void clearFault() { setFault({}); }
    QByteArray lastRequest() const;  // the last whole packet received, as it arrived
    int requestsAnswered() const { return m_answered.load(); }
    // Per reply packet sent, in order: whether the host's final ACK of it has arrived. A host
    // that throws its ACK away (or never sends it) leaves false behind.
    QList<bool> finalAcks() const;
    // With a manual clock the physics only moves through advanceClock, for repeatable tests.
    void setManualClock(bool manual);
    void advanceClock(int ms);

    template <typename F>
    auto withModel(F&& f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_model);
    }

private:
    void run();
    void onBytes(const std::uint8_t* bytes, int count);
    void handleFrame(const std::uint8_t* frame, int size, bool checksumOk);
    void send(const QByteArray& bytes);
    std::int64_t nowMs() const;

    // How many bytes the host has sent so far: handled, buffered here, or still queued.
    std::int64_t hostBytesSent() const;

    mutable std::mutex m_mutex; // guards the model, the fault, the last request, the ACK record
    SimModel m_model;
    SimFault m_fault;
    int m_faultAnswers = 0;
    QByteArray m_lastRequest;
    SimAckTracker m_acks;
    bool m_manualClock = false;
    std::int64_t m_manualMs = 0;
    std::mt19937 m_garbageRng;

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_linkPath;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_answered{0};
    std::chrono::steady_clock::time_point m_started;

    // Receive state (server thread only)
    QByteArray m_rx;
    std::int64_t m_rxStart = 0; // where m_rx begins in the host's byte stream
    std::chrono::steady_clock::time_point m_lastByte;
};
