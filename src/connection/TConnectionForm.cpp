/*
 * Builds the connection dialog and keeps it in step with the session. It reads the mode and lock
 * through the view callback, the link's state and link-thread access through the door, and the
 * host and port lists from the connect bar, whose boxes it mirrors. Each button, key or list
 * action sets the bar's text where needed, emits a request signal and then calls UpdateDialog, so
 * the controls follow the session's state rather than the click. FillPortsList builds one row per
 * bar port and, when probing, opens each port on a private CDevice through the door's run call;
 * m_filling keeps fills from nesting.
 */
#include "TConnectionForm.h"

#include "Buttons.h"

#include "CDevice.h"
#include "LinkStatus.h"
#include "MessageBoxes.h"
#include "PortNames.h"
#include "TConnectBarFrame.h"
#include "TServerInfoForm.h"
#include "TSettingsForm.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <QVBoxLayout>
#include <memory>

namespace {
const QString kConnect = QStringLiteral("Connect");
const QString kDisconnect = QStringLiteral("Disconnect");
const QString kConnectNet = QStringLiteral("Connect to network");
const QString kDisconnectNet = QStringLiteral("Disconnect from network");
const QString kConnectPort = QStringLiteral("Connect to Com port");
const QString kDisconnectPort = QStringLiteral("Disconnect from Com port");
const QString kStop = QStringLiteral("Stop");

// Marks whether a field can be used by its background: the style's standard Base colour when
// usable and its Button colour when not, so an unusable box looks like a button face rather than a
// white field.
void setUsableColour(QWidget* w, bool usable)
{
    QPalette p = w->palette();
    const QPalette standard = w->style()->standardPalette();
    p.setColor(QPalette::Base, usable ? standard.color(QPalette::Base) : standard.color(QPalette::Button));
    w->setPalette(p);
}

// Rows are "port<tab>unit name<tab>unit type": columns at tab stops 40 dialog units apart
// (ten average characters), so the names line up under each other.
class TabStopDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Lets the style draw the row's background, selection and focus with the text cleared, then
    // draws the text itself with tab stops, which the style's own text drawing would not expand
    // into columns. With an average character width of 7 pixels the stops fall every 70 pixels.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : nullptr;
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        QTextOption to(Qt::AlignLeft | Qt::AlignVCenter);
        to.setWrapMode(QTextOption::NoWrap);
        to.setTabStopDistance(opt.fontMetrics.averageCharWidth() * 10.0);
        painter->save();
        // The text colour follows the row's enabled and selected state, so it stays readable on
        // the selection highlight.
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                          opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRectF(opt.rect.adjusted(3, 0, -3, 0)), text, to);
        painter->restore();
    }
};

QPushButton* makeButton(const QString& name, const QString& caption, const QString& hint, QWidget* parent)
{
    return ui::namedButton(name, caption, hint, parent);
}
} // namespace

