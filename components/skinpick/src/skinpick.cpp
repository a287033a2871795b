/*
 * Runs the skin dialog from opening to self-deletion. The static entry point builds a dialog,
 * which slides in and asks its worker for the skin list. The queued answer comes back to the GUI
 * thread and becomes one item with a button per offered skin. A click sends the change request,
 * and only an accepted one updates the settings, the host's video area and the host's callback
 * before the dialog slides out. The callback and the current skin's entry are static, so they
 * outlive the dialog that set them, while the thread, task, buttons and entries belong to one
 * dialog.
 */
#include "skinpick.h"

#include "configuremanager.h"
#include "httputil.h"
#include "jsonutil.h"
#include "network.h"
#include "path.h"
#include "skinpicklogging.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMovie>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStyleOption>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kUse = QStringLiteral("使用");
const QString kInUse = QStringLiteral("使用中");
const QString kTeacherVideoArea = QStringLiteral("widgetTeacherVideo_2");
// The other stage's default skin is not offered.
const QString kJuniorDefault = QStringLiteral("中考默认");
const QString kSeniorDefault = QStringLiteral("高考默认");

// The arrow buttons are given no size, so only the rounded handle shows. Horizontal rules suffice
// because initUi turns the vertical bar off.
const char kScrollBarStyle[] =
    "QScrollBar:horizontal{background-color:transparent;width:140px;height:12px;padding-left:12px;padding-right:12px;}"
    "QScrollBar::add-page:horizontal,QScrollBar::sub-page:horizontal{background-color:transparent;}"
    "QScrollBar::handle:horizontal{background:rgba(75,120,154,0.8);border:1px solid rgba(82,130,164,1);border-radius:6px;}"
    "QScrollBar::handle:horizontal:hover,QScrollBar::handle:horizontal:pressed{background:rgba(75,120,154,1);}"
    "QScrollBar::sub-line:horizontal{subcontrol-position:left;height:0px;width:0px;}"
    "QScrollBar::sub-line:horizontal:hover,QScrollBar::sub-line:horizontal:pressed{height:0px;width:0px;}"
    "QScrollBar::add-line:horizontal{height:0px;width:0px;}"
    "QScrollBar::add-line:horizontal:hover,QScrollBar::add-line:horizontal:pressed{height:0px;width:0px;}";

Skinpick::ThemeDialogAnswerer &themeDialogAnswerer()
{
    // Built on first use, so the hook can be set at any point of start-up. The setter assigns
    // through the returned reference.
    static Skinpick::ThemeDialogAnswerer answerer;
    return answerer;
}

QString themeKey(const QString &key)
{
    return QStringLiteral("Theme/%1").arg(key);
}

// A quoted style-sheet string: nothing in the path can end it.
QString styleString(QString text)
{
    // Backslashes are doubled first. The other way round, the backslash put before a quote would
    // itself be doubled and the quote would end the string again. For example, a\b"c becomes
    // "a\\b\"c".
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString skinCodeOf(const QJsonObject &entry)
{
    return entry.value(QStringLiteral("skinCode")).toString();
}

} // namespace

Skinpick::ThemeChosen Skinpick::m_callback;
// The whole service entry of the current skin, set when a received list contains the current code
// or when a pick succeeds. setPlayerTheme takes the cover's skin code from here, not from
// m_currentSkinCode.
QJsonObject Skinpick::m_userTheme;

Skinpick::Skinpick(QWidget *parent) : QWidget(parent)
{
    // The order matters: init computes the slide's end from height(), which initUi fixes.
    initUi();
    init();
}

Skinpick::~Skinpick()
{
    // Quitting also ends a request under way on the worker (its local loop
    // returns), so the wait is short.
    m_thread->quit();
    // The task lives on the worker thread, so it may be deleted from here only after that thread
    // has finished.
    m_thread->wait();
    delete m_task;
    delete m_thread;
    if (m_loadingLabel) {
        // The label has a parent only while a click is being handled. Taking it out of the button
        // first keeps its ownership with this class.
        m_loadingLabel->setParent(nullptr);
        delete m_loadingLabel;
    }
    delete m_loadingMovie;
}

