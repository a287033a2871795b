#pragma once

#include "components_export.h"

#include <QFrame>
#include <QString>

class QLabel;

// The teacher praised one student: a card over the classroom window with the
// student's name and the praise, gone after displayMs or on a click. A new
// praise replaces the one showing.
class COMPONENTS_EXPORT SinglePraise : public QFrame
{
    Q_OBJECT
public:
    // json: an array whose first entry is the student (a name text, or an
    // object with "userName"/"nickName"/"nick"/"name" and
    // "content"/"praise"/"text"); the card deletes itself when closed.
    static SinglePraise *showSinglePraise(const QString &json, QWidget *parent);
    static SinglePraise *current();

    QString studentName() const;
    QString praiseText() const;

    static constexpr int kDisplayMs = 5000;
    static int displayMs();
    static void setDisplayMs(int ms);  // tests may shorten it; below 1 restores the default

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    SinglePraise(const QString &name, const QString &praise, QWidget *parent);

    QLabel *m_name = nullptr;
    QLabel *m_praise = nullptr;
};
