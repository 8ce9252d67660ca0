#pragma once
// The update feature: once per run, as soon as a web API base URL has been
// chosen, the worker `TAutoUpdate` looks for a newer version, downloads and
// checks it and brings the updater up to date (UpdateFlow.h). The feature
// owns WM_UPDATEPROGRESS and shows the progress window `Tfmuppro` for it:
// wParam 1 opens the window if none is open and sets the bar's maximum,
// 2 moves the bar, 3 closes the window.
//
// When the worker has ended and a new version was kept, "upinfo.up" gets the
// running program's file name and the updater (setting "updatername") is
// started from the program directory, only when it exists. The program goes
// on running. Archives are taken only with the publisher's signature; a
// build without the publisher's key downloads nothing.

#include "update/Signature.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace cf {

class IClientContext;
class IProgramStarter;
class TAutoUpdate;
class TMsgEvent;
class Tfmuppro;

class TUpdateController : public QObject {
    Q_OBJECT
public:
    explicit TUpdateController(IClientContext& ctx, QObject* parent = nullptr);
    ~TUpdateController() override;

    // Starts the check against the chosen base URL; only the first call of
    // a run with a base URL does anything.
    void startUpdateCheck(const QString& baseUrl);

    // Replaceable for tests: what starts the updater, the file name written
    // into "upinfo.up" (the running program's by default), the time a
    // transfer may go without a byte.
    void setProgramStarter(std::unique_ptr<IProgramStarter> starter);
    void setProgramFileName(const QString& name) { m_programFileName = name; }
    void setTransferTimeout(int ms) { m_timeoutMs = ms; }
    // The publisher's key archives must be signed with (the built-in one by
    // default; none: no update is downloaded).
    void setPublicKey(std::optional<update::PublicKey> key) { m_publicKey = key; }

    bool checkStarted() const { return m_started; }
    TAutoUpdate* worker() const { return m_worker; }
    Tfmuppro* progressWindow() const;

signals:
    // The worker has ended and its completion has run: a new version was
    // kept (bupdate), and the updater was started.
    void updateFinished(bool bupdate, bool updaterStarted);

private:
    void handleProgress(TMsgEvent& e);
    void workerEnded();

    IClientContext& m_ctx;
    std::unique_ptr<IProgramStarter> m_starter;
    TAutoUpdate* m_worker = nullptr;
    QPointer<Tfmuppro> m_progress;
    QString m_programFileName;
    int m_timeoutMs;
    std::optional<update::PublicKey> m_publicKey;
    bool m_started = false;
};

}  // namespace cf
