/*
 * Builds a small tooltip window with two lines of text and a play button, laid out once and
 * refilled for each mark. setContent stores the mark's time and decides which parts show, and the
 * button's click handler reads that stored time when it emits playClicked. The tip does not hide
 * itself: the mouse leaving it only emits left(), and the receiver decides what follows.
 */
#include "marktip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MarkTip::MarkTip(QWidget *owner)
    : QFrame(owner, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("MarkTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral(
        "QFrame#MarkTip{background:rgba(0,0,0,80%);border-radius:6px;}"
        "QLabel{color:#ffffff;font-size:14px;background:transparent;}"
        "QLabel#markTipSubtitle{color:rgba(255,255,255,70%);font-size:12px;}"
        "QPushButton#markTipPlay{min-width:24px;min-height:24px;max-width:24px;max-height:24px;border:none;"
        "border-image:url(:/vureZiruroDedozoz/Resources/images/mark/markPlayer_normal.png);}"
        "QPushButton#markTipPlay:hover{border-image:url(:/vureZiruroDedozoz/Resources/images/mark/markPlayer_hover.png);}"
        "QPushButton#markTipPlay:pressed{border-image:url(:/vureZiruroDedozoz/Resources/images/mark/markPlayer_pressed.png);}"));

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("markTipTitle"));
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("markTipSubtitle"));
    // Notes come from the service: shown as text, never as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_play = new QPushButton(this);
    m_play->setObjectName(QStringLiteral("markTipPlay"));
    m_play->setToolTip(QStringLiteral("从这里播放"));
    m_play->setCursor(Qt::PointingHandCursor);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    row->addLayout(texts);
    row->addWidget(m_play);

    // A negative time means the mark has none, and the check keeps it from being cast: quint64(-1)
    // would go out as 18446744073709551615.
    connect(m_play, &QPushButton::clicked, this, [this] {
        if (m_timeMs >= 0)
            emit playClicked(quint64(m_timeMs));
    });
}

void MarkTip::setContent(const QString &title, const QString &subtitle, qint64 timeMs)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    // An empty subtitle is hidden, not left blank, so the layout reserves no row for it.
    m_subtitle->setVisible(!subtitle.isEmpty());
    m_timeMs = timeMs;
    m_play->setVisible(timeMs >= 0);
    // Must follow the text and visibility changes, since the new size is worked out from them.
    adjustSize();
}

// Moving onto the play button stays within the tip and raises no leave event here.
void MarkTip::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    emit left();
}
