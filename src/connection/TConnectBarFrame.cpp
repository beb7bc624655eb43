/*
 * Builds the connect bar: a mode button with a popup menu, a host box with its Net button, and a
 * serial port box with its Connect button. The bar holds no connection itself: clicks and Enter
 * are turned into request signals, and whoever owns the link calls UpdateBar and SetConnecting to
 * reflect the result. The checked state of the Net and Connect buttons always follows the link
 * state last passed to UpdateBar (m_gatewayConnected, m_portOpen), not the click. While
 * SetConnecting(true) is in force, the Net button becomes a Stop button, and UpdateBar leaves that
 * button alone.
 */
#include "TConnectBarFrame.h"

#include "CQJBus.h"
#include "PortNames.h"

#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace {
QToolButton* makeButton(const QString& name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(false);
    return b;
}

// An editable box that never adds typed text to its list; the caller's lists alone fill it.
QComboBox* makeBox(const QString& name, int width, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMaxVisibleItems(15);
    c->setMinimumWidth(width);
    return c;
}

// A usable box gets the style's standard base colour, an unusable one the button colour, so a
// disabled host box looks grey.
void setBoxColour(QComboBox* box, bool usable)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, usable ? box->style()->standardPalette().color(QPalette::Base)
                                      : box->style()->standardPalette().color(QPalette::Button));
    // The text colour of the same palette: a dark desktop's light text on this light box
    // cannot be read.
    p.setColor(QPalette::Text, box->style()->standardPalette().color(QPalette::Text));
    p.setColor(QPalette::ButtonText, box->style()->standardPalette().color(QPalette::ButtonText));
    box->setPalette(p);
}
} // namespace

TConnectBarFrame::TConnectBarFrame(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ConnectBar"));
    // The fixed height keeps the bar from growing or shrinking as widgets are shown and hidden.
    setFixedHeight(33);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);

    m_modeBtn = makeButton(QStringLiteral("ModeBtn"), this);
    m_modeBtn->setText(QStringLiteral("Local"));
    m_modeBtn->setMinimumWidth(64);
    m_selectBtn = makeButton(QStringLiteral("SelectBtn"), this);
    m_selectBtn->setArrowType(Qt::DownArrow);
    m_selectBtn->setToolTip(QStringLiteral("Choose the connection mode"));
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("ConnPopupMenu"));
    // The action group makes Local and Network exclusive, so exactly one shows a check.
    auto* group = new QActionGroup(m_popup);
    m_localItem = m_popup->addAction(QStringLiteral("Local Com port"));
    m_localItem->setObjectName(QStringLiteral("LocalItem"));
    m_localItem->setToolTip(QStringLiteral("Local Com port"));
    m_modbusItem = m_popup->addAction(QStringLiteral("Network"));
    m_modbusItem->setObjectName(QStringLiteral("ModbusItem"));
    m_modbusItem->setToolTip(QStringLiteral("Network/Gateway"));
    for (QAction* a : {m_localItem, m_modbusItem}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    m_remoteBox = makeBox(QStringLiteral("RemoteComboBox"), 150, this);
    m_remoteBox->setToolTip(QStringLiteral("Gateway: \"Local gateway\", an IP address or a host name"));
    m_remoteBtn = makeButton(QStringLiteral("RemoteBtn"), this);
    m_remoteBtn->setCheckable(true);
    m_remoteBtn->setText(QStringLiteral("Net"));
    m_portBox = makeBox(QStringLiteral("ComPortComboBox"), 120, this);
    // The box starts with the first comma-separated entry of the fallback list: for "A,B,C" it
    // shows "A".
    m_portBox->setEditText(CQJBus::FallbackPortList().section(QLatin1Char(','), 0, 0));
    m_portBox->setToolTip(QStringLiteral("Serial port, e.g. ttyS0 or /dev/ttyUSB0"));
    m_connectBtn = makeButton(QStringLiteral("ConnectBtn"), this);
    m_connectBtn->setCheckable(true);
    m_connectBtn->setText(QStringLiteral("Connect"));

    for (QWidget* w : std::initializer_list<QWidget*>{m_modeBtn, m_selectBtn, m_remoteBox, m_remoteBtn, m_portBox, m_connectBtn})
        row->addWidget(w);
    row->addStretch(1);

    // Enter is caught on the box as well as on its line edit: a box with the focus hands its
    // keys to the line edit directly, past any filter installed there.
    for (QComboBox* box : {m_remoteBox, m_portBox}) {
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }
    // The mode button opens the connection dialog, and the text selection in both boxes is cleared
    // after the request.
    connect(m_modeBtn, &QToolButton::clicked, this, [this] {
        emit connectionDialogRequested();
        ClearSelections();
    });
    connect(m_selectBtn, &QToolButton::clicked, this,
            [this] { m_popup->popup(m_modeBtn->mapToGlobal(QPoint(0, m_modeBtn->height()))); });
    connect(m_localItem, &QAction::triggered, this, [this] { emit connModeRequested(ConnMode::Local); });
    connect(m_modbusItem, &QAction::triggered, this, [this] { emit connModeRequested(ConnMode::Gateway); });
    connect(m_remoteBtn, &QToolButton::clicked, this, &TConnectBarFrame::RemoteBtnClick);
    connect(m_connectBtn, &QToolButton::clicked, this, &TConnectBarFrame::ConnectBtnClick);
}

