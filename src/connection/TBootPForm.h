#pragma once
// "BootP configuration": answers the BOOTP requests of one unit (a network gateway fresh from
// the factory) with the IP address, subnet mask and default gateway typed here. Listening is
// driven by the socket's own notifier, one datagram a step, so the window never waits on the
// network and Stop takes effect at once. Every step is a line in the log.
#include "BootpResponder.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSocketNotifier;
class SettingsStore;

class TBootPForm : public QDialog {
    Q_OBJECT
public:
    explicit TBootPForm(QWidget* parent = nullptr);
    ~TBootPForm() override;

    // Section "BootP": IP, Mask, Gate, MAC, as typed.
    void Exchange(SettingsStore& store);
    // Where to listen and where replies go (tests use high ports on loopback).
    void SetPorts(const BootpResponder::Ports& ports) { m_ports = ports; }
    bool IsListening() const { return m_responder != nullptr; }
    QStringList LogLines() const;

    QLineEdit *MACEdit, *IPEdit, *MaskEdit, *GateEdit;
    QPushButton *ListenBtn, *StopBtn, *ClearBtn, *CloseBtn;
    QPlainTextEdit* Memo;

    static const QString kTitle;

public slots:
    void ListenBtnClick();
    void StopBtnClick();
    void ClearBtnClick();
    void reject() override; // Esc and the window manager's close: not while listening

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void log(const QStringList& lines);
    void log(const QString& line) { log(QStringList{line}); }
    void setListeningState(bool listening);
    void onReadable();
    void stopListening();

    BootpResponder::Ports m_ports;
    std::unique_ptr<BootpResponder> m_responder; // while listening
    QSocketNotifier* m_notifier = nullptr;
};
