#include "forcedlogout.h"

#include "managerwindow.h"
#include "modalbox.h"

#include <QMainWindow>
#include <QMessageBox>

const char ForcedLogout::kStandardText[] = "该账号在其他设备登录，您已被迫下线!";
const char ForcedLogout::kTitle[] = "提示";

namespace {

bool g_underWay = false;

// Held from the notice to the end of the sign-out: a request that arrives from
// the notice's own event loop, or from the windows closing, finds it taken.
class UnderWay
{
public:
    UnderWay() : m_first(!g_underWay) { g_underWay = true; }
    ~UnderWay()
    {
        if (m_first)
            g_underWay = false;
    }
    bool first() const { return m_first; }

private:
    bool m_first;
};

void tell(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QString::fromUtf8(ForcedLogout::kTitle), text, QMessageBox::NoButton,
                    ManagerWindow::Instance().getMainWindowPtr(),
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    // The text may come from a page or the service: never read as markup.
    box.setTextFormat(Qt::PlainText);
    ModalBox::exec(&box);
}

} // namespace

bool ForcedLogout::run(const QString &message, const std::function<void()> &closeWindows,
                       const std::function<void()> &signOut)
{
    const UnderWay underWay;
    if (!underWay.first())
        return false;
    tell(message.isEmpty() ? QString::fromUtf8(kStandardText) : message);
    if (closeWindows)
        closeWindows();
    if (signOut)
        signOut();
    return true;
}

bool ForcedLogout::isUnderWay()
{
    return g_underWay;
}
