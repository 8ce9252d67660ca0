/*
 * Builds the trend series of a digit history the direct way, with records, hit rates, digit counts
 * and an omission list to compare against. Each Build method hands pass a per-draw rule that
 * returns nothing to skip the draw, or a hit flag and a miss chance q. pass walks the newest 10000
 * draws oldest first, moves a value from 50 up by the rounded hit step or down by the miss step,
 * and fills recs, DQS and the five rates. Only the number series also counts digits through
 * CountDm, tracks the longest miss run and ends with scanOmission, so the other series leave those
 * fields as they were.
 */
#pragma once
// A deliberately plain, slow data file written straight from the algorithm
// as the trend window's developer would first write it: the selection is a
// hash set of texts, the steps are rounded again for every draw, the windows
// are counted one by one, the gap of the omission trend is scanned draw by
// draw. The fast data file must agree with it to the bit.

#include "history/HisManager.h"
#include "stats/DataFile.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace cf::test {

// Ties to even, written out by hand.
inline long double refRoundTo1(long double x) {
    // Scaling by 10 and flooring splits off the fraction, and an exact half rounds up only from an
    // odd floor: 0.25 gives 2.5, floor 2, which stays 0.2, while 0.75 gives floor 7 and becomes
    // 0.8.
    const long double y = x * 10;
    long double f = std::floor(y);
    const long double frac = y - f;
    if (frac > 0.5L || (frac == 0.5L && std::fmod(f, 2.0L) != 0)) f += 1;
    return f / 10;
}

// The way digits of a number text as the way table gives them (1-based
// start, count), cut at the end of the text; nothing for a way the star count
// does not have.
inline std::optional<std::string> refWayText(int stars, int way, const std::string& hm) {
    // Every pair missing from the table returns early, so zero start and length never reach the
    // cut; 2 stars way 2 takes characters 4 and 5, turning "12345" into "45".
    int start = 0, len = 0;
    if (stars == 1 && way >= 1 && way <= 5)
        start = way, len = 1;
    else if (stars == 2 && way == 1)
        start = 1, len = 2;
    else if (stars == 2 && way == 2)
        start = 4, len = 2;
    else if (stars == 3 && way >= 1 && way <= 3)
        start = way, len = 3;
    else if (stars == 4 && way >= 1 && way <= 2)
        start = way, len = 4;
    else if (stars == 5)
        start = 1, len = 5;
    else
        return std::nullopt;
    // A start past the end gives an empty text, while a start inside it gives what is left: with 2
    // stars way 2, "123" gives "" and "1234" gives "4".
    if (static_cast<std::size_t>(start) > hm.size()) return std::string();
    return hm.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(len));
}

inline bool refIsDigit(char c) {
    return c >= '0' && c <= '9';
}

inline long long refParse(const std::string& s) {
    // An empty text or any non-digit, a sign included, parses as 0, so issue "2019021100x" becomes
    // 0 rather than a partial value.
    if (s.empty() || !std::all_of(s.begin(), s.end(), refIsDigit)) return 0;
    return std::stoll(s);
}

class RefDataFile {
public:
    explicit RefDataFile(const THisManager& his) : m_his(his) {}

    // Records in history order, oldest first, cleared by every series.
    std::vector<TDataRec> recs;
    // Rates in percent over windows of 10000, 5000, 1000, 500 and 100 draws; iZrper is the miss
    // chance as a percent.
    double iWjPer = 0, i5qper = 0, i1qper = 0, i5bper = 0, i1bper = 0, iZrper = 0;
    int iMaxYl = 0;
    // Line s lists the digits whose newest appearance is s draws before the newest draw.
    TStrings SLYIL;
    // Resized to 10000 slots, with record k at slot k and zeros after the last record.
    std::vector<float> DQS;
    // Rows 0 to 9 count the draws holding each digit per window, in the order of the rates; row 10
    // repeats the theory value for the star count.
    TArrayDM ArrDum{};

