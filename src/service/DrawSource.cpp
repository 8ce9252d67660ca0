#include "service/DrawSource.h"

#include "service/Timetable.h"
#include "service/WebApi.h"

#include <ctime>

namespace cf::service {

std::string DrawGenerator::nextNumber() {
    std::string n(5, '0');
    for (char& c : n) c = static_cast<char>('0' + rng_() % 10);
    return n;
}

ImportResult importDraws(Store& store, std::istream& in) {
    ImportResult r;
    std::string line;
    std::int64_t lineNo = 0;
    auto problem = [&](const std::string& what) {
        ++r.skipped;
        if (r.problems.size() < 20) r.problems.push_back("line " + std::to_string(lineNo) + ": " + what);
    };
    store.begin();
    try {
        while (std::getline(in, line)) {
            ++lineNo;
            const std::string_view t = trimmed(line);
            if (t.empty() || t.front() == '#') continue;
            const std::size_t comma = t.find(',');
            if (comma == std::string_view::npos) {
                problem("no comma");
                continue;
            }
            const std::string_view issue = trimmed(t.substr(0, comma));
            const std::string_view number = trimmed(t.substr(comma + 1));
            if (!isValidIssue(issue)) {
                problem("not an issue (yyyymmdd and a sequence from 001)");
                continue;
            }
            if (!isValidNumber(number)) {
                problem("not five digits");
                continue;
            }
            if (store.addDraw(issue, number))
                ++r.added;
            else
                ++r.duplicates;
        }
        store.commit();
    } catch (...) {
        store.rollback();
        throw;
    }
    return r;
}

std::int64_t fillDemoHistory(Store& store, int n, std::int64_t localNow, DrawGenerator& gen) {
    if (n <= 0 || store.drawCount() > 0) return 0;
    std::int64_t added = 0;
    store.begin();
    try {
        for (const std::string& issue : pastIssues(n, localNow))
            if (store.addDraw(issue, gen.nextNumber())) ++added;
        store.commit();
    } catch (...) {
        store.rollback();
        throw;
    }
    return added;
}

std::int64_t utcNowSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t localNowSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return static_cast<std::int64_t>(now) + tm.tm_gmtoff;
}

}  // namespace cf::service
