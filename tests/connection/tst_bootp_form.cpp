// The BootP configuration window as a user drives it: type the unit's MAC and addresses, press
// Listen, and a BOOTP client (a real UDP socket on loopback high ports) gets its reply.
#include "BootpMessage.h"
#include "IniFile.h"
#include "SettingsStore.h"
#include "TBootPForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

namespace {

// The form's MAC field holds this text; the reply test asks with the upper-case form and still
// gets an answer, and the log prints the address in upper case.
const QString kMac = QStringLiteral("02:00:5e:0a:7c:6d"); // typed in lower case

// A BOOTREQUEST as a gateway sends it: op 1, an xid, its chaddr and the magic cookie.
QByteArray request(const QString& macText)
{
    // 300 zero bytes; byte 1 (hardware type 1) and byte 2 (length 6) say Ethernet and a six-byte
    // address in BOOTP terms.
    QByteArray r(300, '\0');
    r[0] = 1;
    r[1] = 1;
    r[2] = 6;
    // The xid 0x12345678, which the reply must carry back unchanged.
    r[4] = 0x12;
    r[5] = 0x34;
    r[6] = 0x56;
    r[7] = 0x78;
    // Every MAC text passed here is well formed, and its bytes go into chaddr.
    const auto mac = bootp::macFromText(macText);
    for (int i = 0; i < bootp::kChaddrSize; ++i)
        r[bootp::kChaddrOffset + i] = static_cast<char>((*mac)[i]);
    const char cookie[] = {99, char(130), 83, 99};
    // The cookie sits at offset 236, where the BOOTP vendor area begins.
    r.replace(236, 4, cookie, 4);
    return r;
}

// A free UDP port on loopback.
quint16 freePort()
{
    // Binding to port 0 lets the system choose the port; the probe closes on return, which leaves
    // that port free for the form.
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// A form and a UDP client wired to each other on loopback, with every field valid, so each test
// changes only what it checks.
struct Rig {
    QUdpSocket client; // the gateway asking for its address
    TBootPForm form;
    quint16 serverPort = freePort();
    Rig()
    {
        client.bind(QHostAddress::LocalHost, 0);
        // The form receives on serverPort and sends its replies to the client's own port on
        // 127.0.0.1.
        form.SetPorts({serverPort, client.localPort(), QStringLiteral("127.0.0.1")});
        form.MACEdit->setText(kMac);
        form.IPEdit->setText(QStringLiteral("10.1.2.3"));
        form.MaskEdit->setText(QStringLiteral("255.255.0.0"));
        form.GateEdit->setText(QStringLiteral("10.1.0.1"));
        form.show();
    }
    void ask(const QString& macText)
    {
        client.writeDatagram(request(macText), QHostAddress::LocalHost, serverPort);
    }
    // Lets the window run until the client holds a reply (or a second has gone by); empty
    // when none came.
    QByteArray reply()
    {
        // Up to 100 waits of 10 ms, about one second, each letting the event loop run so that the
        // form can read and answer.
        for (int turn = 0; turn < 100 && !client.hasPendingDatagrams(); ++turn)
            QTest::qWait(10);
        if (!client.hasPendingDatagrams())
            return {};
        // Reads only the first pending datagram, at its full size.
        QByteArray datagram(static_cast<int>(client.pendingDatagramSize()), '\0');
        client.readDatagram(datagram.data(), datagram.size());
        return datagram;
    }
};

} // namespace

class TestBootPForm : public QObject {
    Q_OBJECT
private slots:
    void listenAnswersTheTypedUnit();
    void otherUnitsAreLoggedNotAnswered();
    void textsThatAreNoAddressesStopListen_data();
    void textsThatAreNoAddressesStopListen();
    void clearStopAndClose();
    void settingsSectionRoundTrips();
};

void TestBootPForm::listenAnswersTheTypedUnit()
{
    Rig rig;
    // Before Listen the log opens with the host name.
    QVERIFY(rig.form.LogLines().value(0).startsWith(QStringLiteral("Host name: ")));
    // Listen starts the log afresh: the list compared below begins with "Listening..." and no host
    // name line.
    QTest::mouseClick(rig.form.ListenBtn, Qt::LeftButton);
    QVERIFY(rig.form.IsListening());
    // While listening: only Stop and Clear act.
    QVERIFY(rig.form.StopBtn->isEnabled());
    QVERIFY(rig.form.ClearBtn->isEnabled());
    // While listening, Listen, Close and every address field are disabled; a failure prints the
    // widget's object name.
    for (QWidget* w : std::initializer_list<QWidget*>{rig.form.ListenBtn, rig.form.CloseBtn, rig.form.MACEdit,
                                                      rig.form.IPEdit, rig.form.MaskEdit, rig.form.GateEdit})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));

    // The upper-case request still matches the lower-case text typed into the form.
    rig.ask(kMac.toUpper());
    const QByteArray reply = rig.reply();
    // The reply keeps the 300-byte size, has op 2, the request's xid and, at offset 16, yiaddr
    // 10.1.2.3.
    QCOMPARE(reply.size(), 300);
    QCOMPARE(int(reply[0]), 2);
    QCOMPARE(reply.mid(4, 4), QByteArray("\x12\x34\x56\x78", 4));
    QCOMPARE(reply.mid(16, 4), QByteArray("\x0a\x01\x02\x03", 4));
    QCOMPARE(reply.mid(240, 13), QByteArray("\x01\x04\xff\xff\x00\x00\x03\x04\x0a\x01\x00\x01\xff", 13));
    const QString port = QString::number(rig.client.localPort());
    // Each received or sent block is preceded by an empty line and logs the peer's address and
    // port.
    QCOMPARE(rig.form.LogLines(), (QStringList{
                                      QStringLiteral("Listening..."),
                                      QString(),
                                      QStringLiteral("Received from 127.0.0.1  Port %1 :").arg(port),
                                      QStringLiteral("MAC=02:00:5E:0A:7C:6D"),
                                      QString(),
                                      QStringLiteral("Sent to 127.0.0.1  Port %1 :").arg(port),
                                      QStringLiteral("IP=10.1.2.3  Mask=255.255.0.0  Gate=10.1.0.1"),
                                  }));
    QTest::mouseClick(rig.form.StopBtn, Qt::LeftButton);
    QVERIFY(!rig.form.IsListening());
    // Stop appends "...Stop" to the log and enables Listen again.
    QCOMPARE(rig.form.LogLines().last(), QStringLiteral("...Stop"));
    QVERIFY(rig.form.ListenBtn->isEnabled());
}

