#pragma once
// Histories made to measure for the statistics tests.

#include "history/DrawRecord.h"
#include "history/HisManager.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace cf::test {

// One raw draw record; the fields are cut to their width.
inline TDrawRec makeRec(const std::string& issue, const std::string& number) {
    TDrawRec r{};
    r.qsLen = static_cast<std::uint8_t>(std::min<std::size_t>(issue.size(), 11));
    std::memcpy(r.qs, issue.data(), r.qsLen);
    r.hmLen = static_cast<std::uint8_t>(std::min<std::size_t>(number.size(), 5));
    std::memcpy(r.hm, number.data(), r.hmLen);
    return r;
}

// The issue of draw i of a made-up history: 11 digits, ascending.
inline std::string issueOf(int i) {
    return std::to_string(20190000000LL + 1000LL * (i / 120) + i % 120 + 1);
}

// A history (never saved) holding the given numbers, oldest first, with
// ascending issues; records are written raw, so numbers of any shape stay
// as given.
inline void loadNumbers(THisManager& his, const std::vector<std::string>& numbers) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(numbers.size() * sizeof(TDrawRec));
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const TDrawRec r = makeRec(issueOf(static_cast<int>(i)), numbers[i]);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
        bytes.insert(bytes.end(), p, p + sizeof r);
    }
    his.LoadFromBytes(std::move(bytes));
}

inline void loadRecords(THisManager& his, const std::vector<TDrawRec>& recs) {
    std::vector<std::uint8_t> bytes(recs.size() * sizeof(TDrawRec));
    if (!recs.empty()) std::memcpy(bytes.data(), recs.data(), bytes.size());
    his.LoadFromBytes(std::move(bytes));
}

// A history object whose file lies in a directory that is never written.
inline std::filesystem::path unusedDir() {
    return std::filesystem::temp_directory_path() / "cf-stats-test-unused";
}

}  // namespace cf::test