void Skinpick::initUi()
{
    setObjectName(QStringLiteral("Skinpick"));
    setAttribute(Qt::WA_TranslucentBackground);
    // showPlayerThemeDialog keeps no pointer to the dialog, so closing it is what frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Blocks input to the application's other windows, but show() still returns at once. The host
    // therefore learns of the choice through the callback, not from a return value.
    setWindowModality(Qt::ApplicationModal);
    // The dialog flag makes this a window of its own despite its parent, which is why the
    // positions given to move and to the slide are screen coordinates.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    if (QWidget *host = parentWidget())
        setFixedSize(host->width(), int(host->height() * kHeightShare));

    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(10, 20, 10, 10);
    m_layout->setSpacing(0);
    // An empty counterpart to the close button, filling the left column so that the title sits in
    // the middle one.
    auto *balance = new QLabel(this);
    balance->setObjectName(QStringLiteral("TitleLabel"));
    m_titleLabel = new QLabel(QStringLiteral("更换皮肤"), this);
    m_titleLabel->setObjectName(QStringLiteral("TitleLabel"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_closeBtn = new QPushButton(QStringLiteral("×"), this);
    m_closeBtn->setObjectName(QStringLiteral("CloseBtn"));
    m_listWidget = new QListWidget(this);
    m_listWidget->setObjectName(QStringLiteral("ListWidget"));
    m_layout->addWidget(balance, 0, 0);
    m_layout->addWidget(m_titleLabel, 0, 1, Qt::AlignCenter);
    m_layout->addWidget(m_closeBtn, 0, 2, Qt::AlignRight);
    m_layout->addWidget(m_listWidget, 1, 0, 1, 3);

    m_listWidget->setViewMode(QListView::ListMode);
    m_listWidget->setFlow(QListView::LeftToRight);
    m_listWidget->setWrapping(false);
    m_listWidget->setFrameShape(QFrame::NoFrame);
    m_listWidget->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_listWidget->setFocusPolicy(Qt::NoFocus);
    m_listWidget->setSelectionMode(QAbstractItemView::NoSelection);
    m_listWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_listWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QScrollBar *scrollBar = m_listWidget->horizontalScrollBar();
    scrollBar->setObjectName(QStringLiteral("HScrollBar"));
    scrollBar->setStyleSheet(QLatin1String(kScrollBarStyle));

    connect(m_closeBtn, &QPushButton::clicked, this, &Skinpick::hideThemeDialog);

    QFile style(QStringLiteral(":/qss/resources/Skinpick.qss"));
    if (style.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(style.readAll()));
}

void Skinpick::init()
{
    m_slide = new QPropertyAnimation(this, "pos", this);
    m_slide->setDuration(kSlideMs);

    m_loadingLabel = new QLabel;
    m_loadingLabel->setAlignment(Qt::AlignCenter);
    m_loadingMovie = new QMovie(QStringLiteral(":/images/resources/btn_loading.gif"));
    m_loadingLabel->setMovie(m_loadingMovie);

    // Screen positions: over a host at the top of the screen the dialog starts
    // just below it and ends with its bottom on the host's bottom.
    const int hostHeight = parentWidget() ? parentWidget()->height() : 0;
    // With a host 1005 high the dialog is int(703.5) = 703 high, so it slides from y = 1015 to y =
    // 302. The x position is 0 in both.
    m_startPos = QPoint(0, hostHeight + 10);
    m_endPos = QPoint(0, hostHeight - height());

    m_currentSkinCode = getLocalCache();

    m_thread = new QThread;
    m_task = new ThemeDownloadTask;
    m_task->moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);
    // Sender and receiver live on different threads, so both connections are queued: the blocking
    // fetch holds up only the worker, and slotGetThemeList runs on the dialog's own thread.
    connect(this, &Skinpick::startDownload, m_task, &ThemeDownloadTask::getThemeList);
    connect(m_task, &ThemeDownloadTask::getThemeListFinished, this, &Skinpick::slotGetThemeList);
}

void Skinpick::initListWidget()
{
    // The buttons are owned by the item widgets that clearing the list disposes of, so the map
    // must not keep pointers to them.
    m_buttons.clear();
    m_entries.clear();
    m_listWidget->clear();
    const QString stage = ConfigureManager::Instance().getStage();
    // Item sizes are shares of this width. The list is filled when the answer arrives, after the
    // dialog has been shown and laid out.
    const int width = m_listWidget->width();
    for (const QJsonValue &value : qAsConst(m_list)) {
        const QJsonObject entry = value.toObject();
        const QString skinCode = skinCodeOf(entry);
        // Stored before the checks below, so m_entries also holds skins that get no button.
        m_entries.insert(skinCode, entry);

        const QString thumb = ThemeDownloadTask::thumbImagePath(skinCode);
        // This is how a partly fetched list is handled: a skin whose thumbnail is not on disk is
        // left out and the others still appear.
        if (thumb.isEmpty() || !QFile::exists(thumb))
            continue;
        const QString skinName = entry.value(QStringLiteral("skinName")).toString();
        // A stage containing neither word filters nothing, so both default skins are then offered.
        if ((skinName.contains(kJuniorDefault) && stage.contains(QLatin1String("senior")))
            || (skinName.contains(kSeniorDefault) && stage.contains(QLatin1String("junior"))))
            continue;

        QWidget *itemWidget = getListWidgetItem(skinCode, skinName);
        auto *item = new QListWidgetItem;
        item->setFlags(item->flags() & ~(Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled));
        item->setSizeHint(QSize(int(width * 0.23), int(width * 0.34)));
        m_listWidget->addItem(item);
        // The list takes ownership of the widget here. Until then it has no parent.
        m_listWidget->setItemWidget(item, itemWidget);
    }
}

QWidget *Skinpick::getListWidgetItem(const QString &skinCode, const QString &skinName)
{
    Q_UNUSED(skinName)
    const int width = m_listWidget->width();
    auto *itemWidget = new QWidget;
    itemWidget->setObjectName(QStringLiteral("ListWidgetItem"));
    itemWidget->setProperty("skinCode", skinCode);
    // Must match the size hint set in initListWidget. For a list 1010 wide the item is 232 by 343
    // and the image 212 by 292, which leaves 51 pixels of height for the button.
    itemWidget->setFixedSize(int(width * 0.23), int(width * 0.34));
    auto *layout = new QVBoxLayout(itemWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *image = new QLabel(itemWidget);
    image->setObjectName(QStringLiteral("ImageLabel"));
    image->setFixedSize(int(width * 0.21), int(width * 0.29));
    image->setAlignment(Qt::AlignCenter);
    // An image that cannot be read leaves the label without a picture.
    const QPixmap thumb(ThemeDownloadTask::thumbImagePath(skinCode));
    if (!thumb.isNull())
        image->setPixmap(thumb.scaled(image->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

    auto *button = new QPushButton(kUse, itemWidget);
    button->setObjectName(QStringLiteral("UseBtn"));
    button->setCheckable(true);
    if (skinCode == m_currentSkinCode) {
        button->setChecked(true);
        button->setText(kInUse);
    }
    layout->addWidget(image, 0, Qt::AlignCenter);
    layout->addWidget(button, 0, Qt::AlignCenter);

    m_buttons.insert(skinCode, button);
    connect(button, &QPushButton::clicked, this, &Skinpick::slotUseBtnClicked);
    return itemWidget;
}

void Skinpick::showThemeDialog()
{
    // Placed below the host before it is shown, so it does not flash up elsewhere first.
    move(m_startPos);
    show();
    // Has no effect while the thread is running, as it is after init. It matters when
    // hideThemeDialog has ended the thread.
    m_thread->start(QThread::InheritPriority);
    emit startDownload();
    m_slide->stop();
    m_slide->setStartValue(m_startPos);
    m_slide->setEndValue(m_endPos);
    m_slide->start();
}

void Skinpick::hideThemeDialog()
{
    // Asking the worker to stop now gives it the length of the slide to finish, which shortens the
    // wait in the destructor.
    m_thread->quit();
    m_slide->stop();
    m_slide->setStartValue(m_endPos);
    m_slide->setEndValue(m_startPos);
    m_slide->start();
    // Closes when the slide has had its time, and closing deletes the dialog. With this as
    // context, the timer is dropped if the dialog is destroyed earlier.
    QTimer::singleShot(kSlideMs, this, &QWidget::close);
}

bool Skinpick::setSkin(const QString &skinId)
{
    // Created at the first pick and reused for later ones, so the header is prepared once per
    // dialog.
    if (!m_network) {
        m_network = std::make_unique<NetWork>();
        m_network->getHttpHeader();
    }
    const QString url = HttpUtil::appendQuery(ConfigureManager::Instance().themeUrl(QStringLiteral("setUserSkin")),
                                              {{QStringLiteral("skin_id"), skinId}});
    QByteArray reply;
    // The reply is examined only if the request itself succeeded. Either step failing counts as a
    // refusal.
    return m_network->get(url, reply) && JsonUtil::setUserSkin(reply);
}

bool Skinpick::setPlayerTheme()
{
    QWidget *host = parentWidget();
    if (!host)
        return false;
    auto *area = host->findChild<QWidget *>(kTeacherVideoArea);
    const QString cover = ThemeDownloadTask::coverImagePath(skinCodeOf(m_userTheme));
    if (!area || cover.isEmpty())
        return false;
    // The QWidget selector also matches widgets inside the area, so they get the same border
    // image.
    area->setStyleSheet(QStringLiteral("QWidget{border-image:url(%1)}").arg(styleString(cover)));
    return true;
}

void Skinpick::setCurrentThemeId(const QString &skinCode)
{
    m_currentSkinCode = skinCode;
}

void Skinpick::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A plain QWidget subclass does not draw its style-sheet background by itself, so it is drawn
    // here.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void Skinpick::slotUseBtnClicked(bool checked)
{
    Q_UNUSED(checked)
    auto *clicked = qobject_cast<QPushButton *>(sender());
    // sender() is null when the slot is called directly instead of through a button's signal.
    if (!clicked)
        return;
    // Disabling all buttons keeps a second pick from starting during the request. The click has
    // already toggled the button, so the checked states are cleared and set again from the
    // outcome.
    for (QPushButton *button : qAsConst(m_buttons)) {
        button->setEnabled(false);
        button->setChecked(false);
        button->setText(kUse);
    }
    m_loadingLabel->setParent(clicked);
    m_loadingLabel->resize(clicked->size());
    // Reparenting hides a widget, so the label has to be shown again each time.
    m_loadingLabel->show();
    clicked->setText(QString());
    m_loadingMovie->start();

    const QString skinCode = m_buttons.key(clicked);
    const QJsonObject entry = m_entries.value(skinCode);
    // The id goes through QVariant because toString() on a JSON number gives an empty string. This
    // way both 12 and "12" are sent as 12.
    const bool changed = setSkin(entry.value(QStringLiteral("skinId")).toVariant().toString());
    if (changed) {
        clicked->setChecked(true);
        clicked->setText(kInUse);
        setCurrentThemeId(skinCode);
        // Must precede setPlayerTheme, which reads the cover's code from it. The settings are also
        // written before the callback, so a host reading them there finds the new code.
        m_userTheme = entry;
        setLoacalCache(QStringLiteral("skinCode"), skinCodeOf(m_userTheme));
        setPlayerTheme();
        // Calls a local copy, so the function stays alive even if the host opens another dialog
        // from inside it and replaces m_callback.
        if (const ThemeChosen callback = m_callback)
            callback(m_currentSkinCode);
        // Only starts the slide and a timer. The dialog is still alive for the lines below, since
        // closing waits for the event loop.
        hideThemeDialog();
    }

    // Detached so that the one label can serve the next click and does not die with this button.
    // This also hides it.
    m_loadingLabel->setParent(nullptr);
    m_loadingMovie->stop();
    if (!changed) {
        qCWarning(lcSkinpick) << "skin dialog: the service did not take the skin; the one in use stays";
        restoreButtons();
        return;
    }
    // The picked button stays disabled while the dialog slides away.
    for (QPushButton *button : qAsConst(m_buttons)) {
        if (button != clicked)
            button->setEnabled(true);
    }
}

void Skinpick::restoreButtons()
{
    for (auto it = m_buttons.constBegin(); it != m_buttons.constEnd(); ++it) {
        // After a refused change m_currentSkinCode still holds the earlier skin, so the mark
        // returns to that one.
        const bool inUse = it.key() == m_currentSkinCode;
        it.value()->setEnabled(true);
        it.value()->setChecked(inUse);
        it.value()->setText(inUse ? kInUse : kUse);
    }
}

void Skinpick::slotGetThemeList(ThemeDownloadTask::State state, const QJsonArray &list, const QStringList &failed)
{
    Q_UNUSED(failed)
    if (state != ThemeDownloadTask::Failed) {
        // A failed fetch leaves m_list as it was, which is empty in a new dialog.
        m_list = list;
        for (const QJsonValue &value : list) {
            const QJsonObject entry = value.toObject();
            // Without a match m_userTheme keeps its earlier entry. The host's cover is not touched
            // here, only after a pick.
            if (skinCodeOf(entry) == m_currentSkinCode)
                m_userTheme = entry;
        }
    }
    initListWidget();
    emit themeListShown();
}

void Skinpick::showPlayerThemeDialog(QWidget *parent, ThemeChosen chosen)
{
    if (const ThemeDialogAnswerer answerer = themeDialogAnswerer()) {
        answerer(parent, std::move(chosen));
        return;
    }
    // Its size and slide come from the host; without one there is nothing to slide over.
    if (!parent) {
        qCWarning(lcSkinpick) << "skin dialog: asked for without a host window; not shown";
        return;
    }
    m_callback = std::move(chosen);
    auto *dialog = new Skinpick(parent);
    dialog->showThemeDialog();
}

void Skinpick::hidePlayerThemeDialog()
{
}

QString Skinpick::getLocalCache()
{
    return getLocalCache(QStringLiteral("skinCode"));
}

QString Skinpick::getLocalCache(const QString &key)
{
    QSettings settings(PATH::Instance().userConfig(), QSettings::IniFormat);
    // The codec has to be set before the first value is read or written, so that non-ASCII text is
    // treated as UTF-8 on both sides.
    settings.setIniCodec("UTF-8");
    return settings.value(themeKey(key)).toString();
}

bool Skinpick::setLoacalCache(const QString &key, const QVariant &value)
{
    QSettings settings(PATH::Instance().userConfig(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.setValue(themeKey(key), value);
    settings.sync();
    return true;
}

void Skinpick::setThemeDialogAnswerer(ThemeDialogAnswerer answerer)
{
    themeDialogAnswerer() = std::move(answerer);
}
