/*
 * Shows a card that names praised students and removes itself after a delay or on a click.
 * showMultiPraise reads the names from JSON, closes the card still on screen, then builds, places
 * and shows the new one. The file keeps one current card and one display time for the whole
 * process.
 */
#include "multipraise.h"

#include "popupentries.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Read once as a card is built, so a change affects later cards and not the one on screen.
int g_displayMs = MultiPraise::kDisplayMs;
// Turns null when the card is deleted, which closing brings about.
QPointer<MultiPraise> g_current;
}

MultiPraise::MultiPraise(const QStringList &names, QWidget *parent)
    : QFrame(parent, parent ? Qt::Widget : Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_names(names)
{
    setObjectName(QStringLiteral("MultiPraise"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(420);
    setStyleSheet(QStringLiteral(
        "#MultiPraise{background-color:#fff8e6;border:2px solid #f2c94c;border-radius:14px;}"
        "QLabel#praiseTitle{color:#f2994a;font-size:16px;font-weight:bold;}"
        "QLabel#praiseNames{color:#333333;font-size:16px;}"));

    auto *title = new QLabel(QStringLiteral("老师表扬了%1位同学").arg(names.size()), this);
    title->setObjectName(QStringLiteral("praiseTitle"));
    title->setAlignment(Qt::AlignCenter);
    m_namesLabel = new QLabel(namesText(), this);
    m_namesLabel->setObjectName(QStringLiteral("praiseNames"));
    m_namesLabel->setAlignment(Qt::AlignCenter);
    m_namesLabel->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->addWidget(title);
    layout->addWidget(m_namesLabel);
    adjustSize();

    // With the card as context, the timer is dropped if a click has already had the card deleted.
    QTimer::singleShot(g_displayMs, this, &QWidget::close);
}

QString MultiPraise::namesText() const
{
    QStringList shown = m_names.mid(0, kMaxNamesShown);
    QString text = shown.join(QStringLiteral("、"));
    // The suffix gives the full count, not the remainder, so it agrees with the title.
    if (m_names.size() > kMaxNamesShown)
        text += QStringLiteral(" 等%1位同学").arg(m_names.size());
    return text;
}

MultiPraise *MultiPraise::showMultiPraise(const QString &json, QWidget *parent)
{
    // Entries without a name are dropped here, so they are not counted in the title either.
    QStringList names;
    for (const QJsonValue &student : PopupEntries::arrayOf(json)) {
        const QString name = PopupEntries::nameOf(student);
        if (!name.isEmpty())
            names << name;
    }
    if (g_current)
        g_current->close();
    auto *card = new MultiPraise(names, parent);
    PopupEntries::place(card);
    card->show();
    card->raise();
    g_current = card;
    return card;
}

MultiPraise *MultiPraise::current() { return g_current.data(); }

int MultiPraise::displayMs() { return g_displayMs; }

void MultiPraise::setDisplayMs(int ms) { g_displayMs = ms > 0 ? ms : kDisplayMs; }

void MultiPraise::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from passing on to the parent widget under the card.
    event->accept();
    close();
}