bool TConnectBarFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the host box or its line edit asks for a network connection with the host text;
    // Enter anywhere else that is watched (the port box or its line edit) asks for a serial
    // connection. Other keys pass through untouched.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_remoteBox || watched == m_remoteBox->lineEdit())
                emit connectNetworkRequested(m_remoteBox->currentText());
            else
                emit connectSerialRequested(m_portBox->currentText());
            // Swallowing the key keeps the combo box from acting on Enter as well.
            return true; // swallowed
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TConnectBarFrame::ConnectBtnClick()
{
    // The button shows the link's state, not the click; UpdateBar sets it afterwards.
    m_connectBtn->setChecked(m_portOpen);
    // An open port makes the click a disconnect request; a closed port makes it a connect request
    // for the typed port.
    if (m_portOpen)
        emit disconnectRequested();
    else
        emit connectSerialRequested(m_portBox->currentText());
    // With the selection cleared and the cursor at 0, the start of the port name stays visible.
    m_portBox->lineEdit()->deselect();
    m_portBox->lineEdit()->setCursorPosition(0);
}

void TConnectBarFrame::SetConnecting(bool connecting)
{
    m_connecting = connecting;
    m_remoteBtn->setText(connecting ? QStringLiteral("Stop") : QStringLiteral("Net"));
    m_remoteBtn->setToolTip(connecting ? QStringLiteral("Stop connecting")
                            : m_gatewayConnected ? QStringLiteral("Disconnect from network")
                                                 : QStringLiteral("Connect to network"));
    // The button is checked while connecting or while a gateway is connected. It is enabled here
    // regardless of any lock, because UpdateBar skips it while m_connecting, so Stop stays
    // pressable.
    m_remoteBtn->setChecked(connecting || m_gatewayConnected);
    m_remoteBtn->setEnabled(true);
}

void TConnectBarFrame::RemoteBtnClick()
{
    // During a connect, a click keeps the button down and only asks to stop.
    if (m_connecting) {
        m_remoteBtn->setChecked(true);
        emit stopConnectingRequested();
        return;
    }
    m_remoteBtn->setChecked(m_gatewayConnected);
    // With a gateway connected an empty host is sent, otherwise the box text; the check mark is
    // reset to the current link state, not to the click.
    emit connectNetworkRequested(m_gatewayConnected ? QString() : m_remoteBox->currentText());
    m_remoteBox->lineEdit()->deselect();
    m_remoteBox->lineEdit()->setCursorPosition(0);
}

void TConnectBarFrame::ClearSelections()
{
    for (QComboBox* box : {m_remoteBox, m_portBox}) {
        box->lineEdit()->deselect();
        box->lineEdit()->setCursorPosition(0);
    }
}

