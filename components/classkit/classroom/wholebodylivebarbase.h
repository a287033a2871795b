#pragma once

#include "classkit_export.h"

#include <QMap>
#include <QVariant>
#include <QWidget>

#include <functional>

class ChatOption;
class QLabel;
class QPushButton;
class QSpacerItem;
class QTextEdit;
class VolumeButton;
class VolumWidget;

// The strip along the bottom of a whole-body live classroom (the client's and
// the frame's): the barrage switches, the chat input with its pickers, counter
// and send button, the volume button with its pop-up and the full-screen
// button. Barrage, chat and full-screen actions go to the window as change
// maps, one heap map of one entry per emission, which the receiver owns and
// deletes:
//   "danmu": "open" or "close" (the barrage switch, kept per user under
//            "barrageState"),
//   "messageType": 1 or 0 (the lecture switch),
//   "sendMessage": the text (a message that passed the send checks),
//   "type": "pushButtonFullScreen_clicked".
// The volume acts on the class's vendor directly. What a program's strip has
// or does differently is an option. GUI thread only.
class CLASSKIT_EXPORT WholeBodyLiveBarBase : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxMessageLength = 100;
    static constexpr qint64 kSendIntervalSeconds = 5;
    static constexpr int kToastKind = 25;

    // What the volume button does.
    enum class VolumeMode {
        // Mutes and unmutes (the choice kept in the settings); the pointer over
        // it opens the pop-up above the bar.
        MuteWithPopUpOnEnter,
        // A click opens the pop-up, centred above the button, its bottom edge
        // popUpGap pixels above the button's top; there is no mute. The stored
        // room volume reads as 0 where none was stored.
        PopUpOnClick,
    };
    struct Options
    {
        // The barrage's settings button beside the switch.
        bool barrageSettingsButton = true;
        // The full-screen button at the row's end.
        bool fullScreenButton = true;
        VolumeMode volumeButton = VolumeMode::MuteWithPopUpOnEnter;
        int popUpGap = 35;
    };

    ~WholeBodyLiveBarBase() override;

    const Options &options() const { return m_options; }
    VolumWidget *getVolumWidget() const { return m_volumWidget; }
    // The stored room volume ("volumValue"), as the options read it.
    int storedVolume() const;

    // The seconds-since-epoch clock the send limit reads; tests set their own
    // (an empty function restores the system clock).
    using Clock = std::function<qint64()>;
    static void setClockForTest(Clock clock);

    QTextEdit *chatInput() const { return m_lineEdit; }
    QPushButton *barrageButton() const { return m_pushButtonBarrage; }
    // Null where the strip has none.
    QPushButton *danmuSettingButton() const { return m_pushButtonDanmuSetting; }
    QPushButton *lectureButton() const { return m_pushButtonLectureBarrage; }
    QPushButton *volumeButton() const;
    QPushButton *fullScreenButton() const { return m_pushButtonFullScreen; }
    QWidget *chatBox() const { return m_chatBox; }

signals:
    void wholeBodyVideoToolbarWidgetChanged(QMap<QString, QVariant> *change);

public slots:
    // Does nothing: the chat page is never shown.
    void on_pushButtonRefresh_clicked();
    // The switches: the button's checked state after the click decides.
    void on_pushButtonBarrage_clicked(bool checked);
    void on_pushButtonLectureBarrage_clicked(bool checked);
    // Sends the typed text unless the chat is banned (the input disabled),
    // the last message went less than 5 s ago or the text is empty; each
    // refusal is a toast and leaves the text.
    void on_pushButtonSend_clicked();
    void on_pushButtonVolum_clicked();
    void on_pushButtonFullScreen_clicked();
    // Cuts the text back to 100 characters.
    void on_lineEdit_textChanged();
    // Moves the room volume by step × 10 (the keyboard shortcuts).
    void synchronizationVolumeValue(int step);
    void closeEmojiAndColorFontDialog();
    void on_pushButtonVolum_volumeButtonEnterEvent();

public:
    // Not a slot: the chat input is a text editor, which has no returnPressed
    // signal; the key filter calls it, and the form's wiring by name would only warn.
    void on_lineEdit_returnPressed();

protected:
    WholeBodyLiveBarBase(QWidget *parent, const Options &options);

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void emitChange(const QString &key, const QVariant &value);
    void setBarrageLook(bool open);
    void setSoundLook(bool muted);
    static qint64 nowSeconds();

    Options m_options;
    QWidget *m_backgroundWidget = nullptr;
    QPushButton *m_pushButtonRefresh = nullptr;
    QPushButton *m_pushButtonBarrage = nullptr;
    QPushButton *m_pushButtonDanmuSetting = nullptr;
    QPushButton *m_pushButtonLectureBarrage = nullptr;
    QWidget *m_chatBox = nullptr;
    QPushButton *m_pushButtonEmoji = nullptr;
    QPushButton *m_pushButtonFont = nullptr;
    QTextEdit *m_lineEdit = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_pushButtonSend = nullptr;
    VolumeButton *m_pushButtonVolum = nullptr;
    QSpacerItem *m_spacerBeforeFullScreen = nullptr;
    QPushButton *m_pushButtonFullScreen = nullptr;

    VolumWidget *m_volumWidget = nullptr;
    ChatOption *m_chatOption = nullptr;
    qint64 m_lastSendTime = 0;
};
