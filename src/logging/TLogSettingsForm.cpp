/*
 * A modal dialog that edits a CDataLogger's settings on three tabs: the interval and error limit,
 * the parts and bounds of the file name, and the header and column format. ShowSettings fills
 * every control from the logger and records the spin values as shown. OKBtnClick writes them back
 * only while the lock callback and the logger's Logging both say no, then calls ShowFileName and
 * emits applied. The check lists edit the selected flags of the logger's own catalogues, which the
 * logger's CombinedRead picks both at fill time and at OK.
 */
#include "TLogSettingsForm.h"

#include "DataLogger.h"
#include "FileDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Creates a named spin box owned by parent; its range clamps any value set later, so a stored
// value outside it shows as the nearest bound.
QSpinBox* spin(const QString& name, int min, int max, int step, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(min, max);
    s->setSingleStep(step);
    return s;
}

QCheckBox* check(const QString& name, const QString& caption, QWidget* parent)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

QLineEdit* edit(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// The buddy takes the focus when the label's & shortcut is pressed.
QLabel* label(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

// Enabled or editable controls have the window's field colour, the others the button face.
void setFace(QWidget* w, bool active)
{
    // Only the Base role is replaced, taken from the style's standard palette, so the widget's
    // other colours stay as they were.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, active ? w->style()->standardPalette().color(QPalette::Base)
                                      : w->style()->standardPalette().color(QPalette::Button));
    w->setPalette(p);
}

void fillList(QListWidget* list, const logcore::Catalogue& catalogue)
{
    list->clear();
    for (const logcore::LogColumn& c : catalogue) {
        auto* item = new QListWidgetItem(c.name, list);
        // An unreadable column is listed but not enabled, and it is always shown unchecked
        // whatever its selected flag says.
        const bool readable = c.group != logcore::kUnreadable;
        Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
        if (readable)
            flags |= Qt::ItemIsEnabled;
        item->setFlags(flags);
        item->setCheckState(c.selected && readable ? Qt::Checked : Qt::Unchecked);
    }
}

void takeList(const QListWidget* list, logcore::Catalogue& catalogue)
{
    // Only the rows both sides have are copied; a catalogue longer than the list keeps its
    // remaining flags. A disabled, unchecked row comes back deselected.
    const int n = std::min<int>(list->count(), static_cast<int>(catalogue.size()));
    for (int i = 0; i < n; ++i)
        catalogue[static_cast<std::size_t>(i)].selected = list->item(i)->checkState() == Qt::Checked;
}

} // namespace

