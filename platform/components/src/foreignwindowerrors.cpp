/*
 * Turns the xcb plugin's BadWindow warnings about other programs' windows into debug messages.
 * install learns which ids belong to this connection and puts filter before the earlier handler,
 * to which messages are still passed on.
 */
#include "foreignwindowerrors.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<QtMessageHandler> g_previous{nullptr};
quint32 g_idBase = 0;
quint32 g_idMask = 0;

void filter(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QtMessageHandler previous = g_previous.load();
    if (type == QtWarningMsg && context.category && std::strcmp(context.category, "qt.qpa.xcb") == 0
        && ForeignWindowErrors::isAboutForeignWindow(message, g_idBase, g_idMask))
        type = QtDebugMsg;
    if (previous)
        previous(type, context, message);
}

} // namespace

bool ForeignWindowErrors::isAboutForeignWindow(const QString &message, quint32 idBase, quint32 idMask)
{
    // "QXcbConnection: XCB error: 3 (BadWindow), sequence: 6595, resource id: 4197440, major code: 40 ..."
    static const QRegularExpression badWindow(QStringLiteral("XCB error: 3 \\(BadWindow\\).*resource id: (\\d+)"));
    const QRegularExpressionMatch match = badWindow.match(message);
    // A mask of zero means that the id range is not known, and then no window counts as foreign.
    if (!match.hasMatch() || idMask == 0)
        return false;
    bool ok = false;
    const quint32 id = match.captured(1).toUInt(&ok);
    // With base 0x600000 and mask 0x1fffff, id 4197440 (0x400c40) leaves 0x400000 and is foreign;
    // 0x600005 leaves the base and is our own.
    return ok && (id & ~idMask) != idBase;
}

void ForeignWindowErrors::install()
{
    // Installing twice would make filter its own predecessor, and it would call itself without
    // end.
    if (g_previous.load() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *connection = static_cast<xcb_connection_t *>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("connection"));
    if (!connection)
        return;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // Set before the handler goes in, because filter reads both.
    g_idBase = setup->resource_id_base;
    g_idMask = setup->resource_id_mask;
    g_previous.store(qInstallMessageHandler(filter));
}
