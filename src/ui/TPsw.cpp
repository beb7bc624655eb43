/*
 * A modal dialog collects a user name and password, and on OK it records in a file-scope tri-state
 * whether they match the technician credentials. AskTechnicianAccess is the entry point: it
 * returns that state when it is already decided, otherwise it goes through the active script when
 * ActiveScript() yields one, and only otherwise runs the dialog. The state starts at -1, and in
 * this file only OK, SetTechnicianAccess and a scripted answer change it. Once it is 0 or 1,
 * nothing is asked again until SetTechnicianAccess(-1) resets it.
 */
#include "TPsw.h"

#include "ScriptHooks.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

const QString kCaption = QStringLiteral("  Password");
const QString kBanner = QStringLiteral("Enter Username and Password to have access to certain functions");
const QString kUserLabel = QStringLiteral("User");
const QString kPasswordLabel = QStringLiteral("Password");
const QString kOk = QStringLiteral("OK");
const QString kTechnicianUser = QStringLiteral("wotr");
const QString kTechnicianPassword = QStringLiteral("864");

// Nothing about technician access outlives the program run.
int g_technicianAccess = -1;

} // namespace

TPsw::TPsw(QWidget *parent)
    // Only minimising is offered by the border: the dialog ends with OK.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Psw"));
    setWindowTitle(kCaption);

    auto *banner = new QLabel(kBanner, this);
    banner->setObjectName(QStringLiteral("Banner"));
    banner->setAlignment(Qt::AlignCenter);
    banner->setWordWrap(true);
    banner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Without auto-fill a label paints no background, so the Window colour set below would not
    // show.
    banner->setAutoFillBackground(true);
    QPalette pal = banner->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    // The colour of a title bar's text, white on every common desktop theme.
    pal.setColor(QPalette::Window, pal.color(QPalette::HighlightedText));
    banner->setPalette(pal);
    QFont bannerFont = banner->font();
    bannerFont.setBold(true);
    banner->setFont(bannerFont);
    banner->setMargin(6);

    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("User"));
    m_passwd = new QLineEdit(this);
    m_passwd->setObjectName(QStringLiteral("Passwd"));
    m_passwd->setEchoMode(QLineEdit::Password);
    m_passwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*'
    m_passwd->setText(kTechnicianPassword);

    auto *userLabel = new QLabel(kUserLabel, this);
    userLabel->setBuddy(m_user);
    auto *passwdLabel = new QLabel(kPasswordLabel, this);
    passwdLabel->setBuddy(m_passwd);

    m_okBtn = new QPushButton(kOk, this);
    m_okBtn->setObjectName(QStringLiteral("OKBtn"));
    // As the default button, OK is triggered by Enter in either edit field.
    m_okBtn->setDefault(true);
    connect(m_okBtn, &QPushButton::clicked, this, &TPsw::OKBtnClick);

    // The banner and the OK button span both columns. SetFixedSize ties the dialog's size to the
    // layout's size hint, so it cannot be resized.
    auto *grid = new QGridLayout(this);
    grid->addWidget(banner, 0, 0, 1, 2);
    grid->addWidget(userLabel, 1, 0);
    grid->addWidget(m_user, 1, 1);
    grid->addWidget(passwdLabel, 2, 0);
    grid->addWidget(m_passwd, 2, 1);
    grid->addWidget(m_okBtn, 3, 0, 1, 2, Qt::AlignHCenter);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(320);

    // Set before the dialog is shown, so typing starts in the user field when it appears.
    m_user->setFocus();
}

void TPsw::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the screen rather than over its owner, once its size is final.
    const QScreen *on = screen() ? screen() : QGuiApplication::primaryScreen();
    if (on) {
        // frameGeometry includes the window border. Centring it inside the available geometry,
        // which leaves out task bars, places the whole decorated window in the middle.
        QRect frame = frameGeometry();
        frame.moveCenter(on->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TPsw::OKBtnClick()
{
    // Any OK click decides the state, so wrong text stores 0 and the dialog is not offered again
    // this run.
    g_technicianAccess = TechnicianCredentialsMatch(m_user->text(), m_passwd->text()) ? 1 : 0;
    accept();
}

int TechnicianAccess()
{
    return g_technicianAccess;
}

void SetTechnicianAccess(int value)
{
    // Any int is normalised to the three states, for example -5 gives -1, 7 gives 1 and 0 gives 0.
    g_technicianAccess = value < 0 ? -1 : (value > 0 ? 1 : 0);
}

bool TechnicianCredentialsMatch(const QString &user, const QString &password)
{
    // The texts are compared as typed, with no trimming, so a trailing space fails.
    return user == kTechnicianUser && password == kTechnicianPassword;
}

int AskTechnicianAccess(QWidget *parent)
{
    if (g_technicianAccess != -1)
        return g_technicianAccess;
    // The prompt is recorded, then an answer is taken from the script's technicians. With no
    // answer, or one without ok, the state stays -1 as if the dialog had been dismissed. A missing
    // password counts as the one the dialog's field starts with.
    if (auto *script = ui::detail::ActiveScript()) {
        script->record(QStringLiteral("technician"), kCaption, kBanner);
        const auto answer = ui::detail::ScriptState::take(script->technicians);
        if (answer && answer->ok)
            g_technicianAccess = TechnicianCredentialsMatch(answer->user, answer->password.value_or(kTechnicianPassword)) ? 1 : 0;
        return g_technicianAccess;
    }
    // Escape rejects a QDialog without calling OKBtnClick, so the state stays -1 and -1 is
    // returned.
    TPsw dialog(parent);
    dialog.exec();
    return g_technicianAccess;
}