// Builds the three tabs and the button row and wires the signals; no control holds logger values
// until FillControls runs. locked may be empty, and every check treats that as unlocked.
TLogSettingsForm::TLogSettingsForm(CDataLogger& logger, std::function<bool()> locked, QWidget* parent)
    : QDialog(parent), m_logger(logger), m_locked(std::move(locked))
{
    setObjectName(QStringLiteral("LogSettingsForm"));
    setWindowTitle(QStringLiteral("Log Settings"));
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("PageControl"));

    // General
    auto* general = new QWidget(Pages);
    IntervalSpinEdit = spin(QStringLiteral("IntervalSpinEdit"), 100, 100000, 100, general);
    UseMaxLogErrorsCheckBox = check(QStringLiteral("UseMaxLogErrorsCheckBox"), QStringLiteral("&Stop log after "), general);
    MaxLogErrorsSpinEdit = spin(QStringLiteral("MaxLogErrorsSpinEdit"), 1, 1000, 1, general);
    LogAtConnectCheckBox = check(QStringLiteral("LogAtConnectCheckBox"), QStringLiteral("S&tart log after connection"), general);
    RFONCheckBox = check(QStringLiteral("RFONCheckBox"), QStringLiteral("Log if output &On"), general);
    auto* generalForm = new QFormLayout(general);
    generalForm->addRow(label(QStringLiteral("&Log interval (ms)"), IntervalSpinEdit, general), IntervalSpinEdit);
    auto* stopRow = new QHBoxLayout;
    stopRow->addWidget(UseMaxLogErrorsCheckBox);
    stopRow->addWidget(MaxLogErrorsSpinEdit);
    stopRow->addWidget(label(QStringLiteral("communication &errors"), MaxLogErrorsSpinEdit, general));
    stopRow->addStretch();
    generalForm->addRow(stopRow);
    generalForm->addRow(LogAtConnectCheckBox);
    generalForm->addRow(RFONCheckBox);
    Pages->addTab(general, QStringLiteral("General"));

    // File Select
    auto* files = new QWidget(Pages);
    FileNameEdit = edit(QStringLiteral("FileNameEdit"), files);
    FileNameEdit->setReadOnly(true);
    FileNameEdit->setToolTip(QStringLiteral("Log file name is Path + Base file name + File number"));
    PathEdit = edit(QStringLiteral("PathEdit"), files);
    NameEdit = edit(QStringLiteral("NameEdit"), files);
    FileNSpinEdit = spin(QStringLiteral("FileNSpinEdit"), 0, 1000000000, 1, files);
    FileNSpinEdit->setToolTip(QStringLiteral("Will be added to base file name"));
    BrowseBtn = new QPushButton(QStringLiteral("&Browse Path..."), files);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    // Not auto-default, so focusing Browse never makes it the button Enter presses; OK stays the
    // default.
    BrowseBtn->setAutoDefault(false);
    MaxLenSpinEdit = spin(QStringLiteral("MaxLenSpinEdit"), 100, 100000, 1000, files);
    UseMaxFilesCheckBox = check(QStringLiteral("UseMaxFilesCheckBox"), QStringLiteral("&Use maximum file number"), files);
    MaxFilesSpinEdit = spin(QStringLiteral("MaxFilesSpinEdit"), 1, 10000, 1, files);
    auto* fileForm = new QFormLayout(files);
    fileForm->addRow(label(QStringLiteral("Log file name"), FileNameEdit, files), FileNameEdit);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(PathEdit, 1);
    pathRow->addWidget(BrowseBtn);
    fileForm->addRow(label(QStringLiteral("&Path"), PathEdit, files), pathRow);
    fileForm->addRow(label(QStringLiteral("B&ase file name"), NameEdit, files), NameEdit);
    fileForm->addRow(label(QStringLiteral("File &number"), FileNSpinEdit, files), FileNSpinEdit);
    fileForm->addRow(label(QStringLiteral("Maximum file &size (KB)"), MaxLenSpinEdit, files), MaxLenSpinEdit);
    fileForm->addRow(UseMaxFilesCheckBox);
    fileForm->addRow(label(QStringLiteral("&Maximum file number"), MaxFilesSpinEdit, files), MaxFilesSpinEdit);
    Pages->addTab(files, QStringLiteral("File Select"));

    // Format
    auto* format = new QWidget(Pages);
    WriteHeaderCheckBox = check(QStringLiteral("WriteHeaderCheckBox"), QStringLiteral("&Write header"), format);
    WriteHeaderCheckBox->setToolTip(QStringLiteral("Write Header when file is opened"));
    CommentEdit = edit(QStringLiteral("CommentEdit"), format);
    auto* group = new QGroupBox(QStringLiteral("Log format"), format);
    group->setObjectName(QStringLiteral("FormatSelectRadioGroup"));
    BasicRadio = new QRadioButton(QStringLiteral("&Basic"), group);
    BasicRadio->setObjectName(QStringLiteral("BasicRadio"));
    ExtendedRadio = new QRadioButton(QStringLiteral("&Extended"), group);
    ExtendedRadio->setObjectName(QStringLiteral("ExtendedRadio"));
    auto* radios = new QVBoxLayout(group);
    radios->addWidget(BasicRadio);
    radios->addWidget(ExtendedRadio);
    ListPages = new QStackedWidget(format);
    DefCheckListBox = new QListWidget(ListPages);
    DefCheckListBox->setObjectName(QStringLiteral("DefCheckListBox"));
    ExtCheckListBox = new QListWidget(ListPages);
    ExtCheckListBox->setObjectName(QStringLiteral("ExtCheckListBox"));
    // Page 0 holds the Basic list and page 1 the Extended one; the radio lambda and FillControls
    // switch pages by these indices.
    ListPages->addWidget(DefCheckListBox);
    ListPages->addWidget(ExtCheckListBox);
    auto* formatColumn = new QVBoxLayout(format);
    formatColumn->addWidget(WriteHeaderCheckBox);
    formatColumn->addWidget(label(QStringLiteral("&Header comment:"), CommentEdit, format));
    formatColumn->addWidget(CommentEdit);
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(group);
    formatRow->addWidget(ListPages, 1);
    formatColumn->addLayout(formatRow, 1);
    Pages->addTab(format, QStringLiteral("Format"));

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* column = new QVBoxLayout(this);
    column->addWidget(Pages, 1);
    column->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &TLogSettingsForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BrowseBtn, &QPushButton::clicked, this, &TLogSettingsForm::BrowseBtnClick);
    // Any edit of the path, the name or the number rebuilds the preview at once.
    connect(PathEdit, &QLineEdit::textChanged, this, &TLogSettingsForm::refreshPreview);
    connect(NameEdit, &QLineEdit::textChanged, this, &TLogSettingsForm::refreshPreview);
    connect(FileNSpinEdit, &QSpinBox::valueChanged, this, &TLogSettingsForm::refreshPreview);
    for (QCheckBox* c : {UseMaxFilesCheckBox, UseMaxLogErrorsCheckBox, WriteHeaderCheckBox})
        connect(c, &QCheckBox::toggled, this, &TLogSettingsForm::applyEnabling);
    // The two radios share the group box and are exclusive, so Basic's toggled signal alone tracks
    // both: true shows page 0, and false (Extended checked) shows page 1.
    connect(BasicRadio, &QRadioButton::toggled, this, [this](bool basic) { ListPages->setCurrentIndex(basic ? 0 : 1); });
}

