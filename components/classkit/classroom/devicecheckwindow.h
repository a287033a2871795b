#pragma once

#include "classkit_export.h"

#include "devicecheckpanel.h"
#include "rtctypes.h"

#include <QPoint>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class RtcManager;

namespace Ui {
class DeviceCheckWindow;
}

// The device check before a live class as both programs show it: the form,
// the device lists filled from either vendor's engine with the stored choices
// preselected and applied once, the stored volumes, the microphone and
// loudspeaker tests with their captions, the rows' icons, the network level
// as a word, the camera preview and dragging; and the enter button's and the
// close button's common part (the device warning, the tests stopped, the check
// hidden). What the program does next (opening the classroom of the class's
// layout and entering its room, showing the main window, its own showing
// flag) is its own: the window that derives from this one says it.
// Frameless, modal and on top; dragged by any free spot. GUI thread only.
class CLASSKIT_EXPORT DeviceCheckWindow : public QWidget
{
    Q_OBJECT
public:
    enum DeviceState { Normal = 0, Abnormal = 1 };
    // Where the device lists were last filled from.
    enum class DeviceListSource { None, Agora, Tencent };
    // Shortcut clicks are animated this long.
    static constexpr int kKeyClickMs = 100;

    // describedList: the engine switch's text-out call for the device list of
    // an engine that describes its devices (the kit links no engine switch).
    DeviceCheckWindow(const QString &title, DeviceCheckPanel::DeviceListCall describedList, QWidget *parent);
    ~DeviceCheckWindow() override;

    // The device lists, the stored choices preselected and applied, the
    // stored volumes set.
    void initDeviceList(RtcManager *rtcManager);
    void initDeviceListDetailedTencent(RtcManager *rtcManager);
    DeviceListSource deviceListSource() const { return m_deviceListSource; }

    // The label whose native window shows the camera preview.
    QLabel *getVideoLabel() const;
    // The level as a word in the network label.
    void setNetworkQuality(int level);
    QString networkText() const;
    void setNetworkState(DeviceState state);
    void setMicrophoneState(DeviceState state);
    void setLoudspeakerState(DeviceState state);
    void setCameraState(DeviceState state);
    // The check shows no CPU load through this call.
    void setCpuOccupy(int percent);
    // The processor-load label; hidden unless the program shows it.
    QLabel *cpuLabel() const;

    RtcManager *getRtcManager() const;
    void setRtcManager(RtcManager *rtcManager);

    QPushButton *enterButton() const;
    DeviceCheckPanel *devicePanel() const { return m_devices; }

    // The room the class is entered in: the assistant's for a head-teacher
    // class already handed over ("lessonCategory" "head_teacher" and
    // "pushStreamStatus" "sub_class_manager"), else the lecturer's.
    static TeacherType entryRoom();
    // The partner courseware addresses as the classroom loads them: each one
    // that is not empty with "&os=pc".
    static QString coursewareAddress(const QString &address);

public slots:
    // Stops the tests, hides the check; the program shows its main window.
    void on_pushButtonClose_clicked();
    // The microphone and loudspeaker tests; starting one stops the other.
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_comboBoxMicrophone_currentIndexChanged(int index);
    void on_comboBoxLoudspeaker_currentIndexChanged(int index);
    void on_comboBoxCamera_currentIndexChanged(int index);
    // The volumes, to the engine and the user's settings.
    void on_horizontalSlider_valueChanged();
    void on_horizontalSlider_2_valueChanged();
    // The enter button "进入直播间": a missing device is told (and the class
    // entered all the same), the tests stop, the check hides, and the program
    // opens the classroom of the class's layout and enters its room.
    void on_pushButtonEnterLive_clicked();

protected:
    // The student leaves the check for the class: before the tests stop.
    virtual void enteringClass() = 0;
    // After the check hid: the classroom of the class's layout, the room.
    virtual void enterClass() = 0;
    // The check was closed: the program's main window.
    virtual void checkClosed() = 0;
    // The check hid (entered, or closed): the program's showing flag.
    virtual void checkHidden() = 0;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    // The wrapper the lists were filled from, else the process's one.
    RtcManager *rtc() const;

private:
    void releaseTests();

    Ui::DeviceCheckWindow *ui = nullptr;
    DeviceCheckPanel *m_devices = nullptr;
    DeviceCheckPanel::DeviceListCall m_describedList;
    QPoint m_dragOffset;
    DeviceListSource m_deviceListSource = DeviceListSource::None;
};
