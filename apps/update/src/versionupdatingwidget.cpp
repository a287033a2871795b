/*
 * Shows the update as one page per state and turns clicks into calls to the controller or a
 * restart of the product. A state number is also the page's index in stackedWidget, so the order
 * of the pages in the form must match the state constants. Texts are read from the application
 * properties when refreshTexts runs, so it has to run after these are set. Buttons that end the
 * updater go through endUpdater, whose signal the controller passes on.
 */
#include "versionupdatingwidget.h"

#include "productrestart.h"
#include "producttree.h"
#include "updatecontroller.h"
#include "updatelogging.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QScreen>

namespace updater {

namespace {

const QString kImages = QStringLiteral(":/new/prefix1/resource/image/");

QString versionLine(const QString &caption, const char *property)
{
    return QStringLiteral("%1:V%2").arg(caption, qApp->property(property).toString());
}

} // namespace

VersionUpdatingWidget::VersionUpdatingWidget(UpdateController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    // Creates the child widgets used below, so it comes first. It also connects the
    // on_<object>_clicked slots by name: renaming a button or its slot breaks the link without a
    // compile error.
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing deletes the dialog, so pointers to it must be guarded, as the controller's is.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *shadow = new QGraphicsDropShadowEffect(widgetContent);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(QStringLiteral("#444444")));
    shadow->setBlurRadius(10);
    widgetContent->setGraphicsEffect(shadow);
    setWindowTitle(QCoreApplication::applicationName());
    // Names and versions come from the command line: text, never markup.
    for (QLabel *line : {label, label_2, label_4, label_13, label_19, label_21, label_23})
        line->setTextFormat(Qt::PlainText);
}

void VersionUpdatingWidget::setCardImage(const QString &image)
{
    // The #widgetContent selector keeps the image off the child widgets, which would otherwise
    // inherit the rule.
    widgetContent->setStyleSheet(QStringLiteral("#widgetContent{border-image:url(%1%2);}").arg(kImages, image));
}

void VersionUpdatingWidget::setCloseImage(const QString &image)
{
    pushButtonClose->setStyleSheet(QStringLiteral("QPushButton{border-image:url(%1%2);}"
                                                  "QPushButton:hover{border-image:url(%1%2);}"
                                                  "QPushButton:pressed{border-image:url(%1%2);}")
                                       .arg(kImages, image));
}

void VersionUpdatingWidget::showState(int state)
{
    // A number without a page, such as the -1 of an unknown mode word, changes nothing and emits
    // nothing.
    if (state < 0 || state >= stackedWidget->count())
        return;
    switch (state) {
    case StateCheck:
        setCardImage(QStringLiteral("versionCheck.png"));
        break;
    case StateDownloading:
        // The download goes on behind a minimised window: the close button minimises.
        setCardImage(QStringLiteral("versionDownload.png"));
        setCloseImage(QStringLiteral("updateWidgetMinNormal.png"));
        break;
    case StateFailed:
        setCardImage(QStringLiteral("updateFaile.png"));
        // Replaces the minimise image set for the download, since the button closes the dialog
        // again in this state.
        setCloseImage(QStringLiteral("updateWidgetCloseNormal.png"));
        break;
    default:
        break;
    }
    widgetContent->repaint();
    stackedWidget->setCurrentIndex(state);
    qCDebug(lcUpdate) << "界面状态" << state;
    // Emitted after the page has changed, so a listener finds the new page in place.
    emit sigStateChanged(state);
}

void VersionUpdatingWidget::refreshTexts()
{
    const QString name = QCoreApplication::applicationName();
    for (QLabel *title : {label, label_19, label_21, label_23})
        title->setText(name);
    setWindowTitle(name);
    label_2->setText(versionLine(QStringLiteral("当前的版本"), "nativeVersion"));
    label_13->setText(versionLine(QStringLiteral("当前的版本"), "versionCode"));
    label_4->setText(versionLine(QStringLiteral("发现新版本"), "versionCode"));
    textBrowser_7->setPlainText(versionLine(QStringLiteral("您当前使用的版本，已经是最新版本。当前版本号"), "nativeVersion"));
    // The notes come from the service: shown as they are, never as markup.
    const QString notes = qApp->property("updateLog").toString();
    for (QTextBrowser *browser : {textBrowser_4, textBrowser, textBrowser_6})
        browser->setPlainText(notes);
}

void VersionUpdatingWidget::updateProgress(int elapsedMs, qint64 bytesReceived, qint64 bytesTotal)
{
    // Whole seconds, at least 1, so the first second does not divide by zero. After 2500 ms with
    // 3145728 of 12582912 bytes, seconds is 2, the bar shows 25, the speed is 1536KB/S and the
    // amount 3MB/12MB.
    const qint64 seconds = qMax<qint64>(1, elapsedMs / 1000);
    // With no known total the bar keeps its last value; a percentage outside 0 to 100 is dropped
    // as well.
    if (bytesTotal > 0) {
        const int percent = int(double(bytesReceived) / double(bytesTotal) * 100);
        if (percent >= 0 && percent <= 100)
            progressBar->setValue(percent);
    }
    const double kilobytesPerSecond = double(bytesReceived / seconds) / 1024;
    label_3->setText(QStringLiteral("%1KB/S").arg(kilobytesPerSecond, 0, 'g', 6));
    label_5->setText(QStringLiteral("%1MB/%2MB").arg(bytesReceived / 1048576).arg(bytesTotal / 1048576));
}

void VersionUpdatingWidget::endUpdater()
{
    // Delete-on-close defers the deletion to the event loop, so the object is still alive for the
    // signal below.
    close();
    emit sigEndUpdater(0);
}

void VersionUpdatingWidget::on_pushButtonClose_clicked()
{
    // Closing an offer counts as declining it and restarts the product first. During a download
    // the dialog only minimises, and the other states end the updater without a restart.
    switch (state()) {
    case StateOffered:
        qCDebug(lcUpdate) << "用户已经放弃升级";
        ProductRestart::start(RestartRow::Close, ProductTree().productDir());
        endUpdater();
        break;
    case StateDownloading:
        showMinimized();
        break;
    default:
        qCDebug(lcUpdate) << "用户已经关闭升级";
        endUpdater();
        break;
    }
}

void VersionUpdatingWidget::on_pushButtonVersionCheck_clicked()
{
    // The outcome of the manual check: either the page saying the version is current, or the
    // offer.
    showState(m_controller->isLatestVersion() ? StateLatest : StateOffered);
}

void VersionUpdatingWidget::on_pushButtonUpdate_clicked()
{
    m_controller->startDownload();
}

void VersionUpdatingWidget::on_pushButtonUpdateVersion_clicked()
{
    m_controller->startDownload();
}

void VersionUpdatingWidget::on_pushButtonAbandonUpgrade_clicked()
{
    qCDebug(lcUpdate) << "用户放弃升级";
    ProductRestart::start(RestartRow::Abandon, ProductTree().productDir());
    endUpdater();
}

void VersionUpdatingWidget::on_pushButtonExperience_clicked()
{
    qCDebug(lcUpdate) << "立即体验";
    // The restart is requested before endUpdater, which closes the dialog and asks the updater to
    // end.
    ProductRestart::start(RestartRow::Finish, ProductTree().productDir());
    endUpdater();
}

void VersionUpdatingWidget::on_pushButtonOK_clicked()
{
    endUpdater();
}

void VersionUpdatingWidget::on_pushButtonOK2_clicked()
{
    endUpdater();
}

void VersionUpdatingWidget::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    // The frameless window has no title bar, so it is dragged by its surface. A press at (500,300)
    // on a window at (400,250) stores the offset (100,50); moving to (520,310) then puts the
    // window at (420,260).
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void VersionUpdatingWidget::mouseMoveEvent(QMouseEvent *event)
{
    // A move event carries no single button, so the held buttons are tested. m_pressed also
    // requires that the press began in this widget.
    if ((event->buttons() & Qt::LeftButton) && m_pressed) {
        QPoint topLeft = event->globalPos() - m_dragOffset;
        // With a height of 1040 and a grab offset of 50, a cursor at y 1060 puts the window's top
        // at 990 instead of 1010.
        const int bottom = QGuiApplication::primaryScreen()->availableGeometry().height();
        // The grabbed point stays on the bottom edge, where it can be grabbed again.
        if (event->globalPos().y() > bottom)
            topLeft.setY(bottom - m_dragOffset.y());
        move(topLeft);
    }
    QWidget::mouseMoveEvent(event);
}

void VersionUpdatingWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing any button ends the drag; moving resumes only after a new press.
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace updater
