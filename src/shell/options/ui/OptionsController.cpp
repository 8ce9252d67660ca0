/*
 * Runs the options dialog and supplies its about page. Each Open builds a fresh Tfmoption from the
 * parts list, lets every part read the stored settings and runs the dialog modally. On
 * confirmation the parts write back, the settings are saved once and historyRequested may be
 * emitted, and the dialog is deleted before Open returns. The controller's constructor registers
 * TAboutOptionsPage with the context, so that page is one of those parts.
 */
#include "shell/options/ui/OptionsController.h"

#include "history/HisManager.h"
#include "platform/FileIo.h"
#include "platform/ui/UrlOpener.h"
#include "shell/options/ui/OptionsDialog.h"
#include "shell/settings/ui/SettingsStore.h"
#include "shell/ui/ClientContext.h"
#include "update/UpdateFlow.h"
#include "webapi/ParamCipher.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cf {

// --- The page "版权信息" -------------------------------------------------------

QString TAboutOptionsPage::pageTitle() const {
    return QStringLiteral("版权信息");
}

QWidget* TAboutOptionsPage::createPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("about"));
    auto* vl = new QVBoxLayout(page);
    vl->setContentsMargins(12, 12, 12, 12);
    vl->setSpacing(14);

    auto* txtname = new QLabel(QStringLiteral("乘风彩票趋势分析"), page);
    txtname->setObjectName(QStringLiteral("txtname"));
    vl->addWidget(txtname);
    // The version constants are string views; each byte becomes one character of the QString.
    const auto latin1 = [](std::string_view s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); };
    auto* txtver = new QLabel(
        QStringLiteral("软件版本：%1(%2)").arg(latin1(update::kProgramVersion), latin1(update::kProgramBuild)), page);
    txtver->setObjectName(QStringLiteral("txtver"));
    vl->addWidget(txtver);

    auto* site = new QWidget(page);
    auto* sl = new QHBoxLayout(site);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(0);
    sl->addWidget(new QLabel(QStringLiteral("官方网站："), site));
    auto* link = new QPushButton(site);
    Text12 = link;
    link->setObjectName(QStringLiteral("Text12"));
    link->setProperty("role", QStringLiteral("link"));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    sl->addWidget(link);
    sl->addStretch(1);
    vl->addWidget(site);
    // A click opens the address shown in the default browser.
    QObject::connect(link, &QPushButton::clicked, link, [this, link] {
        // The address is read from the button's text at click time, so it is whatever readSettings
        // last put there; if the page cannot be opened, only a two-second tip is shown.
        const QUrl url(link->text());
        if (!m_ctx.urlOpener().open(url)) m_ctx.showTip(QStringLiteral("无法打开网页 %1").arg(link->text()), 2000);
    });

    auto* Text10 = new QLabel(
        QStringLiteral("客服QQ：%1")
            .arg(QString::fromLatin1(webapi::kSupportContact.data(), qsizetype(webapi::kSupportContact.size()))),
        page);
    Text10->setObjectName(QStringLiteral("Text10"));
    vl->addWidget(Text10);
    vl->addStretch(1);
    return page;
}

void TAboutOptionsPage::readSettings(const TMyPara& para) {
    // Text12 is a weak pointer, so if the page was never built, or its dialog is gone, there is
    // nothing to fill.
    if (Text12) Text12->setText(QString::fromStdString(para.Get(settings::keys::siteurl)));
}

// --- The dialog ---------------------------------------------------------------

TOptionsController::TOptionsController(IClientContext& ctx, const std::vector<IOptionsPage*>& parts, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_parts(parts), m_about(ctx) {
    setObjectName(QStringLiteral("options"));
    // Registering here puts the about page in the parts list that every dialog is built from.
    ctx.addOptionsPage(&m_about);
}

TOptionsController::~TOptionsController() {
    // The weak pointer is null once Open has deleted the dialog, so this deletes only a dialog
    // that still exists.
    delete m_dialog.data();
}

Tfmoption* TOptionsController::dialog() const {
    return m_dialog;
}

bool TOptionsController::Open(int page) {
    // A call made while the dialog is already running builds no second one; it returns false
    // because this call confirmed nothing.
    if (m_dialog) {
        // Already open: in front, on that page.
        m_dialog->raise();
        m_dialog->activateWindow();
        m_dialog->SetTab(page);
        return false;
    }
    m_dialog = new Tfmoption(m_parts, m_ctx.mainWidget());
    Tfmoption* dlg = m_dialog;
    dlg->centreOnOwner();
    dlg->SetTab(page);
    TMyPara& para = m_ctx.settings().para();
    dlg->readSettings(para);
    const bool ok = dlg->execModal(Tfmoption::ResultCancel) == Tfmoption::ResultOk;
    if (ok) {
        dlg->writeSettings(para);
        // A failed save is reported, but the values the parts wrote stay in para and the history
        // check below still runs.
        try {
            m_ctx.settings().save();
        } catch (const StreamError& e) {
            m_ctx.showMessage(QStringLiteral("参数保存失败：%1").arg(QString::fromStdString(e.describe())),
                              QStringLiteral("提示"), 2);
        }
        // The check comes after writeSettings, so the value just confirmed in the dialog decides.
        if (!para.Get(settings::keys::closeupdate)) emit historyRequested(m_ctx.history().LastData);
    }
    // The dialog is deleted on both outcomes; the weak pointer then goes null, so the next Open
    // builds the pages anew from the current parts.
    delete m_dialog.data();
    return ok;
}

}  // namespace cf
