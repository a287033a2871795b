/*
 * Sends the report first, then asks for the credit point. The notice needs a successful answer,
 * its isShow flag and a configured stage containing "junior"; the report goes out even when no
 * notice follows.
 */
#include "credittip.h"

#include "configuremanager.h"
#include "creditbehavior.h"
#include "creditdialogui.h"

CreditDialogUi *CreditTip::run(QWidget *parent)
{
    CreditBehavior behavior;
    behavior.reportData();

    CreditBehavior::CreditPointResult result;
    if (!behavior.getCreditPoint(result, CreditBehavior::kNoOtherUser))
        return nullptr;
    if (!result.isShow || !ConfigureManager::Instance().getStage().contains(QLatin1String("junior")))
        return nullptr;
    return CreditDialogUi::showCredit(parent, result.title, result.continueReportCount);
}
