#pragma once

#include "skinpick_export.h"

#include "themedownloadtask.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class NetWork;
class QGridLayout;
class QLabel;
class QListWidget;
class QMovie;
class QPropertyAnimation;
class QPushButton;
class QThread;

// The skin dialog of the classroom: a frameless, semi-transparent panel that
// slides up over the lower part of its host, lists the skins the service
// offers and, when the student picks one, tells the service, remembers it in
// the user's settings (group "Theme"), puts the skin's cover behind the host's
// "widgetTeacherVideo_2" and hands the skin code to the host's callback.
// A host opens it with showPlayerThemeDialog; it deletes itself when closed.
class SKINPICK_EXPORT Skinpick : public QWidget
{
    Q_OBJECT
public:
    // Called with the skin code the student picked, on the GUI thread.
    using ThemeChosen = std::function<void(const QString &skinCode)>;

    // The slide in and out.
    static constexpr int kSlideMs = 250;
    // The dialog's height as a share of the host's.
    static constexpr double kHeightShare = 0.7;

    explicit Skinpick(QWidget *parent = nullptr);
    ~Skinpick() override;

    void initUi();
    void init();
    void initListWidget();
    QWidget *getListWidgetItem(const QString &skinCode, const QString &skinName);
    void showThemeDialog();
    void hideThemeDialog();
    // The change request for the skin id; true when the service took it.
    bool setSkin(const QString &skinId);
    // The cover of the current skin behind the host's teacher video area.
    bool setPlayerTheme();
    void setCurrentThemeId(const QString &skinCode);

    // The dialog over parent (refused without one); chosen replaces the
    // callback of an earlier dialog and may be empty.
    static void showPlayerThemeDialog(QWidget *parent, ThemeChosen chosen);
    // Does nothing: a dialog closes itself.
    static void hidePlayerThemeDialog();

    // "Theme/skinCode"; empty when absent.
    static QString getLocalCache();
    // "Theme/<key>"; empty when absent.
    static QString getLocalCache(const QString &key);
    // Writes "Theme/<key>" and flushes the file.
    static bool setLoacalCache(const QString &key, const QVariant &value);

    // Test hook standing in for the student at the dialog: when set, the
    // dialog is not built and the answerer gets the host and the callback.
    using ThemeDialogAnswerer = std::function<void(QWidget *parent, ThemeChosen chosen)>;
    static void setThemeDialogAnswerer(ThemeDialogAnswerer answerer);

signals:
    void startDownload();
    // The list the service sent is shown (also when it failed and stays empty).
    void themeListShown();

protected:
    void paintEvent(QPaintEvent *event) override;

protected slots:
    void slotUseBtnClicked(bool checked);
    void slotGetThemeList(ThemeDownloadTask::State state, const QJsonArray &list, const QStringList &failed);

private:
    // Every button usable again, the current skin's marked as in use.
    void restoreButtons();

    QGridLayout *m_layout = nullptr;
    QLabel *m_titleLabel = nullptr;
    QPushButton *m_closeBtn = nullptr;
    QListWidget *m_listWidget = nullptr;
    QPropertyAnimation *m_slide = nullptr;
    QPoint m_startPos;
    QPoint m_endPos;
    QMap<QString, QPushButton *> m_buttons;
    QMap<QString, QJsonObject> m_entries;
    QJsonArray m_list;
    QThread *m_thread = nullptr;
    ThemeDownloadTask *m_task = nullptr;
    QString m_currentSkinCode;
    std::unique_ptr<NetWork> m_network;
    QLabel *m_loadingLabel = nullptr;
    QMovie *m_loadingMovie = nullptr;

    static ThemeChosen m_callback;
    static QJsonObject m_userTheme;
};