QString TConnectBarFrame::PortText() const { return m_portBox->currentText(); }
void TConnectBarFrame::SetPortText(const QString& text) { m_portBox->setEditText(text); }
QString TConnectBarFrame::HostText() const { return m_remoteBox->currentText(); }
void TConnectBarFrame::SetHostText(const QString& text) { m_remoteBox->setEditText(text); }

void TConnectBarFrame::SetHostList(const QStringList& recentHosts)
{
    // The typed text survives the refill. "Local gateway" always comes first, followed by the
    // recent hosts in their given order, with duplicates left in.
    const QString text = m_remoteBox->currentText();
    m_remoteBox->clear();
    m_remoteBox->addItem(QLatin1String(CQJBus::kLocalGateway));
    m_remoteBox->addItems(recentHosts);
    m_remoteBox->setEditText(text);
}

void TConnectBarFrame::SetPortList(const QStringList& ports)
{
    const QString text = m_portBox->currentText();
    m_portBox->clear();
    m_portBox->addItems(ports);
    // A user with several adapters tells them apart by maker, serial number or stable name.
    for (int i = 0; i < m_portBox->count(); ++i) {
        // Only ports with a non-empty hint get a tooltip.
        const QString hint = ports::Hint(m_portBox->itemText(i));
        if (!hint.isEmpty())
            m_portBox->setItemData(i, hint, Qt::ToolTipRole);
    }
    m_portBox->setEditText(text);
}

void TConnectBarFrame::UpdateBar(ConnMode mode, bool locked, const LinkState& link)
{
    m_gatewayConnected = link.GatewayConnected();
    m_portOpen = link.IsOpen();
    // True only for a connected gateway that reports ports of its own.
    const bool gatewayPorts = m_gatewayConnected && !link.PortList().isEmpty();

    bool hostShown = false;
    bool portShown = true;
    // Local shows only the port box. Gateway shows only the host box. GatewayPorts shows both, but
    // only once a connected gateway reports a non-empty port list; until then the port box stays
    // hidden.
    if (mode == ConnMode::Local) {
        m_modeBtn->setText(QStringLiteral("Local"));
        m_modeBtn->setToolTip(QStringLiteral("Local Com port"));
        m_localItem->setChecked(true);
    } else {
        m_modeBtn->setText(QStringLiteral("Network"));
        m_modeBtn->setToolTip(QStringLiteral("Network"));
        m_modbusItem->setChecked(true);
        hostShown = true;
        portShown = mode == ConnMode::GatewayPorts && gatewayPorts;
    }
    m_remoteBox->setVisible(hostShown);
    m_remoteBtn->setVisible(hostShown);
    m_portBox->setVisible(portShown);
    m_connectBtn->setVisible(portShown);

    m_selectBtn->setEnabled(!locked);
    if (!m_connecting) { // while connecting the button is the way to stop
        m_remoteBtn->setChecked(m_gatewayConnected);
        m_remoteBtn->setEnabled(!locked);
        m_remoteBtn->setToolTip(m_gatewayConnected ? QStringLiteral("Disconnect from network")
                                                   : QStringLiteral("Connect to network"));
    }
    // The host box is locked while a gateway's ports are listed, so the host cannot change under
    // them.
    const bool hostUsable = !locked && !gatewayPorts;
    m_remoteBox->setEnabled(hostUsable);
    setBoxColour(m_remoteBox, hostUsable);

    m_connectBtn->setChecked(m_portOpen);
    m_connectBtn->setEnabled(!locked);
    m_connectBtn->setToolTip(m_portOpen ? QStringLiteral("Disconnect from Com port")
                                        : QStringLiteral("Connect to Com port"));
    m_connectBtn->setText(m_portOpen ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
    m_portBox->setEnabled(!locked);
    // An open port shows its own name. Otherwise an empty box takes the first listed port, and
    // typed text is kept.
    if (m_portOpen && !link.PortName().isEmpty())
        m_portBox->setEditText(link.PortName());
    else if (m_portBox->currentText().isEmpty() && m_portBox->count() > 0)
        m_portBox->setEditText(m_portBox->itemText(0));
    // The bar's width follows the widgets that are now visible.
    adjustSize();
}
