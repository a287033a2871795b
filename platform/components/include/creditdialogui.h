#pragma once

#include "components_export.h"

#include <QDialog>
#include <QString>

class QLabel;

// The continuous-login credit notice after sign-in: a small frameless card
// over its parent that closes itself after a while or on a click.
class COMPONENTS_EXPORT CreditDialogUi : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDisplayMs = 5000;

    // Shows the notice (not modal) and returns it; it deletes itself when closed.
    static CreditDialogUi *showCredit(QWidget *parent, const QString &title, int continueCount);

    QString titleText() const;
    QString countText() const;

    static int displayMs();
    static void setDisplayMs(int ms); // tests may shorten it; below 1 restores the default

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    CreditDialogUi(QWidget *parent, const QString &title, int continueCount);

    QLabel *m_title = nullptr;
    QLabel *m_count = nullptr;
};
