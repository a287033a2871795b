#include "atrion/pacelogreport.h"

#include "atrion/threesplitscreenplaybackwidget.h"
#include "atrion/threesplitscreenwidget.h"
#include "appproperties.h"
#include "atrionlogging.h"
#include "controller.h"
#include "credittipui.h"
#include "managerwindow.h"

#include <QMainWindow>

namespace atrion {

namespace {

// The course entry keeps the class's ids as the page sent them (a number or
// its text); one that is missing or no number reads as 0.
qint64 idOf(const char *property)
{
    return readAppProperty(property).toLongLong();
}

} // namespace

StudyType PacelogReport::studyTypeOf(LiveMode mode)
{
    switch (mode) {
    case ThreeSplitLive:
        return StudyThreeSplitLive;
    case ThreeSplitPlayback:
        return StudyThreeSplitPlayback;
    case WholeBodyLive:
        return StudyWholeBodyLive;
    case WholeBodyPlayback:
        return StudyWholeBodyPlayback;
    }
    // Above the shared reporter's types: armed, no timer, nothing posted.
    return StudyType(StudyThreeSplitPlayback + 1);
}

::PacelogReport::Options PacelogReport::frameOptions()
{
    Options options;
    options.ids = [] {
        return Ids{idOf(AppProperties::lessonId.name()), idOf(AppProperties::productId.name()),
                   idOf(AppProperties::classId.name())};
    };
    options.postEmptyRanges = true;
    // The begin line names the frame's mode: beginReport writes it.
    options.beginText.clear();
    options.endText = QStringLiteral("结束上报进度");
    options.appendText.clear();
    options.livePostText.clear();
    options.liveFailedText = QStringLiteral("观看直播进度上报请求出错 code:");
    options.liveReplyText = QStringLiteral("直播进度上报返回结果:");
    options.playbackFailedText = QStringLiteral("观看回放进度上报请求出错 code:");
    options.playbackReplyText = QStringLiteral("观看回放进度上报返回结果:");
    return options;
}

PacelogReport::PacelogReport(QObject *parent) : ::PacelogReport(frameOptions(), parent)
{
    // Emitted inside the post, on this thread; the map lives only meanwhile.
    connect(this, &::PacelogReport::finishStudyReport, this, [this](QVariantMap &report) { showCreditTip(report); });
}

PacelogReport::~PacelogReport() = default;

void PacelogReport::beginReport(LiveMode mode)
{
    qCDebug(lcAtrion).noquote() << "开始上报进度 liveMode:" << int(mode);
    m_mode = mode;
    ::PacelogReport::beginReport(studyTypeOf(mode));
}

void PacelogReport::liveProgress()
{
    ::PacelogReport::liveProgress(0);
}

void PacelogReport::showCreditTip(const QVariantMap &report)
{
    auto *controller = qobject_cast<Controller *>(parent());
    QWidget *window = nullptr;
    // The live tip stands over the three-split classroom also in a whole-body class.
    if (controller && isLiveStudyType(studyTypeOf(m_mode)))
        window = controller->getThreeSplitScreenWidget();
    else if (controller)
        window = controller->getThreeSplitScreenPlaybackWidget();
    if (!window)
        window = ManagerWindow::Instance().getMainWindowPtr();
    CreditTipUi::showForAnimation(window, report.value(QStringLiteral("msg")).toString(),
                                  report.value(QStringLiteral("creditPoint")).toInt());
}

} // namespace atrion
