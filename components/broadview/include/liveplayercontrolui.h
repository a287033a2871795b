#pragma once

#include "broadview_export.h"

#include <QJsonArray>
#include <QWidget>

class CustomSlider;
class QAction;
class QLabel;
class QMenu;
class QPushButton;

// The strip along the bottom of the second-screen live video: the stream's
// elapsed time, the line button with its menu of pull lines ("线路1", ...),
// the volume and full screen; a play/pause and a refresh button are made
// hidden. The live window reaches the controls directly. GUI thread only.
class BROADVIEW_EXPORT LivePlayerControlUi : public QWidget
{
    Q_OBJECT
public:
    explicit LivePlayerControlUi(QWidget *parent = nullptr);
    ~LivePlayerControlUi() override;

    // One menu entry per line; the current one names the line button (a
    // current outside the lines leaves the button as it was).
    void setStreamLines(const QJsonArray &lines, int current);
    // "线路%1" for the line at index (0 based).
    static QString lineLabel(int index);

    // The controls, in their order in the row.
    QPushButton *startOrPauseBtn = nullptr; // "StartOrPausebtn", checkable, hidden
    QLabel *timeCurrent = nullptr;          // "TimeCurrent"
    QPushButton *refreshBtn = nullptr;      // "RefreshBtn", hidden
    QPushButton *streamLineBtn = nullptr;   // "StreamLineBtn"
    QMenu *streamLineMenu = nullptr;        // "StreamLineMenu", not in the row
    QLabel *voiceLabel = nullptr;           // "VoiceLabel"
    CustomSlider *voiceSlider = nullptr;    // "VoiceSlider", 0 to 99
    QPushButton *fullScreen = nullptr;      // "FullScreen", checkable

    static constexpr int kHeight = 65;

signals:
    // Declared for the bar's users; this bar never emits it.
    void sigSpeed(float val);
    // The label of the line the student chose.
    void sigStreamLineChange(const QString &val);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onStreamLineButtonClicked();
    void onStreamLineActionTriggered(QAction *action);
};