    void BuildHmSeries(int stars, int way, const TStrings& lines) {
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        float q;
        const long long m = static_cast<long long>(lines.size());
        // q is fixed for the whole pass. For 1 star it comes from the byte count of the trimmed
        // joined text: {"0358"} gives 4 and q 0.6, and inner CRLFs of a longer list count too;
        // otherwise it is the share of numbers not listed, so 2 lines with 2 stars give 0.98.
        if (stars == 1) {
            std::string t = text;
            while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.pop_back();
            std::size_t lead = 0;
            while (lead < t.size() && static_cast<unsigned char>(t[lead]) <= ' ') ++lead;
            const long long c = static_cast<long long>(t.size() - lead);
            q = static_cast<float>(static_cast<long double>((10 - c) * 10) / 100);
        } else if (stars == 2) {
            q = static_cast<float>(static_cast<long double>(100 - m) / 100);
        } else if (stars == 3) {
            q = static_cast<float>(static_cast<long double>(1000 - m) / 1000);
        } else if (stars == 4) {
            q = static_cast<float>(static_cast<long double>(10000 - m) / 10000);
        } else if (stars == 5) {
            q = static_cast<float>(static_cast<long double>(100000 - m) / 100000);
        } else {
            q = 1.0f;
        }
        iMaxYl = 0;
        const std::unordered_set<std::string> objhx(lines.begin(), lines.end());
        // Only the digit rows are cleared; row 10 is written by CountDm alone and keeps its old
        // value when no draw is counted.
        for (int x = 0; x < 10; ++x) ArrDum[x].fill(0);
        int run = 0;
        pass(
            [&](int j, int d) -> std::optional<std::pair<bool, float>> {
                const std::string hm(m_his.getRec(j)->number());
                CountDm(d, stars, hm, way);
                bool hit = false;
                const auto wt = refWayText(stars, way, hm);
                // A number shorter than the way index, or a way the star count lacks, is a miss;
                // for 1 star the digit may match anywhere in the joined text.
                if (static_cast<int>(hm.size()) >= way && wt) {
                    if (stars == 1)
                        hit = text.find(hm[static_cast<std::size_t>(way - 1)]) != std::string::npos;
                    else if (stars >= 2 && stars <= 4)
                        hit = objhx.count(*wt) != 0;
                    else if (stars == 5)
                        hit = objhx.count(hm) != 0;
                }
                if (hit) {
                    if (run > iMaxYl) iMaxYl = run;
                    run = 0;
                } else {
                    ++run;
                }
                return std::make_pair(hit, q);
            },
            true, q);
        // The run still open at the newest draw counts too, so hits at indexes 0 and 3000 of 10000
        // give 6999.
        if (run > iMaxYl) iMaxYl = run;
        scanOmission(stars, way);
    }

    void BuildHzSeries(int stars, int way, int sum) {
        // With 2 stars q 0.944 gives steps of 9.4 up and 0.6 down and an iZrper of 5.6.
        const float qs[] = {0.9f, 0.944f, 0.954f, 0.974f, 0.978f};
        const float q = stars >= 1 && stars <= 5 ? qs[stars - 1] : 1.0f;
        pass(
            [&](int j, int) -> std::optional<std::pair<bool, float>> {
                const std::string hm(m_his.getRec(j)->number());
                // Numbers under five characters give no record, whereas a way text with a
                // non-digit is a miss; "12000" with 2 stars way 1 sums 1 + 2 = 3.
                if (hm.size() < 5) return std::nullopt;
                const auto wt = refWayText(stars, way, hm);
                if (!wt || !std::all_of(wt->begin(), wt->end(), refIsDigit)) return std::make_pair(false, q);
                int total = 0;
                for (char c : *wt) total += c - '0';
                return std::make_pair(total == sum, q);
            },
            false, q);
    }

    void BuildKdSeries(int stars, int way, int span) {
        const float q = 0.9f;
        pass(
            [&](int j, int) -> std::optional<std::pair<bool, float>> {
                const std::string hm(m_his.getRec(j)->number());
                if (hm.size() < 5) return std::nullopt;
                const auto wt = refWayText(stars, way, hm);
                // 1 star has no span and always misses; 2 stars take the absolute difference, so
                // "94" gives 5, and more stars take largest minus smallest digit, so "132" gives
                // 2.
                if (stars < 2 || !wt || !std::all_of(wt->begin(), wt->end(), refIsDigit))
                    return std::make_pair(false, q);
                int result;
                if (stars == 2) {
                    result = std::abs((*wt)[0] - (*wt)[1]);
                } else {
                    result = *std::max_element(wt->begin(), wt->end()) - *std::min_element(wt->begin(), wt->end());
                }
                return std::make_pair(result == span, q);
            },
            false, q);
    }