void TestBootPForm::otherUnitsAreLoggedNotAnswered()
{
    Rig rig;
    rig.form.ListenBtnClick();
    rig.ask(QStringLiteral("02:00:5E:0A:7C:6E"));
    // Four lines: "Listening...", a blank line, the Received line and the unknown MAC.
    QTRY_COMPARE_WITH_TIMEOUT(rig.form.LogLines().size(), 4, 1000);
    QCOMPARE(rig.form.LogLines().last(), QStringLiteral("MAC=02:00:5E:0A:7C:6E"));
    // Waiting 50 ms gives a late reply time to arrive before the test checks that none did.
    QTest::qWait(50);
    QVERIFY(!rig.client.hasPendingDatagrams());
    QVERIFY(rig.form.IsListening());
}

void TestBootPForm::textsThatAreNoAddressesStopListen_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    // Each row puts one bad text into one field; named is how the log refers to that field.
    QTest::newRow("MAC, five fields") << "MACEdit" << "02:00:5E:0A:7C" << "MAC address";
    QTest::newRow("MAC, not hexadecimal") << "MACEdit" << "02:00:5E:0A:7C:ZZ" << "MAC address";
    QTest::newRow("IP beyond 255") << "IPEdit" << "10.1.2.300" << "IP address";
    QTest::newRow("mask with letters") << "MaskEdit" << "255.255.o.0" << "Subnet mask";
    QTest::newRow("gateway empty") << "GateEdit" << "" << "Default gateway";
}

