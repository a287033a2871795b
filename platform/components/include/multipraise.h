#pragma once

#include "components_export.h"

#include <QFrame>
#include <QStringList>

class QLabel;

// The teacher praised several students: a card over the classroom window
// listing their names, gone after displayMs or on a click. A new praise
// replaces the one showing.
class COMPONENTS_EXPORT MultiPraise : public QFrame
{
    Q_OBJECT
public:
    // json: an array of students (name texts or objects with
    // "userName"/"nickName"/"nick"/"name"); the card deletes itself when closed.
    static MultiPraise *showMultiPraise(const QString &json, QWidget *parent);
    static MultiPraise *current();

    QStringList studentNames() const { return m_names; }
    QString namesText() const;

    // Names listed on the card; the rest are counted.
    static constexpr int kMaxNamesShown = 12;
    static constexpr int kDisplayMs = 5000;
    static int displayMs();
    static void setDisplayMs(int ms);  // tests may shorten it; below 1 restores the default

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    MultiPraise(const QStringList &names, QWidget *parent);

    QStringList m_names;
    QLabel *m_namesLabel = nullptr;
};
