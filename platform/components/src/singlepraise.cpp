/*
 * Shows one small card at a time that praises a student, built from a JSON text, and takes it down
 * after a set time or at a press. showSinglePraise reads the first entry, closes the card still
 * up, then builds, places and shows the new one. The guarded pointer g_current holds that card for
 * current(), and becomes null once the card is deleted.
 */
#include "singlepraise.h"

#include "popupentries.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {
int g_displayMs = SinglePraise::kDisplayMs;
QPointer<SinglePraise> g_current;
}

// With a parent the card is a child widget inside it; without one it is a frameless tool window
// that stays on top.
SinglePraise::SinglePraise(const QString &name, const QString &praise, QWidget *parent)
    : QFrame(parent, parent ? Qt::Widget : Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SinglePraise"));
    // Closing is also deleting, so the timer, a press and a newer card all just call close().
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setFixedSize(340, 180);
    setStyleSheet(QStringLiteral(
        "#SinglePraise{background-color:#fff8e6;border:2px solid #f2c94c;border-radius:14px;}"
        "QLabel#praiseTitle{color:#f2994a;font-size:16px;font-weight:bold;}"
        "QLabel#praiseName{color:#333333;font-size:22px;font-weight:bold;}"
        "QLabel#praiseText{color:#666666;font-size:15px;}"));

    auto *title = new QLabel(QStringLiteral("老师表扬"), this);
    title->setObjectName(QStringLiteral("praiseTitle"));
    title->setAlignment(Qt::AlignCenter);
    m_name = new QLabel(name, this);
    m_name->setObjectName(QStringLiteral("praiseName"));
    m_name->setAlignment(Qt::AlignCenter);
    m_praise = new QLabel(praise, this);
    m_praise->setObjectName(QStringLiteral("praiseText"));
    m_praise->setAlignment(Qt::AlignCenter);
    m_praise->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->addWidget(title);
    layout->addWidget(m_name);
    layout->addWidget(m_praise);

    // The card is the timer's context: if it is deleted earlier, the timer never fires on it.
    QTimer::singleShot(g_displayMs, this, &QWidget::close);
}

SinglePraise *SinglePraise::showSinglePraise(const QString &json, QWidget *parent)
{
    const QJsonArray students = PopupEntries::arrayOf(json);
    // An empty array leaves a null value, whose toObject() is an empty object, so the stock praise
    // below can fill in.
    const QJsonValue student = students.isEmpty() ? QJsonValue() : students.first();
    QString praise = PopupEntries::textOf(student.toObject(), {"content", "praise", "text", "message"});
    if (praise.isEmpty())
        praise = QStringLiteral("表现很棒，继续加油！");

    if (g_current)
        g_current->close();
    auto *card = new SinglePraise(PopupEntries::nameOf(student), praise, parent);
    PopupEntries::place(card);
    card->show();
    card->raise();
    g_current = card;
    return card;
}

SinglePraise *SinglePraise::current() { return g_current.data(); }

QString SinglePraise::studentName() const { return m_name->text(); }

QString SinglePraise::praiseText() const { return m_praise->text(); }

int SinglePraise::displayMs() { return g_displayMs; }

// Zero or less restores kDisplayMs. A card already showing keeps the time it started with.
void SinglePraise::setDisplayMs(int ms) { g_displayMs = ms > 0 ? ms : kDisplayMs; }

void SinglePraise::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    close();
}
