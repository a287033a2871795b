// The skin service: the list of skins with their pictures, the student's skin
// and its change. Pictures are drawn by GeneratedImages under files/themes/.
#include "demodata.h"
#include "handlerhelpers.h"
#include "handlers.h"
#include "records.h"

#include <QJsonArray>

namespace localservice {
namespace handlers {

namespace {

const QString kSkinRecord = QStringLiteral("skin");

QJsonObject skinObject(const ServiceContext &context, const DemoTheme &theme)
{
    // One skin's thumbnail address leads nowhere, as a broken picture on a real service would.
    const QString thumb = theme.thumbnailFails ? QStringLiteral("files/themes/missing/%1.png")
                                               : QStringLiteral("files/themes/%1_thumb.png");
    return {{QStringLiteral("skinId"), theme.skinId},
            {QStringLiteral("skinCode"), theme.skinCode},
            {QStringLiteral("skinName"), theme.skinName},
            {QStringLiteral("thumbImage"), context.url(thumb.arg(theme.skinCode))},
            {QStringLiteral("playerCameraCoverImage"), context.url(QStringLiteral("files/themes/%1.png").arg(theme.skinCode))}};
}

// The student's last choice, else the default skin of the student's stage, else the first skin.
const DemoTheme *chosenSkin(const ServiceContext &context, const ServiceRequest &request)
{
    const qint64 tmId = tmIdOf(request);
    const DemoTheme *chosen = nullptr;
    for (const Records::Row &row : context.records->rows(kSkinRecord)) {
        if (row.tmId == tmId) {
            if (const DemoTheme *theme = context.data->themeById(row.body.value(QStringLiteral("skinId")).toString()))
                chosen = theme;
        }
    }
    if (chosen)
        return chosen;
    const DemoStudent *student = context.data->studentById(tmId);
    for (const DemoTheme &theme : context.data->themes()) {
        if (student && !theme.stageDefault.isEmpty() && theme.stageDefault == student->stage)
            return &theme;
    }
    return context.data->themes().isEmpty() ? nullptr : &context.data->themes().first();
}

} // namespace

ServiceReply themeList(ServiceContext &context, const ServiceRequest &)
{
    QJsonArray skins;
    for (const DemoTheme &theme : context.data->themes())
        skins.append(skinObject(context, theme));
    return ServiceReply::ok(skins);
}

ServiceReply userTheme(ServiceContext &context, const ServiceRequest &request)
{
    QJsonArray skins;
    for (const DemoTheme &theme : context.data->themes())
        skins.append(skinObject(context, theme));
    const DemoTheme *chosen = chosenSkin(context, request);
    return ServiceReply::ok(QJsonObject{{QStringLiteral("userSkin"), chosen ? skinObject(context, *chosen) : QJsonObject()},
                                        {QStringLiteral("skinList"), skins}});
}

ServiceReply setUserTheme(ServiceContext &context, const ServiceRequest &request)
{
    const DemoTheme *theme = context.data->themeById(request.param("skin_id"));
    if (!theme)
        return ServiceReply::failure(40402, QStringLiteral("没有这个皮肤"));
    context.records->add(kSkinRecord, tmIdOf(request), QString(),
                         {{QStringLiteral("skinId"), theme->skinId}, {QStringLiteral("skinCode"), theme->skinCode}});
    return ServiceReply::ok();
}

} // namespace handlers
} // namespace localservice