    void BuildYlSeries(int stars, int way, int b) {
        const int n = m_his.getCount();
        // q persists across draws: a miss reuses the q of the latest hit, and before any hit with
        // 2 or more stars it is 0, so the miss step is 10 and iZrper is 100.
        float q = stars == 1 ? 0.9f : 0.0f;
        auto hmOf = [&](int i) { return std::string(m_his.getRec(i)->number()); };
        pass(
            [&](int j, int) -> std::optional<std::pair<bool, float>> {
                // Computed in long long so intervals such as INT_MIN cannot overflow; an old draw
                // outside the history skips the draw, so histories under 10000 + b draws lose the
                // earliest draws of the pass.
                const long long old = static_cast<long long>(j) - b;
                if (old < 0 || old >= n) return std::nullopt;
                const std::string f = hmOf(j), e = hmOf(static_cast<int>(old));
                if (f.size() < 5 || e.size() < 5) return std::nullopt;
                const auto wf = refWayText(stars, way, f);
                const auto we = refWayText(stars, way, e);
                if (!wf || stars < 1 || stars > 5) return std::make_pair(false, q);
                // The gap is the draws strictly between the old draw and j, which is empty for b =
                // 1.
                auto inGap = [&](char c) {
                    for (int i = j - b + 1; i <= j - 1; ++i) {
                        const auto w = refWayText(stars, way, hmOf(i));
                        if (w->find(c) != std::string::npos) return true;
                    }
                    return false;
                };
                // 1 star hits only when the digit repeats the old draw's digit and is absent from
                // the gap.
                if (stars == 1) {
                    const char c = (*wf)[0];
                    return std::make_pair(refIsDigit(c) && c == (*we)[0] && !inGap(c), q);
                }
                // g counts shared digits of the old way text that are absent from the gap, and
                // list takes shared digits from the first such digit on: E "21", F "12", gap "10"
                // gives list "21" and q 0.64, while E "12" leaves the leading 1 out, giving "2"
                // and 0.81.
                int g = 0;
                std::string list;
                for (char c : *we) {
                    if (!refIsDigit(c) || wf->find(c) == std::string::npos) continue;
                    if (!inGap(c)) ++g;
                    if (g > 0 && list.find(c) == std::string::npos) list += c;
                }
                if (g >= 1) {
                    static const std::vector<std::vector<float>> table = {{},
                                                                          {},
                                                                          {0.81f, 0.64f},
                                                                          {0.729f, 0.512f, 0.343f},
                                                                          {0.656f, 0.41f, 0.24f, 0.13f},
                                                                          {0.59f, 0.33f, 0.168f, 0.077f, 0.031f}};
                    // The row is the star count and the column is the list length minus one.
                    q = table[static_cast<std::size_t>(stars)][list.size() - 1];
                }
                return std::make_pair(g >= 1, q);
            },
            false, q);
    }