// A unit must never be handed an address the user did not type.
void TestBootPForm::textsThatAreNoAddressesStopListen()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, named);
    Rig rig;
    // The fields are found by object names that match their member names.
    rig.form.findChild<QLineEdit*>(field)->setText(text);
    rig.form.ListenBtnClick();
    QVERIFY(!rig.form.IsListening());
    QVERIFY(rig.form.ListenBtn->isEnabled());
    const QStringList lines = rig.form.LogLines();
    QVERIFY2(lines.value(0).startsWith(named + QStringLiteral(" '") + text + QLatin1Char('\'')), qPrintable(lines.join('|')));
    // Listen was refused, so even the typed MAC gets no answer.
    rig.ask(kMac);
    QTest::qWait(50);
    QVERIFY(!rig.client.hasPendingDatagrams());
}

void TestBootPForm::clearStopAndClose()
{
    Rig rig;
    rig.form.ListenBtnClick();
    rig.ask(QStringLiteral("02:00:5E:0A:7C:6E"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.form.LogLines().size(), 4, 1000);
    QTest::mouseClick(rig.form.ClearBtn, Qt::LeftButton);
    // Clear empties the log while listening, leaving only "Listening...".
    QCOMPARE(rig.form.LogLines(), QStringList{QStringLiteral("Listening...")});
    // Neither Esc nor the window manager's close ends a listening window.
    QTest::keyClick(&rig.form, Qt::Key_Escape);
    rig.form.close();
    QVERIFY(rig.form.isVisible());
    QVERIFY(rig.form.IsListening());
    rig.form.StopBtnClick();
    QCOMPARE(rig.form.LogLines(), (QStringList{QStringLiteral("Listening..."), QStringLiteral("...Stop")}));
    // Once listening has stopped, Close does hide the window.
    QTest::mouseClick(rig.form.CloseBtn, Qt::LeftButton);
    QVERIFY(!rig.form.isVisible());

    // Listening again after a stop binds the same port again.
    rig.form.show();
    rig.form.ListenBtnClick();
    QVERIFY(rig.form.IsListening());
    rig.ask(kMac);
    // A full 300-byte reply shows the form is answering again on the same server port.
    QCOMPARE(rig.reply().size(), 300);
}

void TestBootPForm::settingsSectionRoundTrips()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("line3.dxp"));
    {
        TBootPForm form;
        form.IPEdit->setText(QStringLiteral("10.1.2.3"));
        form.MaskEdit->setText(QStringLiteral("255.255.0.0"));
        form.GateEdit->setText(QStringLiteral("10.1.0.1"));
        form.MACEdit->setText(kMac);
        IniFile ini(path);
        {
            SettingsStore store(false, &ini);
            // A store made with false writes the form's fields into the ini file; one made with
            // true, below, reads them back.
            form.Exchange(store);
        }
        // The file is saved only after the store has gone out of scope.
        QVERIFY(ini.save());
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The [BootP] section keeps the key order IP, Mask, Gate, MAC and the MAC exactly as typed;
    // carriage returns are removed so the comparison holds for either line ending.
    QCOMPARE(QString::fromUtf8(file.readAll()).remove(QLatin1Char('\r')),
             QStringLiteral("[BootP]\nIP=10.1.2.3\nMask=255.255.0.0\nGate=10.1.0.1\nMAC=02:00:5e:0a:7c:6d\n"));
    TBootPForm loaded;
    IniFile ini(path);
    SettingsStore store(true, &ini);
    loaded.Exchange(store);
    QCOMPARE(loaded.IPEdit->text(), QStringLiteral("10.1.2.3"));
    // Loading restores the MAC in the lower case it was saved in.
    QCOMPARE(loaded.MACEdit->text(), kMac);
}

QTEST_MAIN(TestBootPForm)
#include "tst_bootp_form.moc"