TConnectionForm::TConnectionForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ConnectionForm"));
    setWindowTitle(QStringLiteral("Connection"));
    setModal(true);
    setMinimumWidth(480); // room for a port's error text beside its name

    ConnectToGroup = new QGroupBox(QStringLiteral("Connect to"), this);
    ConnectToGroup->setObjectName(QStringLiteral("ConnectToGroup"));
    LocalRadioButton = new QRadioButton(QStringLiteral("Local Com port"), ConnectToGroup);
    LocalRadioButton->setObjectName(QStringLiteral("LocalRadioButton"));
    ModbusRadioButton = new QRadioButton(QStringLiteral("Network"), ConnectToGroup);
    ModbusRadioButton->setObjectName(QStringLiteral("ModbusRadioButton"));
    auto* radios = new QHBoxLayout(ConnectToGroup);
    radios->addWidget(LocalRadioButton);
    radios->addWidget(ModbusRadioButton);
    radios->addStretch(1);

    NetworkGroup = new QGroupBox(QStringLiteral("Network"), this);
    NetworkGroup->setObjectName(QStringLiteral("NetworkGroup"));
    RemoteComboBox = new QComboBox(NetworkGroup);
    RemoteComboBox->setObjectName(QStringLiteral("RemoteComboBox"));
    RemoteComboBox->setEditable(true);
    RemoteComboBox->setInsertPolicy(QComboBox::NoInsert);
    RemoteComboBox->setMaxVisibleItems(15);
    RemoteComboBox->setMinimumWidth(180);
    RemoteComboBox->setToolTip(QStringLiteral("Gateway: \"Local gateway\", an IP address or a host name, optionally with :TCPPORT"));
    RemoteBtn = makeButton(QStringLiteral("RemoteBtn"), kConnect, kConnectNet, NetworkGroup);
    // Checkable so the pressed look can mark a connected gateway; the click handlers put the check
    // back to the link's actual state.
    RemoteBtn->setCheckable(true);
    InfoBtn = makeButton(QStringLiteral("InfoBtn"), QStringLiteral("&Info..."), QStringLiteral("Show Gateway info"), NetworkGroup);
    auto* net = new QHBoxLayout(NetworkGroup);
    net->addWidget(RemoteComboBox, 1);
    net->addWidget(RemoteBtn);
    net->addWidget(InfoBtn);

    PortGroup = new QGroupBox(QStringLiteral("Com port"), this);
    PortGroup->setObjectName(QStringLiteral("PortGroup"));
    // Starts with the first comma-separated entry of the fallback port list; once a bar is set,
    // UpdateDialog replaces it with the bar's port text on every show.
    ComPortEdit = new QLineEdit(CQJBus::FallbackPortList().section(QLatin1Char(','), 0, 0), PortGroup);
    ComPortEdit->setObjectName(QStringLiteral("ComPortEdit"));
    ConnectBtn = makeButton(QStringLiteral("ConnectBtn"), kConnect, kConnectPort, PortGroup);
    ConnectBtn->setCheckable(true);
    ShowBtn = makeButton(QStringLiteral("ShowBtn"), QStringLiteral("&Refresh"), QStringLiteral("Refresh Com port list"), PortGroup);
    PortsListBox = new QListWidget(PortGroup);
    PortsListBox->setObjectName(QStringLiteral("PortsListBox"));
    PortsListBox->setMinimumHeight(140);
    PortsListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    PortsListBox->setItemDelegate(new TabStopDelegate(PortsListBox));
    auto* portGrid = new QGridLayout(PortGroup);
    portGrid->addWidget(ComPortEdit, 0, 0);
    portGrid->addWidget(ConnectBtn, 0, 1);
    portGrid->addWidget(ShowBtn, 0, 2);
    portGrid->addWidget(PortsListBox, 1, 0, 1, 3);

    SettingsBtn = makeButton(QStringLiteral("SettingsBtn"), QStringLiteral("&Settings..."), QStringLiteral("Edit settings"), this);
    OkBtn = makeButton(QStringLiteral("OkBtn"), QStringLiteral("&Close"), QStringLiteral("Close window"), this);
    auto* foot = new QHBoxLayout;
    foot->addWidget(SettingsBtn);
    foot->addStretch(1);
    foot->addWidget(OkBtn);

    auto* column = new QVBoxLayout(this);
    column->addWidget(ConnectToGroup);
    column->addWidget(NetworkGroup);
    column->addWidget(PortGroup, 1);
    column->addLayout(foot);

    // The filter is installed on both the combo box and its line edit, because keys typed into an
    // editable combo box arrive at the line edit.
    RemoteComboBox->installEventFilter(this);
    RemoteComboBox->lineEdit()->installEventFilter(this);
    ComPortEdit->installEventFilter(this);

    connect(LocalRadioButton, &QRadioButton::clicked, this, [this] { RadioButtonClick(true); });
    connect(ModbusRadioButton, &QRadioButton::clicked, this, [this] { RadioButtonClick(false); });
    connect(RemoteBtn, &QPushButton::clicked, this, &TConnectionForm::RemoteBtnClick);
    connect(ConnectBtn, &QPushButton::clicked, this, &TConnectionForm::ConnectBtnClick);
    connect(InfoBtn, &QPushButton::clicked, this, &TConnectionForm::InfoBtnClick);
    connect(ShowBtn, &QPushButton::clicked, this, [this] { FillPortsList(true); });
    connect(PortsListBox, &QListWidget::itemClicked, this, &TConnectionForm::PortsListBoxClick);
    connect(PortsListBox, &QListWidget::itemDoubleClicked, this, &TConnectionForm::PortsListBoxDblClick);
    connect(SettingsBtn, &QPushButton::clicked, this, &TConnectionForm::settingsRequested);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
}

// Without a view callback the dialog acts as unlocked and in Local mode.
TConnectionForm::SessionView TConnectionForm::view() const
{
    return m_view ? m_view() : SessionView{};
}

