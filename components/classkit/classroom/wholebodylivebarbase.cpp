/*
 * Builds and runs the bottom toolbar of a live lesson: refresh, barrage switches, a chat box with
 * emoji and font pickers, volume and full screen. The constructor creates the form in code,
 * connects the slots by object name and then restores the stored barrage state, volume and mute
 * choice. User actions leave through one signal, wholeBodyVideoToolbarWidgetChanged, as a map with
 * a single key. Volume is the exception: it goes directly to the class and the settings. Chat text
 * passes a length limit while typing and a ban, rate and emptiness check on sending.
 */
#include "wholebodylivebarbase.h"

#include "chatoption.h"
#include "emojiinfo.h"
#include "roomvolumestep.h"
#include "rtcmanager.h"
#include "classkitlogging.h"
#include "classroomwindowroads.h"
#include "toast.h"
#include "userdatautil.h"
#include "volumebutton.h"
#include "volumwidget.h"

#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The same two words serve as the stored setting and as the value sent with a "danmu" change, so
// altering them affects both the saved state and the receivers.
const QString kBarrageStateKey = QStringLiteral("barrageState");
const QString kOpen = QStringLiteral("open");
const QString kClose = QStringLiteral("close");

constexpr int kMuteNeverSet = 0;
constexpr int kSoundOn = 1;
constexpr int kMuted = 2;

// A static inside a function is built on first use, and it is shared by every bar in the process.
WholeBodyLiveBarBase::Clock &clockHook()
{
    static WholeBodyLiveBarBase::Clock clock;
    return clock;
}

// The folder fills all three %1 marks, and the file names fill %2 to %4. The four-argument form of
// arg replaces everything in one pass, so a percent sign inside a file name would not be expanded
// again.
QString imageLook(const QString &normal, const QString &hover, const QString &pressed)
{
    const QString base = QStringLiteral(":/vureZiruroDedozoz/Resources/images/");
    return QStringLiteral("QPushButton{border-image:url(%1%2);border:none;}"
                          "QPushButton::hover{border-image:url(%1%3);}"
                          "QPushButton::pressed{border-image:url(%1%4);}")
        .arg(base, normal, hover, pressed);
}

// The looks are built once, before main runs. They depend on string literals only, so the order in
// which other files set up their globals does not matter.
const QString kBarrageOpenLook = imageLook(QStringLiteral("toolbar/barrageOpen.png"),
                                           QStringLiteral("toolbar/barrageOpenHover.png"),
                                           QStringLiteral("toolbar/barrageOpenHover.png"));
const QString kBarrageCloseLook = imageLook(QStringLiteral("toolbar/barrageClose.png"),
                                            QStringLiteral("toolbar/barrageCloseHover.png"),
                                            QStringLiteral("toolbar/barrageCloseHover.png"));
const QString kLectureOnLook = imageLook(QStringLiteral("toolbar/LectureBarrageOpen.png"),
                                         QStringLiteral("toolbar/LectureBarrageOpen.png"),
                                         QStringLiteral("toolbar/LectureBarrageOpen.png"));
const QString kLectureOffLook = imageLook(QStringLiteral("toolbar/LectureBarrageClose.png"),
                                          QStringLiteral("toolbar/LectureBarrageClose.png"),
                                          QStringLiteral("toolbar/LectureBarrageClose.png"));
const QString kSoundOnLook = imageLook(QStringLiteral("volumeNormal.png"), QStringLiteral("volumeHover.png"),
                                       QStringLiteral("volumePressed.png"));
const QString kMutedLook = imageLook(QStringLiteral("silenceNormal.png"), QStringLiteral("silenceHover.png"),
                                     QStringLiteral("silencePressed.png"));

// The name is more than a label: connectSlotsByName matches it against the on_<name>_<signal>
// slots, so it has to stay equal to the name in the slot.
QPushButton *toolButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(40, 40);
    return button;
}

} // namespace

