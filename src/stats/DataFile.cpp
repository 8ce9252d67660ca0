#include "stats/DataFile.h"

#include "history/HisManager.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

namespace cf {

long double RoundTo1(long double x) { return std::nearbyintl(x * 10.0L) / 10.0L; }

TWaySpan WaySpan(int stars, int way) {
    switch (stars) {
    case 1:
        if (way >= 1 && way <= 5) return {way - 1, 1, true};
        break;
    case 2:
        if (way == 1) return {0, 2, true};
        if (way == 2) return {3, 2, true};
        break;
    case 3:
        if (way >= 1 && way <= 3) return {way - 1, 3, true};
        break;
    case 4:
        if (way >= 1 && way <= 2) return {way - 1, 4, true};
        break;
    case 5:
        return {0, 5, true};  // all five digits, whatever the way code
    default:
        break;
    }
    return {};
}

std::string_view WayText(std::string_view number, TWaySpan span) {
    const std::size_t start = static_cast<std::size_t>(span.start);
    if (start >= number.size()) return {};
    return number.substr(start, static_cast<std::size_t>(span.len));
}

float TheoryMiss(int stars, const TNumberSet& selection) {
    const long long m = static_cast<long long>(selection.LineCount());
    switch (stars) {
    case 1: {
        const long long c = static_cast<long long>(selection.TrimmedTextLength());
        return static_cast<float>(static_cast<long double>((10 - c) * 10) / 100);
    }
    case 2: return static_cast<float>(static_cast<long double>(100 - m) / 100);
    case 3: return static_cast<float>(static_cast<long double>(1000 - m) / 1000);
    case 4: return static_cast<float>(static_cast<long double>(10000 - m) / 10000);
    case 5: return static_cast<float>(static_cast<long double>(100000 - m) / 100000);
    default: return 1.0f;  // nothing can be hit
    }
}

namespace {

inline bool IsDigit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0' <= 9u; }

// The bit of each digit character in a ten-bit digit set; 0 for anything else.
constexpr std::array<std::uint16_t, 256> kDigitBit = [] {
    std::array<std::uint16_t, 256> t{};
    for (int d = 0; d < 10; ++d) t['0' + d] = static_cast<std::uint16_t>(1u << d);
    return t;
}();

inline std::uint16_t DigitBit(char c) { return kDigitBit[static_cast<unsigned char>(c)]; }

inline unsigned DigitMask(std::string_view text) {
    unsigned mask = 0;
    for (char c : text) mask |= DigitBit(c);
    return mask;
}

// A decimal text of at most 18 digits; 0 when empty or not all digits.
std::int64_t ParseDecimal(std::string_view s) {
    if (s.empty()) return 0;
    std::int64_t v = 0;
    for (char c : s) {
        if (!IsDigit(c)) return 0;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The issue text as a decimal integer. The usual 11-digit issue takes the
// first eight digits in one 64-bit word.
inline std::int64_t ParseIssue(const TDrawRec& r) {
    if (r.qsLen == 11) {
        std::uint64_t a;
        std::memcpy(&a, r.qs, 8);
        constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull, kZeros = 0x3030303030303030ull;
        const bool digits8 = (a & kHigh) == kZeros && ((a + 0x0606060606060606ull) & kHigh) == kZeros;
        const unsigned d8 = static_cast<unsigned char>(r.qs[8]) - 48u;
        const unsigned d9 = static_cast<unsigned char>(r.qs[9]) - 48u;
        const unsigned d10 = static_cast<unsigned char>(r.qs[10]) - 48u;
        if (digits8 && d8 <= 9 && d9 <= 9 && d10 <= 9) {
            std::uint64_t x = a - kZeros;  // byte i holds digit i (little endian)
            x = x * 10 + (x >> 8);         // 16-bit lanes: two-digit values
            x = (((x & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
                 (((x >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
                32;
            return static_cast<std::int64_t>(x) * 1000 + d8 * 100 + d9 * 10 + d10;
        }
        return 0;
    }
    return ParseDecimal(r.issue());
}

inline float ParseDraw(std::string_view hm) { return static_cast<float>(ParseDecimal(hm)); }

// Segments of distance from the newest draw: [0,100) [100,500) [500,1000)
// [1000,5000) [5000,10000). Window w (0 = W10000 ... 4 = W100) covers the
// segments 0 .. 4 - w. The pass walks the segments as chunks of at most 4000
// draws (the last segment in two halves), which keeps the digit counters of a
// chunk within 12 bits.
struct TChunk {
    int lo, hi, segment;
};
constexpr std::array<TChunk, 6> kChunks{{{7500, 10000, 4}, {5000, 7500, 4}, {1000, 5000, 3}, {500, 1000, 2}, {100, 500, 1}, {0, 100, 0}}};

inline int SegmentOf(int d) {
    if (d < 100) return 0;
    if (d < 500) return 1;
    if (d < 1000) return 2;
    if (d < 5000) return 3;
    return 4;
}

struct TSteps {
    float up = 0, down = 0;
    double zr = 0;
};

TSteps StepsOf(float q) {
    TSteps s;
    s.up = static_cast<float>(RoundTo1(static_cast<long double>(q) * 10));
    s.down = static_cast<float>(RoundTo1((1.0L - q) * 10));
    s.zr = static_cast<double>(RoundTo1((1.0L - q) * 100));
    return s;
}

double TheoryPercent(int stars) {
    switch (stars) {
    case 1: return 10.0;
    case 2: return 19.0;
    case 3: return 27.1;
    case 4: return 34.4;
    case 5: return 41.0;
    default: return 0.0;
    }
}

// Digit sets spread over 12-bit lanes: digits 0-4 in one word, 5-9 in the
// other, so adding a draw's set counts each of its digits once without a
// loop over the digits. A chunk holds at most 4000 draws: no lane overflows.
struct TSpread {
    std::uint64_t lo = 0, hi = 0;
};
constexpr std::array<TSpread, 256> kSpread = [] {
    std::array<TSpread, 256> t{};
    for (int d = 0; d < 5; ++d) t['0' + d].lo = std::uint64_t{1} << (12 * d);
    for (int d = 5; d < 10; ++d) t['0' + d].hi = std::uint64_t{1} << (12 * (d - 5));
    return t;
}();

// ---- hit rules ------------------------------------------------------------
// Step(record, j, hit) decides whether draw j makes a record (false: skipped)
// and whether it is a hit; up, down and zr are the steps for that draw.

struct HmRule {
    const TNumberSet& sel;
    int stars, way;
    TWaySpan span;
    float up, down;
    double zr;
    std::uint64_t accLo = 0, accHi = 0;
    int run = 0, maxRun = 0;
    std::array<std::array<std::int32_t, 5>, 10>* dmSeg = nullptr;

    void BeginSegment(int) { accLo = accHi = 0; }
    void EndSegment(int s) {
        for (int x = 0; x < 5; ++x) {
            (*dmSeg)[x][s] += static_cast<std::int32_t>((accLo >> (12 * x)) & 0xFFF);
            (*dmSeg)[x + 5][s] += static_cast<std::int32_t>((accHi >> (12 * x)) & 0xFFF);
        }
    }

    bool Step(const TDrawRec& r, int, bool& hit) {
        const std::string_view s = r.number();
        const std::string_view w = WayText(s, span);
        // Digit counts: every distinct digit of the way digits once.
        std::uint64_t lo = 0, hi = 0;
        for (char c : w) {
            lo |= kSpread[static_cast<unsigned char>(c)].lo;
            hi |= kSpread[static_cast<unsigned char>(c)].hi;
        }
        accLo += lo;
        accHi += hi;

        if (static_cast<int>(s.size()) < way || !span.valid)
            hit = false;
        else if (stars == 1)
            hit = sel.TextHasChar(s[static_cast<std::size_t>(way - 1)]);
        else
            hit = sel.Contains(w);  // 5 stars: w is the whole number text

        if (hit) {
            if (run > maxRun) maxRun = run;
            run = 0;
        } else {
            ++run;
        }
        return true;
    }
};

struct HzRule {
    TWaySpan span;
    int target;
    float up, down;
    double zr;
    void BeginSegment(int) {}
    void EndSegment(int) {}
    bool Step(const TDrawRec& r, int, bool& hit) {
        const std::string_view s = r.number();
        if (s.size() < 5) return false;
        const std::string_view w = WayText(s, span);
        int total = 0;
        bool digits = span.valid;
        for (char c : w) {
            digits &= IsDigit(c);
            total += c - '0';
        }
        hit = digits && total == target;
        return true;
    }
};

struct KdRule {
    TWaySpan span;
    int stars, target;
    float up, down;
    double zr;
    void BeginSegment(int) {}
    void EndSegment(int) {}
    bool Step(const TDrawRec& r, int, bool& hit) {
        const std::string_view s = r.number();
        if (s.size() < 5) return false;
        const std::string_view w = WayText(s, span);
        int lo = 9, hi = 0;
        bool digits = span.valid && stars >= 2;
        for (char c : w) {
            digits &= IsDigit(c);
            const int d = c - '0';
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        hit = digits && hi - lo == target;
        return true;
    }
};

// Omission trend: draw j is a hit when a digit of the draw b places earlier
// (the old draw) appears again and has not appeared in between (the gap). The
// index of the last occurrence of every digit replaces a scan of the gap: a
// digit of the old draw is fresh exactly when its last occurrence before j is
// the old draw itself.
struct YlRule {
    const TDrawRec* base;
    int n, stars, b;
    TWaySpan span;
    std::array<TSteps, 6> byCount;  // 2-5 stars: steps by the digits in L (0 before the first hit)
    float up, down;
    double zr;
    std::array<int, 10> last;

    static constexpr int kNone = INT_MIN;

    void BeginSegment(int) {}
    void EndSegment(int) {}

    // The last occurrence of every digit in the draws [max(0, jFirst - b), jFirst).
    void Init(int jFirst) {
        last.fill(kNone);
        if (b <= 0 || !span.valid) return;
        const int stop = std::max(0, jFirst - b);
        unsigned seen = 0;
        for (int i = jFirst - 1; i >= stop && seen != 0x3FF; --i) {
            unsigned m = DigitMask(WayText(base[i].number(), span)) & ~seen;
            seen |= m;
            while (m) {
                last[static_cast<std::size_t>(std::countr_zero(m))] = i;
                m &= m - 1;
            }
        }
    }

    bool Fresh(int digit, int oldIndex) const { return b <= 0 || last[static_cast<std::size_t>(digit)] == oldIndex; }

    bool Step(const TDrawRec& r, int j, bool& hit) {
        const std::string_view s = r.number();
        const std::string_view w = WayText(s, span);
        const int oldIndex = j - b;
        bool accepted = false;
        hit = false;
        if (s.size() >= 5 && oldIndex >= 0 && oldIndex < n) {
            const std::string_view os = base[oldIndex].number();
            if (os.size() >= 5) {
                accepted = true;
                if (span.valid) {
                    const std::string_view e = WayText(os, span);
                    if (stars == 1) {
                        hit = IsDigit(w[0]) && w[0] == e[0] && Fresh(w[0] - '0', oldIndex);
                    } else {
                        const unsigned f = DigitMask(w);
                        int g = 0;
                        unsigned list = 0;
                        for (char c : e) {
                            const unsigned bit = DigitBit(c);
                            if (!(f & bit)) continue;
                            if (Fresh(c - '0', oldIndex)) ++g;
                            if (g > 0) list |= bit;
                        }
                        if (g >= 1) {
                            hit = true;
                            const TSteps& st = byCount[static_cast<std::size_t>(std::popcount(list))];
                            up = st.up;
                            down = st.down;
                            zr = st.zr;
                        }
                    }
                }
            }
        }
        // Every draw, accepted or not, is an occurrence for the later gaps.
        if (b > 0) {
            unsigned m = DigitMask(w);
            while (m) {
                last[static_cast<std::size_t>(std::countr_zero(m))] = j;
                m &= m - 1;
            }
        }
        return accepted;
    }
};

float YlMiss(int stars, int count) {
    static constexpr float k2[] = {0.81f, 0.64f};
    static constexpr float k3[] = {0.729f, 0.512f, 0.343f};
    static constexpr float k4[] = {0.656f, 0.41f, 0.24f, 0.13f};
    static constexpr float k5[] = {0.59f, 0.33f, 0.168f, 0.077f, 0.031f};
    if (count < 1 || count > stars) return 0.0f;
    switch (stars) {
    case 2: return k2[count - 1];
    case 3: return k3[count - 1];
    case 4: return k4[count - 1];
    case 5: return k5[count - 1];
    default: return 0.0f;
    }
}

std::string Trimmed(std::string_view s) {
    auto junk = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && junk(s.front())) s.remove_prefix(1);
    while (!s.empty() && junk(s.back())) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// ---- TBaseDataFile ----------------------------------------------------------

std::optional<TDataRec> TBaseDataFile::GetRecord(int i) const {
    if (i < 0 || i >= RecordCount()) return std::nullopt;
    TDataRec rec;
    std::memcpy(&rec, MsMem.data() + RecSize * static_cast<std::size_t>(i), RecSize);
    return rec;
}

std::optional<TDataRec> TBaseDataFile::GetRecordBack(int d) const {
    if (d < 0 || d >= RecordCount()) return std::nullopt;
    return GetRecord(RecordCount() - d - 1);
}

TArrayOfSingle TBaseDataFile::GetCloseData() const {
    TArrayOfSingle out(static_cast<std::size_t>(RecordCount()));
    for (std::size_t i = 0; i < out.size(); ++i)
        std::memcpy(&out[i], MsMem.data() + RecSize * i + offsetof(TDataRec, Close), sizeof(float));
    return out;
}

TArrayOfSingle TBaseDataFile::GetCloseDiff() const {
    TArrayOfSingle out = GetCloseData();
    float prev = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float cur = out[i];
        out[i] = i == 0 ? 0.0f : cur - prev;
        prev = cur;
    }
    return out;
}

// ---- TDataFile --------------------------------------------------------------

TDataFile::TDataFile(const THisManager& his, std::string_view name) : m_his(his), FStockName(Trimmed(name)) {}

std::shared_ptr<IDataFile> NewDataFile(const THisManager& his, std::string_view name) {
    return std::make_shared<TDataFile>(his, name);
}

template <class Rule>
void TDataFile::RunPass(Rule& rule) {
    const int n = m_his.getCount();
    const int jFirst = std::max(0, n - kPassDraws);
    DQS.resize(kPassDraws);
    MsMem.resize(static_cast<std::size_t>(n - jFirst) * RecSize);
    m_iWjPer = 0;

    const TDrawRec* base = n > 0 ? m_his.getRec(0) : nullptr;
    std::uint8_t* out = MsMem.data();
    float* dqs = DQS.data();
    float v = 50.0f;
    int k = -1;
    std::array<int, 5> segHits{};
    for (const TChunk& chunk : kChunks) {
        const int s = chunk.segment;
        const int ja = std::max(jFirst, n - chunk.hi);
        const int jb = n - chunk.lo;
        if (ja >= jb) continue;
        rule.BeginSegment(s);
        int hits = 0;
        for (int j = ja; j < jb; ++j) {
            const TDrawRec& r = base[j];
            bool hit;
            if (!rule.Step(r, j, hit)) continue;
            TDataRec rec;
            rec.Issue = ParseIssue(r);
            rec.Open = v;
            rec.Draw = ParseDraw(r.number());
            if (hit) {
                ++hits;
                v = v + rule.up;
            } else {
                v = v - rule.down;
            }
            rec.Close = v;
            rec.High = std::max(rec.Open, rec.Close);
            rec.Low = std::min(rec.Open, rec.Close);
            ++k;
            dqs[k] = v;
            std::memcpy(out + RecSize * static_cast<std::size_t>(k), &rec, RecSize);
        }
        segHits[static_cast<std::size_t>(s)] += hits;
        rule.EndSegment(s);
    }
    // Skipped draws and a short history leave the tail without a draw.
    MsMem.resize(static_cast<std::size_t>(k + 1) * RecSize);
    std::fill(DQS.begin() + (k + 1), DQS.end(), 0.0f);
    if (k >= 0) m_iZrper = rule.zr;
    SetPercentages(segHits);
}

void TDataFile::SetPercentages(const std::array<int, 5>& segHits) {
    const int c100 = segHits[0];
    const int c500 = c100 + segHits[1];
    const int c1000 = c500 + segHits[2];
    const int c5000 = c1000 + segHits[3];
    const int c10000 = c5000 + segHits[4];
    auto pct = [](int c, int size) {
        return static_cast<double>(RoundTo1(static_cast<long double>(c) / size * 100));
    };
    m_iWjPer = pct(c10000, 10000);
    m_i5qper = pct(c5000, 5000);
    m_i1qper = pct(c1000, 1000);
    m_i5bper = pct(c500, 500);
    m_i1bper = pct(c100, 100);
}

void TDataFile::BuildHmSeries(int stars, int way, const TStrings& numbers) {
    objhx.Assign(stars, numbers);
    m_hmStars = stars;
    m_hmWay = way;
    RunHmPass();
}

void TDataFile::RefreshHmSeries() { RunHmPass(); }

void TDataFile::RunHmPass() {
    const int stars = m_hmStars, way = m_hmWay;
    const TSteps st = StepsOf(TheoryMiss(stars, objhx));
    m_iZrper = st.zr;
    m_iMaxYl = 0;
    ClearDm();
    HmRule rule{objhx, stars, way, WaySpan(stars, way), st.up, st.down, st.zr};
    rule.dmSeg = &m_dmSeg;
    RunPass(rule);
    if (RecordCount() > 0) m_dmTheory = TheoryPercent(stars);
    m_iMaxYl = std::max(rule.maxRun, rule.run);
    ScanOmission(stars, way);
}

void TDataFile::BuildHzSeries(int stars, int way, int sum) {
    static constexpr float kQ[] = {0.9f, 0.944f, 0.954f, 0.974f, 0.978f};
    const float q = stars >= 1 && stars <= 5 ? kQ[stars - 1] : 1.0f;
    const TSteps st = StepsOf(q);
    HzRule rule{WaySpan(stars, way), sum, st.up, st.down, st.zr};
    RunPass(rule);
}

void TDataFile::BuildKdSeries(int stars, int way, int span) {
    const TSteps st = StepsOf(0.9f);
    KdRule rule{WaySpan(stars, way), stars, span, st.up, st.down, st.zr};
    RunPass(rule);
}

void TDataFile::BuildYlSeries(int stars, int way, int b) {
    const int n = m_his.getCount();
    YlRule rule;
    rule.base = n > 0 ? m_his.getRec(0) : nullptr;
    rule.n = n;
    rule.stars = stars;
    rule.b = b;
    rule.span = WaySpan(stars, way);
    for (int c = 0; c <= 5; ++c) rule.byCount[static_cast<std::size_t>(c)] = StepsOf(YlMiss(stars, c));
    const TSteps first = stars == 1 ? StepsOf(0.9f) : rule.byCount[0];
    rule.up = first.up;
    rule.down = first.down;
    rule.zr = first.zr;
    rule.Init(std::max(0, n - kPassDraws));
    RunPass(rule);
}

void TDataFile::CountDm(int d, int stars, std::string_view number, int way) {
    m_dmTheory = TheoryPercent(stars);
    unsigned mask = DigitMask(WayText(number, WaySpan(stars, way)));
    const auto seg = static_cast<std::size_t>(SegmentOf(d));
    while (mask) {
        ++m_dmSeg[static_cast<std::size_t>(std::countr_zero(mask))][seg];
        mask &= mask - 1;
    }
}

void TDataFile::ClearDm() {
    for (auto& row : m_dmSeg) row.fill(0);
}

void TDataFile::CopyArrDum(TArrayDM& dest) const {
    for (std::size_t x = 0; x < 10; ++x) {
        const auto& seg = m_dmSeg[x];
        // Window w covers the segments 0 .. 4 - w.
        double sum = 0;
        for (int w = 4; w >= 0; --w) {
            sum += seg[static_cast<std::size_t>(4 - w)];
            dest[x][static_cast<std::size_t>(w)] = sum;
        }
    }
    dest[10].fill(m_dmTheory);
}

void TDataFile::ScanOmission(int stars, int way) {
    SLYIL.resize(kOmissionLines);
    for (std::string& line : SLYIL) line.clear();
    const TWaySpan span = WaySpan(stars, way);
    const int n = m_his.getCount();
    unsigned remaining = 0x3FF;  // the digits not met yet
    for (int s = 0; s < kOmissionLines && remaining != 0; ++s) {
        const TDrawRec* r = m_his.getRec(n - 1 - s);
        if (!r) break;  // a short history: no draw this far back
        const std::string_view text = r->number();
        if (static_cast<int>(text.size()) < way) break;
        unsigned met = DigitMask(WayText(text, span)) & remaining;
        remaining &= ~met;
        std::string& line = SLYIL[static_cast<std::size_t>(s)];
        while (met) {
            line.push_back(static_cast<char>('0' + std::countr_zero(met)));
            met &= met - 1;
        }
    }
    SLTemp.clear();
    for (int d = 0; d < 10; ++d)
        if (remaining & (1u << d)) SLTemp.emplace_back(1, static_cast<char>('0' + d));
}

std::size_t TDataFile::AuxHeapBytes() const {
    auto listBytes = [](const TStrings& list) {
        std::size_t bytes = list.capacity() * sizeof(std::string);
        for (const std::string& s : list)
            if (s.capacity() > 15) bytes += s.capacity() + 1;
        return bytes;
    };
    return sizeof(TDataFile) + objhx.HeapBytes() + listBytes(SLYIL) + listBytes(SLTemp) + FStockName.capacity();
}

}  // namespace cf
