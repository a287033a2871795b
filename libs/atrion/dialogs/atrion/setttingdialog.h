#pragma once

#include "atrion_export.h"

#include "atrion/recordedcalls.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

class QLabel;
class RtcManager;

namespace atrion {

// The frame's settings dialog (spelled so). This form records what it is
// asked and shows the native camera preview the camera test renders into.
// GUI thread only.
class ATRION_EXPORT SetttingDialog : public QDialog, public RecordedCalls
{
    Q_OBJECT
public:
    explicit SetttingDialog(QWidget *parent = nullptr);
    ~SetttingDialog() override;

    void initDeviceList(RtcManager *rtcManager);
    void initDeviceListDetailedTencent(RtcManager *rtcManager);
    QLabel *getVideoLabel() const { return m_videoLabel; }
    void setNetworkQuality(int quality);
    void setCpuOccupy(int percent);
    // "%1 V%2": the caption and the version.
    void setCurrentVersion(const QString &version);

public slots:
    // The version check's answer (HttpUtil::finishVersion); the buffer stays the sender's.
    void onVersion(const QByteArray *reply);

private:
    QLabel *m_videoLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
};

} // namespace atrion