WholeBodyLiveBarBase::WholeBodyLiveBarBase(QWidget *parent, const Options &options)
    : QWidget(parent), m_options(options)
{
    buildForm();
    // Has to follow buildForm, because it searches the existing children by object name. A widget
    // created or named after this call would get no connection.
    QMetaObject::connectSlotsByName(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);

    UserDataUtil *settings = UserDataUtil::getInstance();
    // The lecture switch stays: only a click that closes the barrage hides it.
    if (settings->getValue(kBarrageStateKey).toString() == kClose) {
        // setChecked does not emit clicked, so restoring the closed state neither sends a change
        // nor writes the setting again. Any other stored value, including none, leaves the barrage
        // open as buildForm set it.
        m_pushButtonBarrage->setChecked(false);
        setBarrageLook(false);
        m_chatBox->hide();
    }

    m_volumWidget = new VolumWidget(this);
    m_volumWidget->setPlayerType(VolumWidget::RoomPlayer);
    m_volumWidget->setVolumValue(storedVolume());

    // The audible look is the starting point for both modes; only a stored mute replaces it below.
    setSoundLook(false);
    if (m_options.volumeButton == VolumeMode::MuteWithPopUpOnEnter) {
        // This restores the button alone. A first run is recorded as sound on, and no branch sends
        // a volume to the class.
        switch (settings->getAgoraVolumMute()) {
        case kMuteNeverSet:
            settings->setAgoraVolumMute(kSoundOn);
            break;
        case kSoundOn:
            m_pushButtonVolum->setChecked(false);
            break;
        case kMuted:
            m_pushButtonVolum->setChecked(true);
            setSoundLook(true);
            break;
        default:
            break;
        }
    }

    // The helper works on the text box and the two picker buttons, so it can only be made after
    // buildForm. Setting the parent gives its lifetime to the bar.
    m_chatOption = new ChatOption(m_lineEdit, m_pushButtonEmoji, m_pushButtonFont);
    m_chatOption->setParent(this);
    // QTextEdit would treat Return as a new line; the filter sees the key first and turns it into
    // a send.
    m_lineEdit->installEventFilter(this);

    if (!m_options.fullScreenButton) {
        // The volume button ends the row.
        m_spacerBeforeFullScreen->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
        // A changed spacer has no effect while the layout still uses its cached sizes, so both the
        // item and the row are invalidated.
        m_spacerBeforeFullScreen->invalidate();
        // The row is not kept as a member. It is found by the name given in buildForm, through the
        // nested layouts, so the two names must match.
        if (QLayout *row = m_backgroundWidget->findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout_2")))
            row->invalidate();
        m_pushButtonFullScreen->hide();
    }
}

WholeBodyLiveBarBase::~WholeBodyLiveBarBase() = default;

int WholeBodyLiveBarBase::storedVolume() const
{
    UserDataUtil *settings = UserDataUtil::getInstance();
    // The click mode reads the raw setting, where a missing or non-numeric value becomes 0; the
    // mute mode goes through the settings' own getter.
    if (m_options.volumeButton == VolumeMode::PopUpOnClick)
        return settings->getValue(QStringLiteral("volumValue")).toInt();
    return settings->getAgoraVolum();
}

QPushButton *WholeBodyLiveBarBase::volumeButton() const
{
    return m_pushButtonVolum;
}

// Creates the widgets and layouts. Items stand in the row from left to right in the order they are
// added, so moving a block here moves it on screen. Nothing is connected or restored yet; the
// constructor does that afterwards.
void WholeBodyLiveBarBase::buildForm()
{
    setObjectName(QStringLiteral("WholeBodyToolbarWidget"));
    setWindowTitle(objectName());
    resize(1701, 260);
    auto *outerGrid = new QGridLayout(this);
    outerGrid->setObjectName(QStringLiteral("gridLayout_2"));
    outerGrid->setSpacing(0);
    outerGrid->setContentsMargins(0, 0, 0, 0);
    m_backgroundWidget = new QWidget(this);
    m_backgroundWidget->setObjectName(QStringLiteral("backgroundWidget"));
    m_backgroundWidget->setStyleSheet(QStringLiteral("#backgroundWidget{background-color:rgba(0,0,0,128);border:none;}"));
    outerGrid->addWidget(m_backgroundWidget, 0, 0);

    auto *grid = new QGridLayout(m_backgroundWidget);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    // The expanding spacer takes the spare height and pushes the row down, and the fixed one after
    // the row keeps it 10 pixels above the bottom edge.
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(0);
    column->addLayout(row);
    column->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    grid->addLayout(column, 0, 0);

    QWidget *bg = m_backgroundWidget;
    // Adds a gap of fixed width at the current end of the row, so each call must stand exactly
    // where the gap belongs.
    auto fixed = [row](int width) { row->addItem(new QSpacerItem(width, 20, QSizePolicy::Fixed, QSizePolicy::Minimum)); };

    fixed(27);
    m_pushButtonRefresh = toolButton(bg, "pushButtonRefresh");
    m_pushButtonRefresh->setStyleSheet(imageLook(QStringLiteral("refreshshNormal.png"),
                                                 QStringLiteral("refreshshHover.png"),
                                                 QStringLiteral("refreshshPressed.png")));
    row->addWidget(m_pushButtonRefresh);
    fixed(37);
    m_pushButtonBarrage = toolButton(bg, "pushButtonBarrage");
    // Must come before setChecked, which does nothing on a button that is not checkable.
    m_pushButtonBarrage->setCheckable(true);
    m_pushButtonBarrage->setChecked(true);
    m_pushButtonBarrage->setStyleSheet(kBarrageOpenLook);
    row->addWidget(m_pushButtonBarrage);
    fixed(37);
    // Without this option the button is never created, so other code has to test the pointer
    // before using it. The gap is added inside the block so that no double gap remains.
    if (m_options.barrageSettingsButton) {
        m_pushButtonDanmuSetting = toolButton(bg, "pushButtonDanmuSetting");
        m_pushButtonDanmuSetting->setCheckable(true);
        m_pushButtonDanmuSetting->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_pushButtonDanmuSetting->setStyleSheet(imageLook(QStringLiteral("toolbar/danmuType.png"),
                                                          QStringLiteral("toolbar/danmuType_active.png"),
                                                          QStringLiteral("toolbar/danmuType_active.png")));
        row->addWidget(m_pushButtonDanmuSetting);
        fixed(37);
    }
    m_pushButtonLectureBarrage = toolButton(bg, "pushButtonLectureBarrage");
    m_pushButtonLectureBarrage->setCheckable(true);
    m_pushButtonLectureBarrage->setStyleSheet(kLectureOffLook);
    row->addWidget(m_pushButtonLectureBarrage);
    fixed(37);

    // The pickers, text box, counter and send button share this parent, so hiding it hides the
    // whole chat input at once.
    m_chatBox = new QWidget(bg);
    m_chatBox->setObjectName(QStringLiteral("widget"));
    m_chatBox->setFixedSize(800, 40);
    m_chatBox->setStyleSheet(QStringLiteral("#widget{border-radius:8px;background-color:rgba(255,255,255,40);}"));
    auto *boxColumn = new QVBoxLayout(m_chatBox);
    boxColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    boxColumn->setSpacing(5);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    auto *boxRow = new QHBoxLayout;
    boxRow->setObjectName(QStringLiteral("horizontalLayout"));
    boxRow->setSpacing(10);
    boxRow->setContentsMargins(10, 0, 0, 0);
    boxColumn->addLayout(boxRow);
    // The style sheet fixes the size at 24 pixels, and the radius of 12, half of that, makes the
    // button round.
    auto pickerButton = [this](const char *name, const QString &normal, const QString &pressed) {
        auto *button = new QPushButton(m_chatBox);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        const QString base = QStringLiteral(":/vureZiruroDedozoz/Resources/images/");
        button->setStyleSheet(QStringLiteral("QPushButton{min-width:24px;max-width:24px;min-height:24px;max-height:24px;"
                                             "border-radius:12px;border-image:url(%1%2);}"
                                             "QPushButton::checked{border-image:url(%1%3);}")
                                  .arg(base, normal, pressed));
        return button;
    };
    m_pushButtonEmoji = pickerButton("pushButtonEmoji", QStringLiteral("emoji_normal.png"), QStringLiteral("emoji_pressed.png"));
    boxRow->addWidget(m_pushButtonEmoji);
    m_pushButtonFont = pickerButton("pushButtonFont", QStringLiteral("colorfont_normal.png"),
                                    QStringLiteral("colorfont_pressed.png"));
    boxRow->addWidget(m_pushButtonFont);
    auto *line = new QFrame(m_chatBox);
    line->setObjectName(QStringLiteral("line"));
    line->setFixedSize(2, 12);
    line->setStyleSheet(QStringLiteral("background-color:#FFFFFF;"));
    boxRow->addWidget(line);
    m_lineEdit = new QTextEdit(m_chatBox);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    // Turns off the text box's own menu; eventFilter swallows the paste shortcut, so neither
    // offers a way to paste.
    m_lineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_lineEdit->setStyleSheet(QStringLiteral("border:none;background:transparent;color:#FFFFFF;font-size:18px;"
                                             "font-family:\"Microsoft YaHei\";padding-top:3px;"));
    m_lineEdit->setLineWidth(0);
    m_lineEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lineEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Long text scrolls sideways instead of wrapping, which fits a box only 40 pixels high with
    // both scroll bars off.
    m_lineEdit->setLineWrapMode(QTextEdit::NoWrap);
    m_lineEdit->setPlaceholderText(QStringLiteral("输入文字"));
    boxRow->addWidget(m_lineEdit);
    m_counter = new QLabel(QStringLiteral("0/100"), m_chatBox);
    m_counter->setObjectName(QStringLiteral("label"));
    m_counter->setStyleSheet(QStringLiteral("color:#FFFFFF;font-size:18px;font-family:\"Microsoft YaHei\";"));
    boxRow->addWidget(m_counter);
    m_pushButtonSend = new QPushButton(QStringLiteral("发送"), m_chatBox);
    m_pushButtonSend->setObjectName(QStringLiteral("pushButtonSend"));
    m_pushButtonSend->setFixedSize(80, 40);
    m_pushButtonSend->setStyleSheet(QStringLiteral("border-radius:8px;background-color:#0099FF;color:#FFFFFE;"
                                                   "font-size:18px;font-family:\"Microsoft YaHei\";"));
    boxRow->addWidget(m_pushButtonSend);
    row->addWidget(m_chatBox);

    // The only expanding item in the row: it takes the spare width and holds the volume and full
    // screen buttons at the right end.
    row->addItem(new QSpacerItem(37, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pushButtonVolum = new VolumeButton(bg);
    // Both the clicked and the volumeButtonEnterEvent slots find the button through this name.
    m_pushButtonVolum->setObjectName(QStringLiteral("pushButtonVolum"));
    m_pushButtonVolum->setFixedSize(40, 40);
    m_pushButtonVolum->setCheckable(true);
    m_pushButtonVolum->setStyleSheet(kSoundOnLook);
    row->addWidget(m_pushButtonVolum);
    // Kept as a member so that the constructor can shrink it to nothing when the full screen
    // button is left out.
    m_spacerBeforeFullScreen = new QSpacerItem(37, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    row->addItem(m_spacerBeforeFullScreen);
    m_pushButtonFullScreen = toolButton(bg, "pushButtonFullScreen");
    m_pushButtonFullScreen->setStyleSheet(
        imageLook(QStringLiteral("fullScreen_normal.png"), QStringLiteral("fullScreen_hover.png"),
                  QStringLiteral("fullScreen_pressed.png"))
        + QStringLiteral("QPushButton::checked{border-image:url(:/vureZiruroDedozoz/Resources/images/"
                         "fullScreenExit_pressed--.png);}"));
    row->addWidget(m_pushButtonFullScreen);
    fixed(27);
}

// Replaces the time source for all bars. Passing an empty clock goes back to the system time,
// since nowSeconds tests it on each call.
void WholeBodyLiveBarBase::setClockForTest(Clock clock)
{
    clockHook() = std::move(clock);
}

qint64 WholeBodyLiveBarBase::nowSeconds()
{
    if (clockHook())
        return clockHook()();
    return QDateTime::currentSecsSinceEpoch();
}

// The key names the action and the value carries its detail, for example "danmu" with "open". A
// new map is made for each change and handed to the receivers by pointer.
void WholeBodyLiveBarBase::emitChange(const QString &key, const QVariant &value)
{
    auto *change = new QMap<QString, QVariant>;
    change->insert(key, value);
    emit wholeBodyVideoToolbarWidgetChanged(change);
}

// Changes the picture only; the checked state and the chat box are up to the caller.
void WholeBodyLiveBarBase::setBarrageLook(bool open)
{
    m_pushButtonBarrage->setStyleSheet(open ? kBarrageOpenLook : kBarrageCloseLook);
}

void WholeBodyLiveBarBase::setSoundLook(bool muted)
{
    m_pushButtonVolum->setStyleSheet(muted ? kMutedLook : kSoundOnLook);
}

void WholeBodyLiveBarBase::on_pushButtonRefresh_clicked()
{
}

// Checked is the state after the click. The chat box and both barrage buttons follow it, then the
// change is announced and stored, and the constructor of the next bar reads the stored word.
void WholeBodyLiveBarBase::on_pushButtonBarrage_clicked(bool checked)
{
    setBarrageLook(checked);
    m_chatBox->setVisible(checked);
    m_pushButtonLectureBarrage->setVisible(checked);
    if (m_pushButtonDanmuSetting)
        m_pushButtonDanmuSetting->setVisible(checked);
    emitChange(QStringLiteral("danmu"), checked ? kOpen : kClose);
    UserDataUtil::getInstance()->setValue(kBarrageStateKey, checked ? kOpen : kClose);
}

// The choice is announced as 1 or 0 but not stored, so a new bar starts with the lecture switch
// off.
void WholeBodyLiveBarBase::on_pushButtonLectureBarrage_clicked(bool checked)
{
    m_pushButtonLectureBarrage->setStyleSheet(checked ? kLectureOnLook : kLectureOffLook);
    emitChange(QStringLiteral("messageType"), checked ? 1 : 0);
}

void WholeBodyLiveBarBase::on_lineEdit_textChanged()
{
    const QString text = m_lineEdit->toPlainText();
    // The size counts UTF-16 units, so a character outside the basic plane counts as two.
    if (text.size() <= kMaxMessageLength) {
        m_counter->setText(QStringLiteral("%1/100").arg(text.size()));
        return;
    }
    // The removal changes the text again, so this runs until the text fits.
    QTextCursor cursor = m_lineEdit->textCursor();
    // Selects from the limit to the start of the next word, so the text before the limit survives
    // wherever the extra was typed. With several words too many, each run removes one of them.
    cursor.setPosition(kMaxMessageLength);
    cursor.movePosition(QTextCursor::WordRight, QTextCursor::KeepAnchor);
    // Where no word movement is possible from the limit, the rest of the text is taken instead. An
    // empty selection would remove nothing and leave the text too long.
    if (!cursor.hasSelection())
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    m_lineEdit->setTextCursor(cursor);
    // The change signal fires inside this call, so the nested run has already set the counter or
    // cut further when the toast appears. That is why this path does not touch the counter itself.
    cursor.removeSelectedText();
    Toast::showToast(kToastKind, QStringLiteral("字符长度超出限制"), this);
    m_lineEdit->setFocus();
}

// The checks run in order: ban, rate, then emptiness. Each refusal shows its own toast and returns
// with the typed text untouched, so the user can try again.
void WholeBodyLiveBarBase::on_pushButtonSend_clicked()
{
    const qint64 now = nowSeconds();
    if (!m_lineEdit->isEnabled()) {
        Toast::showToast(kToastKind, QStringLiteral("禁言中!"), this);
        return;
    }
    // Unsigned on purpose: a clock set back gives a huge difference and passes.
    if (quint64(now - m_lastSendTime) < quint64(kSendIntervalSeconds)) {
        Toast::showToast(kToastKind, QStringLiteral("发送消息过于频繁!"), this);
        return;
    }
    // Emptiness is judged on the converted text, which is also what is sent, not on the raw
    // content of the box.
    const QString text = EmojiInfo::Instance()->getPlainText(m_lineEdit);
    if (text.isEmpty()) {
        Toast::showToast(kToastKind, QStringLiteral("消息内容不能为空!"), this);
        return;
    }
    // Recorded only once a message really goes out, so refused or empty attempts do not prolong
    // the wait. The time is the one read at the start, the same value the rate check used.
    m_lastSendTime = now;
    emitChange(QStringLiteral("sendMessage"), text);
    // Clearing fires the text change slot, which puts the counter back to 0/100. The text was
    // copied out before, so the message is unaffected.
    m_lineEdit->setText(QString());
}

// QTextEdit has no signal of this name, so eventFilter calls this directly.
void WholeBodyLiveBarBase::on_lineEdit_returnPressed()
{
    on_pushButtonSend_clicked();
}

void WholeBodyLiveBarBase::on_pushButtonVolum_clicked()
{
    if (m_options.volumeButton == VolumeMode::PopUpOnClick) {
        // The button's own checked state toggles and means nothing here.
        ClassroomWindowRoads::showVolumePopUpAbove(m_volumWidget, m_pushButtonVolum, m_options.popUpGap);
        return;
    }
    UserDataUtil *settings = UserDataUtil::getInstance();
    // The toggle has already happened, so checked means mute now. The stored volume is not
    // overwritten by the 0 sent to the class: with 45 stored, muting sends 0 and the next click
    // reads 45 back.
    if (m_pushButtonVolum->isChecked()) {
        setSoundLook(true);
        qCDebug(lcClasskit).noquote() << "设置音量大小，值： " << 0;
        RtcManager::getInstance()->setRoomVolume(0);
        settings->setAgoraVolumMute(kMuted);
    } else {
        setSoundLook(false);
        const int volume = settings->getAgoraVolum();
        qCDebug(lcClasskit).noquote() << "设置音量大小，值： " << volume;
        RtcManager::getInstance()->setRoomVolume(volume);
        settings->setAgoraVolumMute(kSoundOn);
    }
}

void WholeBodyLiveBarBase::on_pushButtonFullScreen_clicked()
{
    // Only the click is reported, without the button's state, so the receiver has to know whether
    // it is entering or leaving full screen.
    emitChange(QStringLiteral("type"), QStringLiteral("pushButtonFullScreen_clicked"));
}

void WholeBodyLiveBarBase::synchronizationVolumeValue(int step)
{
    if (m_volumWidget)
        stepRoomVolume(m_volumWidget, step);
}

void WholeBodyLiveBarBase::closeEmojiAndColorFontDialog()
{
    m_chatOption->closeColorFontDialog();
    m_chatOption->closeEmojiDialog();
}

void WholeBodyLiveBarBase::on_pushButtonVolum_volumeButtonEnterEvent()
{
    // In the click mode the pop-up belongs to on_pushButtonVolum_clicked, so entering the button
    // is ignored.
    if (m_options.volumeButton == VolumeMode::MuteWithPopUpOnEnter)
        ClassroomWindowRoads::showVolumePopUp(m_volumWidget, m_pushButtonVolum, this);
}

// Returning true ends the handling of an event, so the text box never sees it. Modifiers are not
// looked at, so Shift with Return sends as well. Everything else goes on to the base class.
bool WholeBodyLiveBarBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lineEdit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter is not Return: it only sends from the button.
        if (key->key() == Qt::Key_Return) {
            on_lineEdit_returnPressed();
            return true;
        }
        // Matches every key combination the platform uses for pasting, not just one of them.
        if (key->matches(QKeySequence::Paste))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void WholeBodyLiveBarBase::mouseMoveEvent(QMouseEvent *event)
{
    if (m_volumWidget)
        m_volumWidget->hideWidget(event->globalPos());
    QWidget::mouseMoveEvent(event);
}

bool WholeBodyLiveBarBase::event(QEvent *event)
{
    // This runs before the base class passes the event on to showEvent, so the window already
    // counts as mapped when the show handling starts.
    if (event->type() == QEvent::Show && !testAttribute(Qt::WA_Mapped))
        setAttribute(Qt::WA_Mapped);
    return QWidget::event(event);
}

void WholeBodyLiveBarBase::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}
