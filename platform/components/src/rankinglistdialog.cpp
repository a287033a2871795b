/*
 * Shows a ranking table, for answer scores or sign-in times, in a frameless dialog that does not
 * block other windows. showRank closes the previous dialog, builds a new one from the JSON list,
 * centres it and remembers it as the current one. The type picks the title, the value column's
 * heading and the keys its values are read from. The small getters read their answers back from
 * the widgets, so no second copy of the data is kept.
 */
#include "rankinglistdialog.h"

#include "popupentries.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Becomes null once the dialog is deleted, so current() does not return a dangling pointer.
QPointer<RankingListDialog> g_current;
}

QString RankingListDialog::titleFor(int type)
{
    // Any type other than AnswerScoreRank counts as a sign-in ranking, here and in the
    // constructor.
    return type == AnswerScoreRank ? QStringLiteral("答题得分排行榜") : QStringLiteral("签到排行榜");
}

RankingListDialog::RankingListDialog(int type, const QJsonArray &list, const QString &note, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_type(type)
{
    setObjectName(QStringLiteral("RankingListDialog"));
    // Closing also deletes the dialog, so a pointer returned by showRank must not be kept past
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(420, 480);
    setStyleSheet(QStringLiteral(
        "#RankingListDialog{background-color:#ffffff;border:1px solid #dddddd;border-radius:12px;}"
        "QLabel#rankTitle{color:#333333;font-size:18px;font-weight:bold;}"
        "QLabel#rankNote{color:#f2994a;font-size:14px;}"));

    m_title = new QLabel(titleFor(type), this);
    m_title->setObjectName(QStringLiteral("rankTitle"));
    m_title->setAlignment(Qt::AlignCenter);

    const QString valueHeader = type == AnswerScoreRank ? QStringLiteral("得分") : QStringLiteral("签到时间");
    m_table = new QTableWidget(list.size(), 3, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("排名"), QStringLiteral("姓名"), valueHeader});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);

    // Rows keep the order of the list; nothing is sorted by rank or value.
    for (int row = 0; row < list.size(); ++row) {
        const QJsonValue entry = list.at(row);
        // An entry that is a plain string gives an empty object: its text becomes the name, its
        // rank falls back to the row and its value stays empty.
        const QJsonObject object = entry.toObject();
        QString rank = PopupEntries::textOf(object, {"rank", "ranking"});
        // An entry without a rank takes its place in the list, so the third one shows "3".
        if (rank.isEmpty())
            rank = QString::number(row + 1);
        const QString value = type == AnswerScoreRank
            ? PopupEntries::textOf(object, {"score", "totalScore", "value"})
            : PopupEntries::textOf(object, {"signTime", "signInTime", "time"});
        const QStringList cells{rank, PopupEntries::nameOf(entry), value};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            item->setTextAlignment(Qt::AlignCenter);
            // The table takes ownership of the item.
            m_table->setItem(row, column, item);
        }
    }

    m_note = new QLabel(note, this);
    m_note->setObjectName(QStringLiteral("rankNote"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_note->setVisible(!note.isEmpty());

    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("rankClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_title);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_note);
    layout->addWidget(close, 0, Qt::AlignHCenter);
}

RankingListDialog *RankingListDialog::showRank(int type, const QJsonArray &list, const QString &note,
                                               QWidget *parent)
{
    // The old dialog is deleted later, from the event loop; by then g_current points to the new
    // one and is left alone.
    if (g_current)
        g_current->close();
    auto *dialog = new RankingListDialog(type, list, note, parent);
    // The dialog is a window even with a parent, so it needs global coordinates. It is centred
    // over the parent's own top-level window, while place would choose the main window.
    if (parent) {
        const QRect area = parent->window()->frameGeometry();
        dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    } else {
        PopupEntries::place(dialog);
    }
    dialog->show();
    dialog->raise();
    g_current = dialog;
    return dialog;
}

RankingListDialog *RankingListDialog::current() { return g_current.data(); }

QString RankingListDialog::titleText() const { return m_title->text(); }

// isHidden tells whether the note was hidden on purpose; isVisible would also be false while the
// dialog itself is not yet shown.
QString RankingListDialog::noteText() const { return m_note->isHidden() ? QString() : m_note->text(); }

int RankingListDialog::rowCount() const { return m_table->rowCount(); }

// Gives one text per column; a row out of range has no items and yields empty strings.
QStringList RankingListDialog::rowTexts(int row) const
{
    QStringList texts;
    for (int column = 0; column < m_table->columnCount(); ++column) {
        const QTableWidgetItem *item = m_table->item(row, column);
        texts << (item ? item->text() : QString());
    }
    return texts;
}
