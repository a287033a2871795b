/*
 * Builds two sets of page origins; they differ only in OriginKind::OtherPage, which anyPage()
 * includes and trustedPages() leaves out.
 */
#include "querytrust.h"

QueryTrust QueryTrust::anyPage()
{
    return QueryTrust(OriginKind::OtherPage | OriginKind::ClientPage | OriginKind::Service | OriginKind::LoginHost
                      | OriginKind::GameHost);
}

QueryTrust QueryTrust::trustedPages()
{
    return QueryTrust(OriginKind::ClientPage | OriginKind::Service | OriginKind::LoginHost | OriginKind::GameHost);
}
