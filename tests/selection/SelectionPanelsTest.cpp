// The selection panels and the queries inside the real main window.

#include "ClientFixture.h"
#include "shell/dialogs/ui/Skin.h"
#include "shell/ui/Application.h"
#include "selection/ui/PickPanel.h"
#include "trend/ui/StatsListView.h"
#include "trend/ui/TrendWindow.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>

using cf::TPickMode;
using cf::TPickPanel;
using cf::test::ClientFixture;

class SelectionPanelsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void screenshots();

private:
    std::unique_ptr<ClientFixture> m_f;
};

void SelectionPanelsTest::init() {
    cf::setErrorReporter([](const QString& t) { QFAIL(qPrintable(t)); });
    m_f = std::make_unique<ClientFixture>();
}

void SelectionPanelsTest::cleanup() {
    m_f.reset();
    cf::setErrorReporter({});
}

// Each play type's panel under the main window's layout; with
// CF_SCREENSHOT_DIR set, the pictures are written there for review.
void SelectionPanelsTest::screenshots() {
    m_f->w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_f->w.get()));
    const QString dir = qEnvironmentVariable("CF_SCREENSHOT_DIR");
    auto shoot = [&](QWidget* what, const QString& name) {
        m_f->settle();
        if (!dir.isEmpty()) QVERIFY(what->grab().save(QDir(dir).filePath(name)));
    };
    for (int n = 1; n <= 5; ++n) {
        m_f->panels()->setStarCount(n);
        TPickPanel* p = m_f->panels()->panel(n);
        for (int i = 0; i < p->rowCount(); ++i) p->row(i)->setDigits(QStringLiteral("1357"));
        shoot(m_f->w.get(), QStringLiteral("main-%1star.png").arg(n));
    }
    TPickPanel* p3 = m_f->panels()->panel(3);
    m_f->panels()->setStarCount(3);
    p3->setMode(TPickMode::Group);
    shoot(m_f->w.get(), QStringLiteral("main-3star-group.png"));
    p3->setMode(TPickMode::Own);
    p3->memo->setPlainText(QStringLiteral("123 456 789"));
    shoot(m_f->w.get(), QStringLiteral("main-3star-own.png"));
    m_f->w->tabs()->setCurrentIndex(1);
    shoot(m_f->w.get(), QStringLiteral("main-probability.png"));
    m_f->w->tabs()->setCurrentIndex(3);
    shoot(m_f->w.get(), QStringLiteral("main-spansum.png"));
    m_f->w->tabs()->setCurrentIndex(0);
    shoot(m_f->w.get(), QStringLiteral("main-omission.png"));
}

int main(int argc, char** argv) {
    cf::TApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    cf::applySkin(app);
    SelectionPanelsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "SelectionPanelsTest.moc"
