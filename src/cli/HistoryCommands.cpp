// chengfeng-cli history import|export|info

#include "cli/Cli.h"
#include "history/DemoHistory.h"
#include "history/HisManager.h"
#include "platform/FileIo.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <sstream>

namespace cf::cli {
namespace {

int historyImport(CliArgs& a, const std::string& file) {
    THisManager his(a.dir);
    his.LoadHis();
    const std::vector<std::uint8_t> raw = readWholeFile(file);
    std::istringstream in(std::string(raw.begin(), raw.end()));
    std::string line;
    int added = 0, refused = 0;
    his.MoveLast();
    while (std::getline(in, line)) {
        for (char& c : line)
            if (c == ',' || c == '\t' || c == '\r') c = ' ';
        std::istringstream fields(line);
        std::string qs, hm, extra;
        if (!(fields >> qs)) continue;  // blank line
        fields >> hm;
        if (fields >> extra || hm.empty() || !his.addHis(qs, hm))
            ++refused;
        else
            ++added;
    }
    if (added > 0) his.Save();
    *a.out << "added " << added << ", refused " << refused << "\n";
    return kExitOk;
}

int historyExport(CliArgs& a) {
    THisManager his(a.dir);
    his.LoadHis();
    std::string text;
    text.reserve(static_cast<std::size_t>(his.getCount()) * 18);
    for (int i = 0; i < his.getCount(); ++i) {
        const TDrawRec* r = his.getRec(i);
        text.append(r->issue()).push_back(',');
        text.append(r->number()).push_back('\n');
    }
    *a.out << text;
    return kExitOk;
}

int historyInfo(CliArgs& a) {
    THisManager his(a.dir);
    his.LoadHis();
    nlohmann::ordered_json j;
    j["count"] = his.getCount();
    const TDrawRec* last = his.getLast();
    j["newest"] = last ? std::string(last->issue()) : std::string();
    j["LastData"] = his.LastData;
    *a.out << j.dump() << "\n";
    return kExitOk;
}

int historyDemo(CliArgs& a) {
    auto count = a.takeOption("count");
    auto seed = a.takeOption("seed");
    if (!count || a.words.size() != 1) throw UsageError{"history demo needs --count N"};
    int n = 0;
    unsigned long s = 1;
    try {
        n = std::stoi(*count);
        if (seed) s = std::stoul(*seed);
    } catch (const std::exception&) {
        throw UsageError{"--count and --seed take whole numbers"};
    }
    if (n < 0) throw UsageError{"--count takes a whole number of draws"};
    THisManager his(a.dir);
    his.LoadHis();
    const int before = his.getCount();
    fillDemoHistory(his, n, static_cast<std::uint32_t>(s));
    if (his.getCount() != before) his.Save();
    *a.out << "added " << his.getCount() - before << ", refused " << n - (his.getCount() - before) << "\n";
    return kExitOk;
}

int historyCommand(CliArgs& a) {
    if (a.words.empty()) throw UsageError{"history needs import, export or info"};
    const std::string verb = a.words[0];
    if (verb == "import" && a.words.size() == 2) return historyImport(a, a.words[1]);
    if (verb == "export" && a.words.size() == 1) return historyExport(a);
    if (verb == "info" && a.words.size() == 1) return historyInfo(a);
    if (verb == "demo") return historyDemo(a);
    throw UsageError{"bad history arguments"};
}

const CliRegistrar reg{{"history",
                        "history import FILE    (lines of \"issue,number\" or \"issue number\")\n"
                        "history export\n"
                        "history info\n"
                        "history demo --count N [--seed S]   (appends N made-up draws)",
                        historyCommand}};

}  // namespace
}  // namespace cf::cli
