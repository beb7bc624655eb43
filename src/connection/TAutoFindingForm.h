#pragma once
// The unit search window: a Stop button laid exactly over the Connect button that started the
// search, while the search (UnitSearch, one attempt per step on the link thread) tries every
// port at every baud rate. Progress shows in the status bar's gauge. The window only shows
// the search and stops it; the session acts on its result.
#include "LinkDoor.h"
#include "ModalResult.h"
#include "UnitSearch.h"

#include <QDialog>
#include <QPointer>

class QTimer;
class QToolButton;
#include "TzGauge.h"

class TAutoFindingForm : public QDialog {
    Q_OBJECT
public:
    explicit TAutoFindingForm(QWidget* parent = nullptr);

    void SetDoor(LinkDoor door) { m_door = std::move(door); }
    // The Connect buttons of the connect bar and of the connection dialog.
    void SetAnchors(QWidget* connectBarButton, QWidget* dialogButton);
    void SetProgressBar(TzGauge* gauge) { m_gauge = gauge; }

    // Shows the window modally and searches; ModalResult::OK (the port of Found() is left
    // open), Cancel (stopped) or Abort (nothing found).
    int Search(const UnitSearch::Plan& plan, bool fromConnectBar);
    const UnitSearch::Attempt& Found() const { return m_found; }
    bool IsSearching() const { return m_searching; }

    // Set by the session: the port the user's connect tried failed to open or holds a unit of
    // another type, so the search leaves it out.
    bool SkipCurrentPort = false;
    bool FromConnectBar = true;

    QToolButton* StopBtn;  // over the connect bar's button
    QToolButton* Stop1Btn; // over the connection dialog's button
    QTimer* Timer;         // one tick after showing starts the search

signals:
    // Before each attempt (the port and baud rate about to be opened).
    void attemptStarting(const QString& port, int baud);

public slots:
    void reject() override; // Escape stops, as the button does

protected:
    void showEvent(QShowEvent* event) override;

private:
    void TimerTimer();
    void StopBtnClick();
    bool stopDown() const;

    LinkDoor m_door;
    QPointer<QWidget> m_barAnchor;
    QPointer<QWidget> m_dialogAnchor;
    QPointer<TzGauge> m_gauge;
    UnitSearch::Plan m_plan;
    UnitSearch::Attempt m_found;
    bool m_searching = false;
    bool m_attemptRunning = false;
    bool m_interrupted = false;
};
