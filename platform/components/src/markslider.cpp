/*
 * Puts small labels on a slider to mark moments, and shows a tip with a play button over the one
 * under the pointer. m_marks holds each mark's data together with its label. All marks share the
 * single m_tip, and m_tipLabel remembers whose it is, so that a change or removal can refresh or
 * close it. Entering a label opens the tip through the event filter; moving over the slider, or
 * leaving it or the tip, goes through hideTipPlus, which keeps the tip while the pointer is on it
 * or on its mark.
 */
#include "markslider.h"

#include "marktip.h"

#include <QCursor>
#include <QEvent>
#include <QHideEvent>
#include <QLabel>
#include <QMouseEvent>

#include <limits>

namespace {

constexpr int kMarkWidth = 8;
constexpr int kPlusMarkWidth = 14;
constexpr int kMarkHeight = 14;
constexpr int kTipGap = 4;

const char *objectNameOf(MarkType type)
{
    switch (type) {
    case MarkTeacher: return "teacherMark";
    case MarkStudent: return "studentMark";
    case MarkQuestionCard: return "questionCardMark";
    case MarkRedEnvelope: return "redEnvelopeMark";
    }
    return "mark";
}

// The picture of each kind, over a colour of its own where the picture is missing.
QString styleOf(MarkType type)
{
    static const struct { const char *image; const char *colour; } kinds[] = {
        {"teacherMark.png", "#ffb000"},
        {"studentMark.png", "#2fd27b"},
        {"questionCardMark.png", "#2f80ed"},
        {"redEnvelopeMark.png", "#eb5757"},
    };
    // The type's value is the row number, so the rows must keep the order of the enum. A value
    // outside the table takes the first row's look.
    const auto &kind = kinds[int(type) >= 0 && int(type) < 4 ? int(type) : 0];
    return QStringLiteral("QLabel{background-color:%1;border-radius:2px;"
                          "border-image:url(:/vureZiruroDedozoz/Resources/images/mark/%2);}")
        .arg(QLatin1String(kind.colour), QLatin1String(kind.image));
}

// These kinds get a wider label, and addMark never merges them.
bool isPlus(MarkType type)
{
    return type == MarkQuestionCard || type == MarkRedEnvelope;
}

} // namespace

MarkSlider::MarkSlider(QWidget *parent) : QSlider(parent)
{
    setUp();
}

MarkSlider::MarkSlider(Qt::Orientation orientation, QWidget *parent) : QSlider(orientation, parent)
{
    setUp();
}

MarkSlider::~MarkSlider() = default;

void MarkSlider::setUp()
{
    setMouseTracking(true);
    m_tip = new MarkTip(this);
    m_tip->hide();
    connect(m_tip, &MarkTip::playClicked, this, [this](quint64 timeMs) {
        // Closed first, so the tip is gone by the time the receivers act on the signal.
        hideTip();
        emit playButtonClicked(timeMs);
    });
    connect(m_tip, &MarkTip::left, this, [this] { hideTipPlus(QCursor::pos()); });
}

QLabel *MarkSlider::newLabel(const Mark &mark)
{
    auto *label = new QLabel(this);
    label->setObjectName(QLatin1String(objectNameOf(mark.type)));
    label->setStyleSheet(styleOf(mark.type));
    label->setFixedSize(isPlus(mark.type) ? kPlusMarkWidth : kMarkWidth, kMarkHeight);
    label->setMouseTracking(true);
    // A press on a mark still moves the slider: the label passes it on.
    label->installEventFilter(this);
    // A child added to a widget already on screen stays hidden until it is shown itself.
    label->show();
    return label;
}

void MarkSlider::place(const Mark &mark)
{
    QLabel *label = mark.label;
    // Centred on its place, kept inside the slider so a mark at either end shows.
    const int left = qBound(0, mark.x - label->width() / 2, qMax(0, width() - label->width()));
    label->move(left, qMax(0, (height() - label->height()) / 2));
    label->raise();
}

QLabel *MarkSlider::addMark(const QString &text, int x, MarkType type, qint64 timeMs)
{
    for (const Mark &mark : qAsConst(m_marks)) {
        // The same mark added again returns the label it already has, and its first time stays.
        if (mark.type == type && mark.title == text && mark.x == x && !isPlus(type))
            return mark.label;
    }
    Mark mark;
    mark.type = type;
    mark.title = text;
    mark.x = x;
    mark.timeMs = timeMs < 0 ? -1 : timeMs;
    mark.label = newLabel(mark);
    m_marks.append(mark);
    place(mark);
    return mark.label;
}

