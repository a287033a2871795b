#pragma once

#include "components_export.h"

#include <QList>
#include <QPointer>
#include <QSlider>
#include <QString>

class QLabel;
class MarkTip;

// The kinds of marks a lesson's progress slider carries.
enum MarkType {
    MarkTeacher = 0,      // a moment the teacher marked, with an optional note
    MarkStudent = 1,      // a moment the student marked (a screenshot)
    MarkQuestionCard = 2, // a question put to the class
    MarkRedEnvelope = 3,  // a red envelope handed out
};

// A slider that carries marks: small labels at x pixels from its left edge,
// each opening a tip above it while the pointer rests on it. A mark with a
// time has a play button in its tip, which asks to play from that moment
// (playButtonClicked). Marks stay where they were put when the slider is
// resized: their places are the caller's. GUI thread only.
class COMPONENTS_EXPORT MarkSlider : public QSlider
{
    Q_OBJECT
public:
    explicit MarkSlider(QWidget *parent = nullptr);
    explicit MarkSlider(Qt::Orientation orientation, QWidget *parent = nullptr);
    ~MarkSlider() override;

    struct Mark
    {
        MarkType type = MarkTeacher;
        QString title;     // the mark's text
        QString subtitle;  // a card's result, an envelope's state
        int x = 0;         // as given
        qint64 timeMs = -1; // -1: no time, no play button
        QString id;        // a card's question id, an envelope's id
        QLabel *label = nullptr;
    };

    // A teacher's or student's mark. The same text, place and kind is added
    // once: a second call returns the first label.
    QLabel *addMark(const QString &text, int x, MarkType type, qint64 timeMs = -1);
    // A question card or red envelope with its time; a mark of the same kind
    // and id (a non-empty one) is replaced, so a lesson read again keeps one.
    QLabel *addMarkPlus(const QString &title, const QString &subtitle, int x, MarkType type, quint64 timeMs,
                        const QString &id);
    void clearMarks();
    // Closes an open tip when the screen point lies outside both the tip and
    // its mark.
    void hideTipPlus(const QPoint &globalPos);
    // The red envelope's mark goes once it has been opened.
    void removeRedEnvelopeMark(const QString &id);
    // The question card's result: "正确" or "错误".
    void setQuestionCardStatus(const QString &id, bool right);

    // The marks in the order they were added.
    QList<Mark> marks() const { return m_marks; }
    // The open tip, or null.
    QWidget *openTip() const;
    // Opens the tip of the mark shown by label (what resting on it does).
    void showTip(QLabel *label);

    static const char *subtitleOf(bool right) { return right ? "正确" : "错误"; }

signals:
    void playButtonClicked(quint64 shotTimeMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setUp();
    QLabel *newLabel(const Mark &mark);
    void place(const Mark &mark);
    void removeAt(int index);
    int indexOf(const QLabel *label) const;
    void hideTip();

    QList<Mark> m_marks;
    MarkTip *m_tip = nullptr;
    QPointer<QLabel> m_tipLabel;
};
