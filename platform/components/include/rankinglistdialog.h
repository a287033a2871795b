#pragma once

#include "components_export.h"

#include <QDialog>
#include <QJsonArray>
#include <QString>
#include <QStringList>

class QLabel;
class QTableWidget;

// A classroom ranking over the classroom window: rank, name and the ranked
// value of every entry, in the order given. Not modal; a new ranking replaces
// the one showing; it deletes itself when closed.
class COMPONENTS_EXPORT RankingListDialog : public QDialog
{
    Q_OBJECT
public:
    enum RankType { SignInRank = 0, AnswerScoreRank = 1 };

    // list: entries with "rank" (else their place in the list), the name
    // ("userName"/"nickName"/"nick"/"name") and the value: "signTime"/
    // "signInTime"/"time" for the sign-in ranking, "score"/"totalScore"/
    // "value" for the answer-score ranking. note: a line under the table (such
    // as the student's own place), hidden when empty.
    static RankingListDialog *showRank(int type, const QJsonArray &list, const QString &note, QWidget *parent);
    static RankingListDialog *current();

    int rankType() const { return m_type; }
    QString titleText() const;
    QString noteText() const;
    int rowCount() const;
    // Rank, name and value of one row as shown.
    QStringList rowTexts(int row) const;

    static QString titleFor(int type);

private:
    RankingListDialog(int type, const QJsonArray &list, const QString &note, QWidget *parent);

    int m_type;
    QLabel *m_title = nullptr;
    QLabel *m_note = nullptr;
    QTableWidget *m_table = nullptr;
};
