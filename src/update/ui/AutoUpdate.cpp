#include "update/ui/AutoUpdate.h"

#include "platform/ui/Messages.h"
#include "webapi/ui/ApiRequest.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace cf {

namespace {

// GETs on the worker's thread, each in a local event loop, reporting
// progress as the worker's messages.
class TProgressGet : public update::IHttpGet {
public:
    TProgressGet(QObject* target, const std::atomic<bool>& stop, int timeoutMs)
        : m_target(target), m_stop(stop), m_timeoutMs(timeoutMs) {}

    std::optional<std::string> get(const std::string& url) override {
        if (m_stop) return std::nullopt;
        QNetworkRequest request{QUrl(QString::fromStdString(url))};
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(m_timeoutMs);
        QNetworkReply* reply = m_nam.get(request);
        bool begun = false;
        bool tooBig = false;
        auto begin = [&](qint64 total) {
            if (begun) return;
            begun = true;
            post(1, total > 0 ? total : 0);
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
            const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (total > qint64(update::kMaxDownloadBytes)) {
                tooBig = true;
                reply->abort();
                return;
            }
            begin(total);
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
            if (received > qint64(update::kMaxDownloadBytes)) {
                tooBig = true;
                reply->abort();
                return;
            }
            begin(0);
            post(2, received);
        });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A stop quits this loop (the thread's quit) or finds the flag here.
        if (!reply->isFinished() && !m_stop) loop.exec();
        if (!reply->isFinished()) reply->abort();
        if (begun) post(3, 0);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool ok = !m_stop && !tooBig && reply->error() == QNetworkReply::NoError && status < 400;
        std::optional<std::string> body;
        if (ok)
            body = reply->readAll().toStdString();
        else
            qCInfo(lcWeb) << "update transfer failed:" << reply->url().toString() << reply->errorString();
        reply->disconnect();
        delete reply;
        return body;
    }

private:
    void post(int wParam, qint64 bytes) {
        if (m_target)
            QCoreApplication::postEvent(m_target, new TMsgEvent(WM_UPDATEPROGRESS, wParam, bytes & 0xFFFFFFFF));
    }

    QObject* m_target;
    const std::atomic<bool>& m_stop;
    int m_timeoutMs;
    QNetworkAccessManager m_nam;
};

}  // namespace

TAutoUpdate::TAutoUpdate(QObject* progressTarget, update::UpdateConfig config, QObject* parent)
    : QThread(parent),
      _PHandle(progressTarget),
      m_downurl(QString::fromStdString(config.baseUrl)),
      m_config(std::move(config)),
      m_timeoutMs(kApiTimeoutMs) {
    setObjectName(QStringLiteral("TAutoUpdate"));
}

TAutoUpdate::~TAutoUpdate() {
    stop();
    wait();
}

void TAutoUpdate::stop() {
    m_stop = true;
    quit();
}

void TAutoUpdate::run() {
    TProgressGet http(_PHandle, m_stop, m_timeoutMs);
    m_report = update::runUpdate(m_config, http);
    qCInfo(lcWeb) << "update check:" << QString::fromStdString(m_report.end);
}

}  // namespace cf
