#pragma once

#include "playbackmarks.h"

#include <QFrame>
#include <QList>

class QLabel;
class QListWidget;

// The mark list's panel: a title with a close button, a line saying what is
// going on, and one row per mark with the button that plays from it.
class ClassMarkPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ClassMarkPanel(QWidget *parent);

    void setLoading();
    // The rows in time order; failed: nothing could be read.
    void setMarks(const QList<PlaybackMark> &marks, bool failed);
    QList<PlaybackMark> rows() const { return m_rows; }
    QString statusText() const;

signals:
    void closeRequested();
    void playRequested(quint64 shotTimeMs);

private:
    QWidget *rowWidget(const PlaybackMark &mark);

    QLabel *m_status = nullptr;
    QListWidget *m_list = nullptr;
    QList<PlaybackMark> m_rows;
};