// Empty when no bar is set or the bar has been destroyed, since the QPointer then reads null; the
// list rows and the click handlers index into this list.
QStringList TConnectionForm::barPorts() const
{
    QStringList out;
    if (const QComboBox* box = m_bar ? m_bar->ComPortComboBox() : nullptr) {
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
    }
    return out;
}

// Refreshes every control on each show, so changes made while the dialog was hidden are picked up.
void TConnectionForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    UpdateDialog();
}

bool TConnectionForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return or Enter in the port edit or the host box connects at once. The text goes into
        // the bar first, then the request is emitted, and returning true keeps the key from
        // reaching the dialog, where Enter could press a default button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ComPortEdit) {
                const QString text = ComPortEdit->text();
                if (m_bar)
                    m_bar->SetPortText(text);
                emit connectSerialRequested(text);
                UpdateDialog();
                return true;
            }
            if (watched == RemoteComboBox || watched == RemoteComboBox->lineEdit()) {
                const QString text = RemoteComboBox->currentText();
                if (m_bar)
                    m_bar->SetHostText(text);
                emit connectNetworkRequested(text);
                UpdateDialog();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TConnectionForm::UpdateDialog()
{
    // Reads the session and the link once and caches the gateway and port flags; the click
    // handlers choose between connect and disconnect from these cached flags.
    const SessionView s = view();
    const LinkState link = m_door.link ? m_door.link() : LinkState{};
    const bool locked = s.locked;
    m_gatewayConnected = link.GatewayConnected();
    m_portOpen = link.IsOpen();
    const bool gatewayPorts = link.GatewayHasPorts();

    LocalRadioButton->setChecked(s.mode == ConnMode::Local);
    ModbusRadioButton->setChecked(s.mode != ConnMode::Local);
    LocalRadioButton->setEnabled(!locked);
    ModbusRadioButton->setEnabled(!locked);

    bool netUsable = false;
    bool portUsable = false;
    // Local mode allows only the port controls and Gateway only the network ones. GatewayPorts
    // allows the network controls, and the port controls only while the linked gateway reports
    // ports.
    switch (s.mode) {
    case ConnMode::Local: portUsable = true; break;
    case ConnMode::Gateway: netUsable = true; break;
    case ConnMode::GatewayPorts:
        netUsable = true;
        portUsable = gatewayPorts;
        break;
    }

    if (!m_connecting) { // while connecting the button is the way to stop
        RemoteBtn->setChecked(m_gatewayConnected);
        RemoteBtn->setText(m_gatewayConnected ? kDisconnect : kConnect);
        RemoteBtn->setEnabled(!locked && netUsable);
        RemoteBtn->setToolTip(m_gatewayConnected ? kDisconnectNet : kConnectNet);
    }
    // The host can't be edited while a gateway with ports is linked, so the host in use stays the
    // one shown.
    const bool hostUsable = !locked && netUsable && !gatewayPorts;
    RemoteComboBox->setEnabled(hostUsable);
    setUsableColour(RemoteComboBox, hostUsable);
    // The host box is rebuilt from the bar's list on every update, so both boxes offer the same
    // hosts and show the same text.
    if (m_bar) {
        const QComboBox* barBox = m_bar->RemoteComboBox();
        RemoteComboBox->clear();
        for (int i = 0; i < barBox->count(); ++i)
            RemoteComboBox->addItem(barBox->itemText(i));
        RemoteComboBox->setEditText(barBox->currentText());
    }
    InfoBtn->setEnabled(gatewayPorts);

    // The port button reads Disconnect only when a port is open in a mode that uses ports; in
    // Gateway mode it stays Connect and disabled.
    const bool portDown = portUsable && m_portOpen;
    ConnectBtn->setChecked(portDown);
    ConnectBtn->setText(portDown ? kDisconnect : kConnect);
    ConnectBtn->setToolTip(portDown ? kDisconnectPort : kConnectPort);
    ConnectBtn->setEnabled(!locked && portUsable);
    if (m_bar)
        ComPortEdit->setText(m_bar->PortText());
    const bool editUsable = !locked && portUsable;
    ComPortEdit->setEnabled(editUsable);
    setUsableColour(ComPortEdit, editUsable);
    PortGroup->setEnabled(portUsable);
    ShowBtn->setEnabled(portUsable);
    PortsListBox->setEnabled(portUsable);
    setUsableColour(PortsListBox, editUsable);
    // Skipped while a fill is running, since FillPortsList would return at once; the fill in
    // progress builds the list instead.
    if (!m_filling)
        FillPortsList(false);
}

void TConnectionForm::FillPortsList(bool probe)
{
    if (m_filling)
        return; // one fill at a time; a click during a probe waits for it
    m_filling = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The probe's own link object, so the session's link stays as it is. It is opened, used
    // and closed on the link thread, and goes when the fill ends, on every path.
    auto prober = std::make_unique<CDevice>();
    // Runs when the fill returns by any path. The close and the gateway disconnect go through the
    // door's run call, so they happen on the thread where the prober was used; only then is the
    // prober destroyed, m_filling cleared and the cursor restored.
    struct Finish {
        TConnectionForm* form;
        std::unique_ptr<CDevice>& prober;
        ~Finish()
        {
            if (prober && form->m_door.run) {
                CDevice* raw = prober.get();
                const int ran = form->m_door.run([raw](CDevice&) {
                    raw->Close();
                    raw->DisconnectGateway();
                    return 0;
                });
                Q_UNUSED(ran);
            }
            prober.reset();
            form->m_filling = false;
            QApplication::restoreOverrideCursor();
        }
    } finish{this, prober};

    // Clearing the current row as well means no row stays selected when the open port is not among
    // the new rows.
    PortsListBox->clear();
    PortsListBox->setCurrentRow(-1);
    const LinkState link = m_door.link ? m_door.link() : LinkState{};
    // Without a settings form the baud value is 0, and the timeout, address and TCP port take the
    // fallbacks written here.
    const int baud = m_settings ? m_settings->BaudRateValue() : 0;
    const int timeout = m_settings ? m_settings->Timeout : 500;
    const int address = m_settings ? m_settings->Addr : 1;

    // Before probing a gateway's ports, the prober makes its own gateway connection, to the
    // address the session's link is using.
    if (probe && link.GatewayHasPorts() && m_door.run) {
        const QString gateway = link.GatewayAddress();
        const int tcpPort = m_door.gatewayTcpPort ? m_door.gatewayTcpPort() : (m_settings ? m_settings->TCPPort : 502);
        QString error;
        CDevice* raw = prober.get();
        const int code = m_door.run([&, raw](CDevice&) {
            raw->SetGatewayAddress(gateway);
            const int result = raw->ConnectGateway(tcpPort);
            error = raw->ErrorText();
            return result;
        });
        // Any nonzero result stops the fill with a notice; for a plain disconnect the status's own
        // text replaces the prober's error. UpdateDialog then refills the list without probing,
        // with m_filling lowered around it so that refill is not refused.
        if (code != 0) {
            if (code == LinkStatus::Disconnected)
                error = LinkStatus::text(code);
            ui::Notice(this, error);
            m_filling = false; // the refill below is the plain one
            UpdateDialog();
            m_filling = true;  // Finish clears it again
            return;
        }
    }

    // One row per bar entry in bar order, so a row's index is also the entry's index in barPorts,
    // which the click handlers rely on.
    const QStringList ports = barPorts();
    for (int i = 0; i < ports.size(); ++i) {
        const QString& entry = ports[i];
        QString row = entry + QLatin1Char('\t');
        bool selected = false;
        if (entry.contains(QLatin1Char(':'))) {
            // a gateway's port: nothing to show
        } else if (link.IsOpen() && link.PortName().compare(entry, Qt::CaseInsensitive) == 0) {
            QString name, type;
            // The open port is already held by the session's link, so its unit is asked through
            // the session's device rather than reopened. This happens on plain refills too, and
            // that row becomes the selected one.
            const int id = m_door.run ? m_door.run([&](CDevice& d) {
                const int r = d.IdentifyUnit();
                name = d.UnitName;
                type = d.UnitType;
                return r;
            })
                                      : LinkStatus::Disconnected;
            // A negative identify result leaves the row with the port name alone.
            if (id >= 0)
                row += name + QLatin1Char('\t') + type;
            selected = true;
        } else if (probe && m_door.run) {
            QString name, type, error;
            CDevice* raw = prober.get();
            // Returned when the open fails, so that the row shows the open error instead of unit
            // details.
            constexpr int kOpenFailed = -1000;
            const int id = m_door.run([&, raw](CDevice&) {
                // Each port is opened with the settings' baud, timeout and address, asked for its
                // unit and closed again before the next port, so the prober holds at most one port
                // open at a time.
                if (raw->Open(entry, baud, timeout, address) != 0) {
                    error = raw->ErrorText();
                    return kOpenFailed;
                }
                const int r = raw->IdentifyUnit();
                name = raw->UnitName;
                type = raw->UnitType;
                raw->Close();
                return r;
            });
            if (id == kOpenFailed)
                row += error;
            else if (id >= 0)
                row += name + QLatin1Char('\t') + type;
        }
        auto* item = new QListWidgetItem(row, PortsListBox);
        // A port with a hint shows it as the row's tooltip.
        const QString hint = ports::Hint(entry);
        if (!hint.isEmpty())
            item->setToolTip(hint);
        if (selected)
            PortsListBox->setCurrentRow(i);
        PortsListBox->repaint(); // rows appear one by one while the probe goes on
        if (!isVisible() && probe)
            break; // the dialog was closed meanwhile: nobody looks at the rest
    }
}

// Ignored while hidden, since showEvent refreshes anyway, and while a fill runs, which is left to
// finish.
void TConnectionForm::PortListChanged()
{
    if (isVisible() && !m_filling)
        FillPortsList(false);
}

// While connecting, the button is forced on even when the session is locked, so a connect can
// always be stopped; UpdateDialog leaves the button alone while m_connecting is set. When
// connecting ends on a hidden dialog, the next show refreshes it.
void TConnectionForm::SetConnecting(bool connecting)
{
    m_connecting = connecting;
    if (connecting) {
        RemoteBtn->setText(kStop);
        RemoteBtn->setToolTip(QStringLiteral("Stop connecting"));
        RemoteBtn->setChecked(true);
        RemoteBtn->setEnabled(true);
    } else if (isVisible()) {
        UpdateDialog();
    }
}

// The Network radio requests Gateway mode; the gateway-ports mode is not chosen here. Clicking the
// radio of the mode already in use only refreshes.
void TConnectionForm::RadioButtonClick(bool local)
{
    const ConnMode mode = view().mode;
    if ((mode == ConnMode::Local) == local) {
        UpdateDialog();
        return; // already shown as it is
    }
    emit connModeRequested(local ? ConnMode::Local : ConnMode::Gateway);
    UpdateDialog();
}

void TConnectionForm::RemoteBtnClick()
{
    // During a connect the button stays pressed, and a click only asks to stop.
    if (m_connecting) {
        RemoteBtn->setChecked(true);
        emit stopConnectingRequested();
        return;
    }
    // The click has already toggled the check; putting it back to the link's state means the
    // button changes only when UpdateDialog sees the new state. An empty host asks to disconnect
    // from the gateway.
    RemoteBtn->setChecked(m_gatewayConnected);
    const QString host = RemoteComboBox->currentText();
    if (!m_gatewayConnected && m_bar)
        m_bar->SetHostText(host);
    emit connectNetworkRequested(m_gatewayConnected ? QString() : host);
    if (m_bar) {
        m_bar->SetHostText(host);
        m_bar->ClearSelections();
    }
    UpdateDialog();
}

void TConnectionForm::ConnectBtnClick()
{
    // As with the network button, the check returns to the link's state. A click on an open port
    // asks to disconnect; otherwise it asks to connect the edit's port.
    ConnectBtn->setChecked(m_portOpen);
    const QString port = ComPortEdit->text();
    // The bar takes the port first: a search started from here compares its ports with it,
    // and a port it finds is written back there.
    if (m_bar && !m_portOpen)
        m_bar->SetPortText(port);
    if (m_portOpen)
        emit disconnectRequested();
    else
        emit connectSerialRequested(port);
    // Scrolls the edit back to the start of the port name.
    ComPortEdit->setCursorPosition(0);
    UpdateDialog();
}

void TConnectionForm::PortsListBoxClick()
{
    // Only fills the edit; nothing connects until the Connect button or a double click.
    const int i = PortsListBox->currentRow();
    const QStringList ports = barPorts();
    if (i >= 0 && i < ports.size())
        ComPortEdit->setText(ports[i]); // the bare name, not the row
}

void TConnectionForm::PortsListBoxDblClick()
{
    // A double click connects the row's port, unless the session is locked or no valid row is
    // current.
    const int i = PortsListBox->currentRow();
    const QStringList ports = barPorts();
    if (view().locked || i < 0 || i >= ports.size())
        return;
    emit connectSerialRequested(ports[i]);
    UpdateDialog();
}

void TConnectionForm::InfoBtnClick()
{
    // Does nothing when no info form is set or it has been destroyed.
    if (m_info)
        m_info->ShowInfo();
}
