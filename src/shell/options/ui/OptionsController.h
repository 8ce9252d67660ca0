#pragma once
// The options feature: opens `Tfmoption` for the main window's "参数设置" and
// "菜单", on the page asked for, with the parts the features gave. On "确 定"
// every part writes its keys, the settings are saved once (the features
// follow the saved() signal), and with automatic number updates on
// ("closeupdate" off) the missing draws are asked for: historyRequested with
// the newest held issue key. Cancelling writes nothing. The dialog lives
// only while it is open.
//
// The dialog's own page "版权信息" (the program's name and version, the web
// site as a link, the support contact) is given by this feature.

#include "shell/options/ui/OptionsPage.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QPushButton;

namespace cf {

class IClientContext;
class Tfmoption;

// The page "版权信息".
class TAboutOptionsPage : public IOptionsPage {
public:
    explicit TAboutOptionsPage(IClientContext& ctx) : m_ctx(ctx) {}
    QString pageTitle() const override;
    QWidget* createPage(QWidget* parent) override;
    void readSettings(const TMyPara& para) override;
    void writeSettings(TMyPara&) override {}

private:
    IClientContext& m_ctx;
    QPointer<QPushButton> Text12;  // the web site's address, a link
};

class TOptionsController : public QObject {
    Q_OBJECT
public:
    // parts: the list the main window keeps (the context's options pages);
    // it is read each time the dialog opens.
    TOptionsController(IClientContext& ctx, const std::vector<IOptionsPage*>& parts, QObject* parent = nullptr);
    ~TOptionsController() override;

    // Runs the dialog modally on the page (0, 1 or 4); true when it was
    // confirmed.
    bool Open(int page);
    // The dialog while it is open.
    Tfmoption* dialog() const;

signals:
    // Ask the data service for every draw after the issue key.
    void historyRequested(qint32 issueKey);

private:
    IClientContext& m_ctx;
    const std::vector<IOptionsPage*>& m_parts;
    TAboutOptionsPage m_about;
    QPointer<Tfmoption> m_dialog;
};

}  // namespace cf
