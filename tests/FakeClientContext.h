#pragma once
// A client context of a test's own, for a feature tried without the main
// window: settings and history in a directory of the test, a plain main
// widget holding a widget for every region and the five tab pages, and
// records of the tips, messages, options parts and pages it was asked for.

#include "history/HisManager.h"
#include "platform/ui/MessageDispatch.h"
#include "platform/ui/UrlOpener.h"
#include "shell/settings/ui/SettingsStore.h"
#include "shell/ui/ClientContext.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <filesystem>
#include <map>
#include <vector>

namespace cf::test {

// Records the pages it is asked to open; `works` is what it answers.
class RecordingOpener : public IUrlOpener {
public:
    bool open(const QUrl& url) override {
        opened << url;
        return works;
    }
    QList<QUrl> opened;
    bool works = true;
};

class FakeClientContext : public IClientContext {
public:
    explicit FakeClientContext(const std::filesystem::path& dir, QSize size = QSize(600, 400))
        : m_dir(dir), m_settings(dir), m_history(dir) {
        main.resize(size);
        for (Region r : {Region::DrawHeader, Region::UserPanel, Region::Selection, Region::WindowBar,
                         Region::PlayPanel})
            m_regions[r] = new QWidget(&main);
        for (QWidget*& page : m_pages) {
            page = new QWidget(&main);
            new QVBoxLayout(page);
        }
    }

    const std::filesystem::path& programDir() const override { return m_dir; }
    TSettingsStore& settings() override { return m_settings; }
    THisManager& history() override { return m_history; }
    TMessageDispatch& messages() override { return m_messages; }
    IUrlOpener& urlOpener() override { return opener; }
    QWidget* region(Region which) override { return m_regions[which]; }
    void fillRegion(Region which, QWidget* content) override {
        if (content) content->setParent(m_regions[which]);
    }
    QTabWidget* statisticsTabs() override { return nullptr; }
    QWidget* tabPage(int index) override { return index >= 0 && index < 5 ? m_pages[std::size_t(index)] : nullptr; }
    void deferTabPage(int, std::function<void()> build) override { build(); }
    void ensureTabPage(int) override {}
    QWidget* mainWidget() override { return &main; }
    void showTip(const QString& text, int) override { tips << text; }
    int showMessage(const QString& text, const QString&, int) override {
        messagesShown << text;
        return messageAnswer;
    }
    void addOptionsPage(IOptionsPage* page) override { parts.push_back(page); }

    QStringList tips, messagesShown;
    int messageAnswer = 1;  // the button pressed in every message box
    std::vector<IOptionsPage*> parts;
    RecordingOpener opener;
    QWidget main;

private:
    std::filesystem::path m_dir;
    TSettingsStore m_settings;
    THisManager m_history;
    TMessageDispatch m_messages;
    std::map<Region, QWidget*> m_regions;
    std::array<QWidget*, 5> m_pages{};
};

}  // namespace cf::test