    void CountDm(int d, int stars, const std::string& hm, int way) {
        const double theory[] = {0, 10.0, 19.0, 27.1, 34.4, 41.0};
        ArrDum[10].fill(stars >= 1 && stars <= 5 ? theory[stars] : 0.0);
        const auto wt = refWayText(stars, way, hm);
        if (!wt) return;
        std::string seen;
        // seen keeps a repeated digit from counting twice, so "77" adds 1 to digit 7; d is the
        // distance from the newest draw, so d 4999 counts in the 5000 window and d 5000 does not.
        for (char c : *wt) {
            if (!refIsDigit(c) || seen.find(c) != std::string::npos) continue;
            seen += c;
            auto& row = ArrDum[static_cast<std::size_t>(c - '0')];
            row[0] += 1;
            if (d < 5000) row[1] += 1;
            if (d < 1000) row[2] += 1;
            if (d < 500) row[3] += 1;
            if (d < 100) row[4] += 1;
        }
    }

private:
    template <class Rule>
    void pass(Rule rule, bool qOnce, float qFirst) {
        const int n = m_his.getCount();
        DQS.resize(10000);
        recs.clear();
        iWjPer = 0;
        int c[5] = {0, 0, 0, 0, 0};
        float v = 50.0f;
        int k = -1;
        float up = 0, down = 0;
        auto steps = [&](float q) {
            up = static_cast<float>(refRoundTo1(static_cast<long double>(q) * 10));
            down = static_cast<float>(refRoundTo1((1.0L - q) * 10));
            iZrper = static_cast<double>(refRoundTo1((1.0L - q) * 100));
        };
        // With qOnce the steps are set once before the loop, otherwise they follow each draw's q;
        // q 0.9 gives up 9.0, down 1.0 and an iZrper of 10.
        if (qOnce) steps(qFirst);
        // j spans the newest 10000 draws, and the negative j of shorter histories are skipped.
        for (int j = n - 10000; j <= n - 1; ++j) {
            if (j < 0) continue;  // before the oldest draw
            const int d = n - 1 - j;
            const auto res = rule(j, d);
            // A rejected draw gets no record and no DQS slot, and it adds to no hit count.
            if (!res) continue;
            if (!qOnce) steps(res->second);
            const TDrawRec* h = m_his.getRec(j);
            TDataRec r;
            r.Issue = refParse(std::string(h->issue()));
            r.Open = v;
            r.Draw = static_cast<float>(refParse(std::string(h->number())));
            if (res->first) {
                ++c[0];
                if (d < 5000) ++c[1];
                if (d < 1000) ++c[2];
                if (d < 500) ++c[3];
                if (d < 100) ++c[4];
                v = v + up;
            } else {
                v = v - down;
            }
            r.Close = v;
            r.High = r.Open > r.Close ? r.Open : r.Close;
            r.Low = r.Open < r.Close ? r.Open : r.Close;
            // k is the slot of the latest record, so DQS holds exactly the closes of the records
            // from slot 0.
            ++k;
            DQS[static_cast<std::size_t>(k)] = v;
            recs.push_back(r);
        }
        for (int i = k + 1; i < 10000; ++i) DQS[static_cast<std::size_t>(i)] = 0;  // no draw there
        // Each rate divides by the window size, not by the draws present: 50 hits in a 50-draw
        // history give 0.5, 10.0 and 50.0 for the 10000, 500 and 100 windows.
        iWjPer = static_cast<double>(refRoundTo1(static_cast<long double>(c[0]) / 10000 * 100));
        i5qper = static_cast<double>(refRoundTo1(static_cast<long double>(c[1]) / 5000 * 100));
        i1qper = static_cast<double>(refRoundTo1(static_cast<long double>(c[2]) / 1000 * 100));
        i5bper = static_cast<double>(refRoundTo1(static_cast<long double>(c[3]) / 500 * 100));
        i1bper = static_cast<double>(refRoundTo1(static_cast<long double>(c[4]) / 100 * 100));
    }

    void scanOmission(int stars, int way) {
        SLYIL.assign(100, std::string());
        TStrings temp;
        // temp holds the digits not yet placed, in ascending order.
        for (char c = '0'; c <= '9'; ++c) temp.emplace_back(1, c);
        const int n = m_his.getCount();
        for (int s = 0; s < 100; ++s) {
            // Walks back from the newest draw and stops when the history runs out or a number is
            // shorter than the way index.
            if (n - 1 - s < 0) break;
            const std::string hm(m_his.getRec(n - 1 - s)->number());
            if (static_cast<int>(hm.size()) < way) break;
            const std::string wt = refWayText(stars, way, hm).value_or("");
            // 1 star places at most the single digit at the way position.
            if (stars == 1) {
                if (!wt.empty()) {
                    auto it = std::find(temp.begin(), temp.end(), std::string(1, wt[0]));
                    if (it != temp.end()) {
                        SLYIL[static_cast<std::size_t>(s)] = *it;
                        temp.erase(it);
                    }
                }
            } else {
                std::string t;
                // Scanning from the end keeps the indexes valid across erase, and prepending keeps
                // the line ascending, so "80111" yields "018".
                for (int i = static_cast<int>(temp.size()) - 1; i >= 0; --i) {
                    if (wt.find(temp[static_cast<std::size_t>(i)][0]) != std::string::npos) {
                        t = temp[static_cast<std::size_t>(i)] + t;
                        temp.erase(temp.begin() + i);
                    }
                }
                SLYIL[static_cast<std::size_t>(s)] = t;
            }
            // Once all ten digits are placed, the remaining lines stay empty.
            if (temp.empty()) break;
        }
    }

    const THisManager& m_his;
};

}  // namespace cf::test
