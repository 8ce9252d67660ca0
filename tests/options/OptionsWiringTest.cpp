// The client's wiring of the options dialog and the update check: the main
// window's "参数设置" and "菜单" open the dialog on page 0 with every feature's
// part, a confirmed change takes effect at once, and a chosen web API host
// starts the update check.

#include "TempDir.h"
#include "account/ui/AccountController.h"
#include "shell/ShellTestUtil.h"
#include "shell/options/ui/OptionsDialog.h"
#include "shell/settings/ui/SettingsStore.h"
#include "shell/sound/ui/SoundController.h"
#include "app/ui/ClientFeatures.h"
#include "app/ui/MainWindow.h"
#include "app/ui/TrayMenu.h"
#include "update/ui/UpdateController.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using cf::Tfmoption;
using cf::Tfmshmain;

class OptionsWiringTest : public QObject {
    Q_OBJECT
private slots:
    void buttonsOpenTheDialogAndChangesApply();
    void chosenHostStartsTheUpdateCheck();
};

void OptionsWiringTest::buttonsOpenTheDialogAndChangesApply() {
    cf::test::TempDir dir;
    Tfmshmain w(dir.path());
    w.setQuitFunction([] {});
    w.setFeatures(cf::createClientFeatures(w));
    w.show();
    auto* sound = w.features()->findChild<cf::TSoundController*>();
    QVERIFY(sound && sound->playSound());

    // With a notification area "菜单" opens the dialog at once (without one
    // it offers a menu; see the main window's tests).
    cf::TTrayMenu::setAvailabilityProbe([] { return true; });
    const auto restore = qScopeGuard([] { cf::TTrayMenu::setAvailabilityProbe({}); });
    for (const char* button : {"BitmapButton13", "sysmenubtn"}) {
        int seen = 0;
        cf::test::whenShown<Tfmoption>(
            [](Tfmoption* d) {
                [d] {
                    QCOMPARE(d->currentPage(), 0);
                    QCOMPARE(d->pageNumbers(), (std::vector<int>{0, 1, 4}));
                    for (const char* name : {"chksound", "chkpj", "chkzb", "chkupdate", "chktaskclose", "chkcloseen"})
                        QVERIFY2(d->findChild<QCheckBox*>(name), name);
                    d->findChild<QCheckBox*>("chksound")->setChecked(false);
                    d->BitmapButton1->click();
                }();
                if (d->isVisible()) d->done(Tfmoption::ResultCancel);  // a check failed
            },
            &seen);
        w.findChild<QToolButton*>(button)->click();
        QCOMPARE(seen, 1);
    }
    // Sounds are off at once, and stored.
    QVERIFY(!sound->playSound());
    QVERIFY(!w.settings().get(cf::settings::keys::playsound));
}

void OptionsWiringTest::chosenHostStartsTheUpdateCheck() {
    cf::test::TempDir dir;
    Tfmshmain w(dir.path());
    w.setQuitFunction([] {});
    w.setFeatures(cf::createClientFeatures(w));
    auto* account = w.features()->findChild<cf::TAccountController*>();
    auto* update = w.features()->findChild<cf::TUpdateController*>();
    QVERIFY(account && update);
    QSignalSpy finished(update, &cf::TUpdateController::updateFinished);
    // A host nobody listens on: the check runs and finds nothing.
    emit account->baseUrlChosen(QStringLiteral("http://127.0.0.1:1/"));
    QVERIFY(update->checkStarted());
    QVERIFY(finished.wait(15000));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!dir.exists("update.zip"));
}

QTEST_MAIN(OptionsWiringTest)
#include "OptionsWiringTest.moc"
