#include "history/DemoHistory.h"

#include "history/HisManager.h"

#include <chrono>
#include <cstdio>
#include <random>

namespace cf {

std::vector<DemoDraw> makeDemoDraws(int count, std::uint32_t seed) {
    using namespace std::chrono;
    std::vector<DemoDraw> out;
    if (count <= 0) return out;
    out.reserve(static_cast<std::size_t>(count));
    std::mt19937 rng(seed);
    sys_days day = sys_days(year{2018} / January / 1);
    int seq = 0;
    char buf[16];
    for (int i = 0; i < count; ++i) {
        if (++seq > 120) {
            seq = 1;
            day += days{1};
        }
        const year_month_day ymd(day);
        std::snprintf(buf, sizeof buf, "%04d%02u%02u%03d", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), seq);
        DemoDraw d;
        d.issue = buf;
        d.number.resize(5);
        for (char& c : d.number) c = static_cast<char>('0' + rng() % 10);
        out.push_back(std::move(d));
    }
    return out;
}

void fillDemoHistory(THisManager& his, int count, std::uint32_t seed) {
    his.MoveLast();
    for (const DemoDraw& d : makeDemoDraws(count, seed)) his.addHis(d.issue, d.number);
}

}  // namespace cf
