#pragma once

#include "stagecast_export.h"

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

// The strip along the bottom of the whole-body classroom: barrage switches,
// the chat input with its pickers, counter and send button, and the sound
// switch with its volume pop-up. Barrage and chat actions go to the window as
// change maps (the receiver owns and deletes each map); the sound acts on the
// class's vendor directly.
class STAGECAST_EXPORT WholeBodyToolbarWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxMessageLength = 100;
    static constexpr qint64 kSendIntervalSeconds = 5;
    static constexpr int kToastKind = 25;

    explicit WholeBodyToolbarWidget(QWidget *parent = nullptr);
    ~WholeBodyToolbarWidget() override;

    VolumWidget *getVolumWidget() const { return m_volumWidget; }

    // The seconds-since-epoch clock the send limit reads; tests set their own
    // (an empty function restores the system clock).
    using Clock = std::function<qint64()>;
    static void setClockForTest(Clock clock);

    QTextEdit *chatInput() const { return m_lineEdit; }
    QPushButton *barrageButton() const { return m_pushButtonBarrage; }
    QPushButton *danmuSettingButton() const { return m_pushButtonDanmuSetting; }
    QWidget *chatBox() const { return m_chatBox; }

signals:
    void wholeBodyVideoToolbarWidgetChanged(QMap<QString, QVariant> *change);

public slots:
    void on_pushButtonRefresh_clicked();
    void on_pushButtonBarrage_clicked(bool checked);
    void on_pushButtonLectureBarrage_clicked(bool checked);
    void on_pushButtonSend_clicked();
    void on_pushButtonVolum_clicked();
    void on_pushButtonFullScreen_clicked();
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
