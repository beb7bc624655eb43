#pragma once
// The name-lookup window: while a gateway's host name resolves on a thread of its own, a Stop
// button lies exactly over the network button the user pressed. It polls the lookup every
// 100 ms; Stop closes it at once and drops the lookup, whose late answer then changes nothing.
#include "CGetHostByName.h"
#include "ModalResult.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QTimer;
class QToolButton;

class TIPFindForm : public QDialog {
    Q_OBJECT
public:
    explicit TIPFindForm(QWidget* parent = nullptr);
    ~TIPFindForm() override;

    // The network buttons of the connect bar and of the connection dialog.
    void SetAnchors(QWidget* connectBarButton, QWidget* dialogButton);
    // How names resolve (the system's resolver unless a test gives another).
    void SetResolver(CGetHostByName::Resolver resolver) { m_resolver = std::move(resolver); }

    // Shows the window modally while host resolves: ModalResult::OK (Address() holds the
    // dotted address), Cancel (stopped by the user) or Abort (the name did not resolve).
    int Lookup(const QString& host, bool fromConnectBar);
    QString Address() const { return m_address; }

    bool FromConnectBar = true;
    QToolButton* StopBtn;  // glyph only, over the connect bar's button
    QToolButton* Stop1Btn; // "Stop", over the connection dialog's button
    QTimer* IPFindTimer;

public slots:
    void reject() override; // Escape stops, as the button does

protected:
    void showEvent(QShowEvent* event) override;

private:
    void IPFindTimerTimer();
    void StopBtnClick();

    QPointer<QWidget> m_barAnchor;
    QPointer<QWidget> m_dialogAnchor;
    CGetHostByName::Resolver m_resolver = CGetHostByName::systemResolver();
    std::unique_ptr<CGetHostByName> m_lookup;
    QString m_host;
    QString m_address;
};