// LogFileName gives empty text for an empty path, so the preview shows the bare name instead: name
// "Log" and number 3 give "Log_3.csv".
QString TLogSettingsForm::Preview(const QString& path, const QString& name, qint64 fileN)
{
    if (path.isEmpty())
        return name + QLatin1Char('_') + QString::number(fileN) + QStringLiteral(".csv");
    return logcore::LogFileName(path, name, fileN);
}

void TLogSettingsForm::refreshPreview()
{
    FileNameEdit->setText(Preview(PathEdit->text(), NameEdit->text(), FileNSpinEdit->value()));
}

void TLogSettingsForm::applyEnabling()
{
    MaxFilesSpinEdit->setEnabled(UseMaxFilesCheckBox->isChecked());
    setFace(MaxFilesSpinEdit, MaxFilesSpinEdit->isEnabled());
    MaxLogErrorsSpinEdit->setEnabled(UseMaxLogErrorsCheckBox->isChecked());
    setFace(MaxLogErrorsSpinEdit, MaxLogErrorsSpinEdit->isEnabled());
    // The comment stays selectable but becomes read-only while no header is written, with the
    // button face to show it.
    CommentEdit->setReadOnly(!WriteHeaderCheckBox->isChecked());
    setFace(CommentEdit, WriteHeaderCheckBox->isChecked());
}

