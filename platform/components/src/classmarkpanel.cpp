/*
 * Builds the mark list and keeps its status line in step with it. setLoading empties the list and
 * shows the waiting text; setMarks then sorts the marks, builds one row widget for each and hides
 * the status line unless there is a failure or nothing to list. The panel neither loads marks nor
 * plays them: the close and play buttons only emit signals for the owner to act on.
 */
#include "classmarkpanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString kindOf(const PlaybackMark &mark)
{
    switch (mark.type) {
    case MarkTeacher: return QStringLiteral("老师标记");
    case MarkStudent: return QStringLiteral("我的标记");
    case MarkQuestionCard: return QStringLiteral("答题卡");
    case MarkRedEnvelope: return QStringLiteral("红包");
    }
    // Reached for a type outside the four cases; the kind is then empty text.
    return QString();
}

QLabel *plainLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Notes come from the service: shown as text, never as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

ClassMarkPanel::ClassMarkPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ClassMarkPanel"));
    // Over the window's video, which the engine draws into a native window of its own.
    setAttribute(Qt::WA_NativeWindow);
    setStyleSheet(QStringLiteral(
        "QFrame#ClassMarkPanel{background:rgba(20,20,20,92%);}"
        "QLabel{color:#ffffff;font-size:14px;background:transparent;}"
        "QLabel#markListTitle{font-size:20px;font-weight:500;}"
        "QLabel#markListStatus{color:rgba(255,255,255,60%);}"
        "QLabel#markTime{color:rgba(255,255,255,60%);font-size:12px;}"
        "QListWidget{background:transparent;border:none;}"
        "QPushButton#markListClose{min-width:24px;min-height:24px;max-width:24px;max-height:24px;border:none;"
        "border-image:url(:/vureZiruroDedozoz/Resources/images/mark/markListClose_normal.png);}"
        "QPushButton#markListClose:hover{border-image:url(:/vureZiruroDedozoz/Resources/images/mark/markListClose_hover.png);}"
        "QPushButton#markPlay{color:#ffffff;background:#0099ff;border:none;border-radius:10px;padding:2px 10px;}"));

    auto *title = plainLabel(QStringLiteral("标记列表"), "markListTitle", this);
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("markListClose"));
    close->setToolTip(QStringLiteral("关闭"));
    connect(close, &QPushButton::clicked, this, &ClassMarkPanel::closeRequested);
    auto *header = new QHBoxLayout;
    header->addWidget(title);
    header->addStretch();
    header->addWidget(close);

    m_status = plainLabel(QString(), "markListStatus", this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("markList"));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addLayout(header);
    layout->addWidget(m_status);
    layout->addWidget(m_list, 1);
}

QString ClassMarkPanel::statusText() const
{
    // isHidden looks at the label's own flag, so the text is still reported when the label is due
    // to show but the panel itself is not on screen.
    return m_status->isHidden() ? QString() : m_status->text();
}

void ClassMarkPanel::setLoading()
{
    // The old rows go at once, so marks of an earlier request cannot be played while the new ones
    // load.
    m_rows.clear();
    m_list->clear();
    m_status->setText(QStringLiteral("加载中…"));
    m_status->show();
}

QWidget *ClassMarkPanel::rowWidget(const PlaybackMark &mark)
{
    // Made without a parent; setItemWidget hands it over to the list, which then owns it.
    auto *row = new QWidget;
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    QString heading = mark.title;
    // Only teacher and student marks get their kind in front of the title; question cards and red
    // envelopes show their title as it is.
    if (mark.type == MarkTeacher || mark.type == MarkStudent)
        heading = kindOf(mark) + QStringLiteral(" ") + mark.title;
    if (!mark.subtitle.isEmpty())
        heading += QStringLiteral(" ") + mark.subtitle;
    texts->addWidget(plainLabel(heading, "markTitle", row));
    texts->addWidget(plainLabel(PlaybackMarks::timeLabel(mark.shotTimeMs), "markTime", row));
    auto *play = new QPushButton(QStringLiteral("播放"), row);
    play->setObjectName(QStringLiteral("markPlay"));
    play->setCursor(Qt::PointingHandCursor);
    // A negative time would wrap to a huge unsigned number, so -1 becomes 0 here. Only the play
    // position is clamped; sorting and the time label use the raw value.
    const quint64 shotTime = quint64(qMax<qint64>(0, mark.shotTimeMs));
    // The time is captured by value because the mark belongs to m_rows, which is replaced by the
    // next load while a click may come at any moment before.
    connect(play, &QPushButton::clicked, this, [this, shotTime] { emit playRequested(shotTime); });
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->addLayout(texts, 1);
    layout->addWidget(play);
    return row;
}

void ClassMarkPanel::setMarks(const QList<PlaybackMark> &marks, bool failed)
{
    m_rows = marks;
    // Stable, so marks with the same time keep the order they were passed in: ClassMark puts its
    // marks before cards and cards before envelopes, and a mark and a card both at 5000 ms stay
    // that way round.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const PlaybackMark &a, const PlaybackMark &b) { return a.shotTimeMs < b.shotTimeMs; });
    m_list->clear();
    for (const PlaybackMark &mark : qAsConst(m_rows)) {
        auto *item = new QListWidgetItem(m_list);
        QWidget *row = rowWidget(mark);
        // The list does not measure an item's widget, so without this hint the rows would get the
        // height of an empty text item.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
    // Failure wins over the empty text. ClassMark passes failed only when both of its requests
    // failed; if just one did, the rows of the other are shown without a message.
    if (failed)
        m_status->setText(QStringLiteral("标记加载失败"));
    else if (m_rows.isEmpty())
        m_status->setText(QStringLiteral("暂无标记"));
    m_status->setVisible(failed || m_rows.isEmpty());
}
