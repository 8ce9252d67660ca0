/*
 * Builds the update-page and support addresses from the client's settings and opens them through
 * the URL opener. When opening fails, it shows a tip with the address for 2000 ms.
 */
#include "notice/ui/LinksController.h"

#include "notice/ui/OpenIE.h"
#include "shell/settings/ui/SettingsStore.h"
#include "shell/ui/ClientContext.h"

namespace cf {

TLinksController::TLinksController(IClientContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("links"));
}

QUrl TLinksController::updatePageUrl() const {
    QString site = QString::fromStdString(m_ctx.settings().get(settings::keys::siteurl));
    // A site value without a trailing slash gets one, so the page path does not run into the text
    // of the last segment.
    if (!site.endsWith(QLatin1Char('/'))) site += QLatin1Char('/');
    return QUrl(site + QLatin1String(UpdatePage));
}

QUrl TLinksController::supportUrl() const {
    return QUrl(QString::fromStdString(m_ctx.settings().get(settings::keys::supporturl)));
}

void TLinksController::openUpdatePage() {
    open(updatePageUrl());
}

void TLinksController::openSupport() {
    open(supportUrl());
}

void TLinksController::open(const QUrl& url) {
    if (!TOpenIE::Open(m_ctx.urlOpener(), url))
        m_ctx.showTip(QStringLiteral("无法打开网页 %1").arg(url.toString()), 2000);
}

}  // namespace cf