QLabel *MarkSlider::addMarkPlus(const QString &title, const QString &subtitle, int x, MarkType type, quint64 timeMs,
                                const QString &id)
{
    Mark mark;
    mark.type = type;
    mark.title = title;
    mark.subtitle = subtitle;
    mark.x = x;
    // A time too large for qint64 would turn negative in the cast, so it is stored as -1, the
    // value addMark uses for negative times.
    mark.timeMs = timeMs > quint64(std::numeric_limits<qint64>::max()) ? -1 : qint64(timeMs);
    mark.id = id;
    for (Mark &existing : m_marks) {
        // A known id updates the mark in place and keeps its label, so pointers returned earlier
        // stay good. An empty id matches nothing and always adds a new mark.
        if (!id.isEmpty() && existing.type == type && existing.id == id) {
            mark.label = existing.label;
            existing = mark;
            place(existing);
            // The tip holds a copy of the texts, so an open one has to be filled again.
            if (m_tipLabel == existing.label)
                showTip(existing.label);
            return existing.label;
        }
    }
    mark.label = newLabel(mark);
    m_marks.append(mark);
    place(mark);
    return mark.label;
}

void MarkSlider::clearMarks()
{
    hideTip();
    while (!m_marks.isEmpty())
        removeAt(m_marks.size() - 1);
}

void MarkSlider::removeAt(int index)
{
    // The mark leaves the list and its tip is closed before the label is deleted, so neither
    // m_marks nor m_tipLabel is left pointing to it.
    QLabel *label = m_marks.takeAt(index).label;
    if (m_tipLabel == label)
        hideTip();
    delete label;
}

int MarkSlider::indexOf(const QLabel *label) const
{
    for (int i = 0; i < m_marks.size(); ++i) {
        if (m_marks.at(i).label == label)
            return i;
    }
    return -1;
}

void MarkSlider::removeRedEnvelopeMark(const QString &id)
{
    // Going backwards, a removal does not shift the marks still to be looked at.
    for (int i = m_marks.size() - 1; i >= 0; --i) {
        if (m_marks.at(i).type == MarkRedEnvelope && m_marks.at(i).id == id)
            removeAt(i);
    }
}

void MarkSlider::setQuestionCardStatus(const QString &id, bool right)
{
    for (Mark &mark : m_marks) {
        if (mark.type != MarkQuestionCard || mark.id != id)
            continue;
        mark.subtitle = QString::fromUtf8(subtitleOf(right));
        if (m_tipLabel == mark.label)
            showTip(mark.label);
    }
}

QWidget *MarkSlider::openTip() const
{
    return m_tip && m_tip->isVisible() ? m_tip : nullptr;
}

void MarkSlider::showTip(QLabel *label)
{
    // A label that is no longer in the list, or a slider that is hidden, opens no tip.
    const int index = indexOf(label);
    if (index < 0 || !isVisible())
        return;
    const Mark &mark = m_marks.at(index);
    m_tip->setContent(mark.title, mark.subtitle, mark.timeMs);
    // The middle of the label's upper edge in global coordinates; the tip is centred on it and
    // ends kTipGap above.
    const QPoint top = label->mapToGlobal(QPoint(label->width() / 2, 0));
    m_tip->move(top.x() - m_tip->width() / 2, top.y() - m_tip->height() - kTipGap);
    m_tipLabel = label;
    m_tip->show();
    m_tip->raise();
}

void MarkSlider::hideTip()
{
    m_tipLabel = nullptr;
    if (m_tip)
        m_tip->hide();
}

// Closes the tip only if the pointer is on neither the tip nor its mark, so the way from the mark
// to the play button is not cut short.
void MarkSlider::hideTipPlus(const QPoint &globalPos)
{
    if (!openTip())
        return;
    if (m_tip->frameGeometry().contains(globalPos))
        return;
    if (m_tipLabel && QRect(m_tipLabel->mapToGlobal(QPoint(0, 0)), m_tipLabel->size()).contains(globalPos))
        return;
    hideTip();
}

bool MarkSlider::eventFilter(QObject *watched, QEvent *event)
{
    auto *label = qobject_cast<QLabel *>(watched);
    if (label && label->parent() == this && event->type() == QEvent::Enter)
        showTip(label);
    return QSlider::eventFilter(watched, event);
}

void MarkSlider::mouseMoveEvent(QMouseEvent *event)
{
    hideTipPlus(event->globalPos());
    QSlider::mouseMoveEvent(event);
}

void MarkSlider::resizeEvent(QResizeEvent *event)
{
    QSlider::resizeEvent(event);
    // A mark's x is in pixels and stays as given; only its limits within the new width and its
    // vertical centring are worked out again.
    for (const Mark &mark : qAsConst(m_marks))
        place(mark);
}

void MarkSlider::hideEvent(QHideEvent *event)
{
    // The mark under an open tip can no longer be seen, so the tip goes with the slider.
    hideTip();
    QSlider::hideEvent(event);
}

void MarkSlider::leaveEvent(QEvent *event)
{
    // The pointer may have left the slider for the tip itself, so its position decides.
    hideTipPlus(QCursor::pos());
    QSlider::leaveEvent(event);
}
