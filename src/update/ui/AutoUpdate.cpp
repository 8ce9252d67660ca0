/*
 * Runs the update check on a thread of its own. run() builds a TProgressGet and passes it to
 * runUpdate, which calls get() for each transfer. get() drives one QNetworkReply in a local event
 * loop, enforces the byte bound, the redirect rule and the stop flag, and posts WM_UPDATEPROGRESS
 * events to the progress target. The report is kept in the worker.
 */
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

    std::optional<std::string> get(const std::string& url, std::uint64_t maxBytes) override {
        // A stop before the request is sent fails it without touching the network.
        if (m_stop) return std::nullopt;
        QNetworkRequest request{QUrl(QString::fromStdString(url))};
        // Redirects are followed to http and https addresses only, on any
        // host (a download may live on a mirror); nothing else is fetched.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setMaximumRedirectsAllowed(5);
        request.setTransferTimeout(m_timeoutMs);
        QNetworkReply* reply = m_nam.get(request);
        const qint64 limit = static_cast<qint64>(maxBytes);
        bool begun = false;
        bool refused = false;
        std::string body;
        // Posts wParam 1 at most once per transfer, with 0 for an unknown or missing length.
        auto begin = [&](qint64 total) {
            if (begun) return;
            begun = true;
            post(1, total > 0 ? total : 0);
        };
        // Aborting makes the reply finish, which ends the loop. The flag keeps a second cause from
        // logging again and later makes the result fail without a second log.
        auto refuse = [&](const char* why) {
            if (refused) return;
            refused = true;
            qCInfo(lcWeb) << "update transfer refused:" << reply->url().toString() << why;
            reply->abort();
        };
        QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& to) {
            const QString scheme = to.scheme().toLower();
            if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                emit reply->redirectAllowed();
            else
                refuse("redirected to an address that is not http(s)");
        });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            const qint64 total = length.toLongLong();
            // A declared length over the bound is refused before any body arrives. A missing
            // length reads as 0 and is left to the per-chunk check.
            if (total > limit) return refuse("larger than allowed");
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Headers of a 3xx answer are skipped, so progress begins with the answer that carries
            // the body.
            if (status >= 300 && status < 400) return;  // a redirect's own answer
            if (total > 0 && body.capacity() < std::size_t(total)) body.reserve(std::size_t(total));
            begin(total);
        });
        // The body is taken as it arrives, so no more than the bound is ever
        // held.
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            // Checked before reading: with a bound of 1,024 and 1,000 bytes held, 30 available
            // bytes are refused rather than appended.
            if (reply->bytesAvailable() > limit - qint64(body.size())) return refuse("larger than allowed");
            const QByteArray chunk = reply->readAll();
            body.append(chunk.constData(), std::size_t(chunk.size()));
            // A body arriving before any header signal still opens progress first, so wParam 2
            // never comes before 1.
            begin(0);
            post(2, qint64(body.size()));
        });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A stop quits this loop (the thread's quit) or finds the flag here.
        if (!reply->isFinished() && !m_stop) loop.exec();
        // The reply is still unfinished here only after a stop; aborting ends it before its status
        // is read.
        if (!reply->isFinished()) reply->abort();
        if (begun) post(3, 0);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only a 2xx status counts; a finished redirect or an error page fails.
        bool ok = !m_stop && !refused && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        if (ok && reply->bytesAvailable() > limit - qint64(body.size())) ok = false;
        std::optional<std::string> result;
        if (ok) {
            // Bytes still buffered after the last readyRead are appended, after the same bound
            // check.
            const QByteArray rest = reply->readAll();
            body.append(rest.constData(), std::size_t(rest.size()));
            result = std::move(body);
        } else if (!refused) {
            qCInfo(lcWeb) << "update transfer failed:" << reply->url().toString() << reply->errorString();
        }
        // The lambdas hold references to this call's locals, so their connections are cut before
        // the reply is deleted and the function returns.
        reply->disconnect();
        delete reply;
        return result;
    }

private:
    void post(int wParam, qint64 bytes) {
        if (m_target)
            QCoreApplication::postEvent(m_target, new TMsgEvent(WM_UPDATEPROGRESS, wParam, bytes & 0xFFFFFFFF));
    }

    QObject* m_target;
    // Refers to the worker's flag; the getter lives only inside run(), so the flag outlives it.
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

// Stops the run and waits, so the thread has left run() before m_config, m_stop and the report are
// destroyed.
TAutoUpdate::~TAutoUpdate() {
    stop();
    wait();
}

void TAutoUpdate::stop() {
    m_stop = true;
    quit();
}

void TAutoUpdate::run() {
    // Built here, not in the constructor, so its network manager belongs to the worker thread that
    // uses it.
    TProgressGet http(_PHandle, m_stop, m_timeoutMs);
    m_report = update::runUpdate(m_config, http);
    qCInfo(lcWeb) << "update check:" << QString::fromStdString(m_report.end);
}

}  // namespace cf
