#pragma once

#include "classkit_export.h"

#include "ui_threesplitscreentitlewidget.h"

#include <QWidget>

// The title bar of every live classroom window: logo, lesson name, and the
// skin, eye-protection, minimise and close buttons. A frameless translucent
// window owned by its classroom window, which places, shows and hides it.
// Closing is only asked for here (close); minimise and close obey the
// classroom's control lock.
class CLASSKIT_EXPORT ThreeSplitScreenTitleWidget : public QWidget, public Ui::ThreeSplitScreenTitleWidget
{
    Q_OBJECT
public:
    explicit ThreeSplitScreenTitleWidget(QWidget *parent = nullptr);
    ~ThreeSplitScreenTitleWidget() override;

    void setLessonName(const QString &name);
    void setThemeButtonVisiable(bool visible);

    // The chat page's skin message for a picked skin: "sendMessage" with the
    // body {"type": "ON_PLAYERTHEME_CHANGED", "data": {"skinCode": code}}.
    static void sendSkinChanged(const QString &skinCode);

signals:
    void close();
    // The settings button: the program that made the window opens its dialog.
    void settingsRequested();

public:
    // The settings road (settingsRequested). Not a slot: the form has no
    // settings button, so the form's wiring by name would only warn about it.
    void on_pushButtonSet_clicked();

private slots:
    void on_pushButtonMinimized_clicked();
    void on_pushButtonClose_clicked();
    void on_btn_changeTheme_clicked();
    void on_btn_protectEyes_clicked();

protected:
    // The window the skin dialog opens over: the bar's classroom window.
    virtual QWidget *themeDialogParent() const { return parentWidget(); }
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};
