#pragma once
// The web pages the client opens in the default browser: the update article
// ("检测更新", "html/article/201810/11/39.html" under the site address
// "siteurl") and the support chat ("意见建议", "supporturl").

#include <QObject>
#include <QUrl>

namespace cf {

class IClientContext;

class TLinksController : public QObject {
    Q_OBJECT
public:
    static constexpr const char* UpdatePage = "html/article/201810/11/39.html";

    explicit TLinksController(IClientContext& ctx, QObject* parent = nullptr);

    QUrl updatePageUrl() const;
    QUrl supportUrl() const;
    void openUpdatePage();
    void openSupport();

private:
    void open(const QUrl& url);

    IClientContext& m_ctx;
};

}  // namespace cf