void TLogSettingsForm::FillControls()
{
    CDataLogger& l = m_logger;
    CommentEdit->setText(l.Comment);
    RFONCheckBox->setChecked(l.RFON);
    LogAtConnectCheckBox->setChecked(l.LogAtConnect);
    PathEdit->setText(l.Path);
    NameEdit->setText(l.Name);
    FileNSpinEdit->setValue(l.FileN);
    // Called directly because setText and setValue emit no change signal when the value is already
    // the same, and the preview would stay stale.
    refreshPreview();
    MaxLenSpinEdit->setValue(l.MaxLen);
    MaxFilesSpinEdit->setValue(l.MaxFiles);
    UseMaxFilesCheckBox->setChecked(l.UseMaxFiles);
    IntervalSpinEdit->setValue(l.Interval);
    MaxLogErrorsSpinEdit->setValue(l.MaxLogErrors);
    UseMaxLogErrorsCheckBox->setChecked(l.UseMaxLogErrors);
    (l.FormatSelect == logcore::Extended ? ExtendedRadio : BasicRadio)->setChecked(true);
    const bool combined = l.CombinedRead();
    fillList(DefCheckListBox, l.Lists.get(logcore::Basic, combined));
    fillList(ExtCheckListBox, l.Lists.get(logcore::Extended, combined));
    // Set directly: checking a radio that is already checked emits no toggled signal, so the
    // lambda would not run.
    ListPages->setCurrentIndex(l.FormatSelect == logcore::Extended ? 1 : 0);
    WriteHeaderCheckBox->setChecked(l.WriteHeader);
    // Run once here for the same reason: setChecked with an unchanged state emits no toggled
    // signal.
    applyEnabling();
    // Records the spin values after their ranges have clamped them, for OKBtnClick to compare
    // against. For example, a stored Interval of 50 shows as 100, and unless the user changes it,
    // the logger keeps 50.
    m_shown = {IntervalSpinEdit->value(), MaxLogErrorsSpinEdit->value(), FileNSpinEdit->value(),
               MaxLenSpinEdit->value(), MaxFilesSpinEdit->value()};
    // OK is disabled while the form is locked or the logger is logging; Cancel always works.
    OKBtn->setEnabled(!(m_locked && m_locked()) && !l.Logging());
}

int TLogSettingsForm::ShowSettings()
{
    FillControls();
    // Returns the dialog result: Accepted after OKBtnClick's accept, Rejected from Cancel.
    return exec();
}

void TLogSettingsForm::OKBtnClick()
{
    CDataLogger& l = m_logger;
    // The button is disabled then; a click that still arrives (a key) changes nothing.
    if ((m_locked && m_locked()) || l.Logging())
        return;
    // Writes a spin value back only if the user changed it from what was shown, so the clamp does
    // not overwrite a stored value that lay outside the range.
    auto take = [](QSpinBox* s, int shown, int& member) {
        if (s->value() != shown)
            member = s->value();
    };
    // Path and Name are taken as typed, even when empty; LogFileName then gives an empty file name
    // for an empty Path.
    l.Path = PathEdit->text();
    l.Name = NameEdit->text();
    take(MaxLenSpinEdit, m_shown.maxLen, l.MaxLen);
    take(MaxFilesSpinEdit, m_shown.maxFiles, l.MaxFiles);
    take(FileNSpinEdit, m_shown.fileN, l.FileN);
    l.UseMaxFiles = UseMaxFilesCheckBox->isChecked();
    take(IntervalSpinEdit, m_shown.interval, l.Interval);
    take(MaxLogErrorsSpinEdit, m_shown.maxLogErrors, l.MaxLogErrors);
    l.UseMaxLogErrors = UseMaxLogErrorsCheckBox->isChecked();
    l.Comment = CommentEdit->text();
    l.RFON = RFONCheckBox->isChecked();
    l.LogAtConnect = LogAtConnectCheckBox->isChecked();
    l.FormatSelect = ExtendedRadio->isChecked() ? logcore::Extended : logcore::Basic;
    // CombinedRead picks the catalogues to write to; these are the same pair FillControls filled
    // as long as it answers the same way.
    const bool combined = l.CombinedRead();
    takeList(DefCheckListBox, l.Lists.get(logcore::Basic, combined));
    takeList(ExtCheckListBox, l.Lists.get(logcore::Extended, combined));
    l.WriteHeader = WriteHeaderCheckBox->isChecked();
    // Called after every field is stored, so it and any receiver of applied see the new values.
    l.ShowFileName();
    emit applied();
    accept();
}

void TLogSettingsForm::BrowseBtnClick()
{
    // The folder dialog starts in the typed path only when that path names an existing folder;
    // otherwise it gets an empty start.
    const QString start = QFileInfo(PathEdit->text()).isDir() ? PathEdit->text() : QString();
    const QString folder = ui::ChooseFolder(this, QStringLiteral("Browse Path"), start);
    // A cancelled dialog gives empty text and leaves the path as it was; a chosen folder is
    // written with the platform's separators.
    if (!folder.isEmpty())
        PathEdit->setText(QDir::toNativeSeparators(folder));
}
