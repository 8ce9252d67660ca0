#include "stats/DataFile.h"

#include "history/HisManager.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cf {

long double RoundTo1(long double x) {
    return std::nearbyintl(x * 10.0L) / 10.0L;
}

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
        case 2:
            return static_cast<float>(static_cast<long double>(100 - m) / 100);
        case 3:
            return static_cast<float>(static_cast<long double>(1000 - m) / 1000);
        case 4:
            return static_cast<float>(static_cast<long double>(10000 - m) / 10000);
        case 5:
            return static_cast<float>(static_cast<long double>(100000 - m) / 100000);
        default:
            return 1.0f;  // nothing can be hit
    }
}

namespace {

inline bool IsDigit(char c) {
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0' <= 9u;
}

// The bit of each digit character in a ten-bit digit set; 0 for anything else.
constexpr std::array<std::uint16_t, 256> kDigitBit = [] {
    std::array<std::uint16_t, 256> t{};
    for (int d = 0; d < 10; ++d) t['0' + d] = static_cast<std::uint16_t>(1u << d);
    return t;
}();

inline std::uint16_t DigitBit(char c) {
    return kDigitBit[static_cast<unsigned char>(c)];
}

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

// The issue text as a decimal integer. An issue is a date (8 digits) and a
// sequence (3 digits); consecutive draws mostly share the date, so the reader
// keeps the value of the last date it met and parses only the sequence while
// the date's eight bytes stay the same.
class TIssueReader {
public:
    std::int64_t Read(const TDrawRec& r) {
        if (r.qsLen != 11) [[unlikely]]
            return ParseDecimal(r.issue());
        std::uint64_t date;
        std::memcpy(&date, r.qs, 8);
        if (date != m_date) [[unlikely]]
            NewDate(date);
        const unsigned d8 = static_cast<unsigned char>(r.qs[8]) - 48u;
        const unsigned d9 = static_cast<unsigned char>(r.qs[9]) - 48u;
        const unsigned d10 = static_cast<unsigned char>(r.qs[10]) - 48u;
        if (!m_dateOk || d8 > 9 || d9 > 9 || d10 > 9) [[unlikely]]
            return 0;
        return m_dateValue * 1000 + d8 * 100 + d9 * 10 + d10;
    }

private:
    void NewDate(std::uint64_t a) {
        m_date = a;
        constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull, kZeros = 0x3030303030303030ull;
        m_dateOk = (a & kHigh) == kZeros && ((a + 0x0606060606060606ull) & kHigh) == kZeros;
        std::uint64_t x = a - kZeros;  // byte i holds digit i (little endian)
        x = x * 10 + (x >> 8);         // 16-bit lanes: two-digit values
        x = (((x & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
             (((x >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
            32;
        m_dateValue = static_cast<std::int64_t>(x);
    }

    std::uint64_t m_date = 0;  // eight NUL bytes, which are no digits (m_dateOk false)
    std::int64_t m_dateValue = 0;
    bool m_dateOk = false;
};

inline float ParseDraw(std::string_view hm) {
    return static_cast<float>(ParseDecimal(hm));
}

// Segments of distance from the newest draw: [0,100) [100,500) [500,1000)
// [1000,5000) [5000,10000). Window w (0 = W10000 ... 4 = W100) covers the
// segments 0 .. 4 - w. The pass walks the segments as chunks of at most 4000
// draws (the last segment in two halves), which keeps the digit counters of a
// chunk within 12 bits.
struct TChunk {
    int lo, hi, segment;
};
constexpr std::array<TChunk, 6> kChunks{
    {{7500, 10000, 4}, {5000, 7500, 4}, {1000, 5000, 3}, {500, 1000, 2}, {100, 500, 1}, {0, 100, 0}}};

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
        case 1:
            return 10.0;
        case 2:
            return 19.0;
        case 3:
            return 27.1;
        case 4:
            return 34.4;
        case 5:
            return 41.0;
        default:
            return 0.0;
    }
}

// The five digits of a record whose number text is five decimal digits, the
// case of nearly every draw: read in one 64-bit load (the record's bytes
// 10-17 are qs[9], qs[10], the number length and the number) and checked in
// one test. The rules take these digits on their fast road; any other record
// goes their general road, which works on the texts.
struct TDigits {
    std::array<unsigned, 5> d;
    unsigned value;  // the number text as a decimal integer
};

// Whether a record's number text is five decimal digits.
inline bool IsFiveDigits(const TDrawRec& r) {
    std::uint64_t w;
    std::memcpy(&w, reinterpret_cast<const char*>(&r) + 10, 8);
    static_assert(offsetof(TDrawRec, hmLen) == 12 && offsetof(TDrawRec, hm) == 13);
    const std::uint64_t h = w >> 24;  // the five number characters
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0ull, kZeros = 0x3030303030ull;
    return ((w >> 16) & 0xFF) == 5 && (h & kHigh) == kZeros && ((h + 0x0606060606ull) & kHigh) == kZeros;
}

inline bool DecodeNumber(const TDrawRec& r, TDigits& out) {
    const bool ok = IsFiveDigits(r);
    std::uint64_t w;
    std::memcpy(&w, reinterpret_cast<const char*>(&r) + 10, 8);
    const std::uint64_t x = (w >> 24) - 0x3030303030ull;
#pragma GCC unroll 5
    for (int i = 0; i < 5; ++i) out.d[static_cast<std::size_t>(i)] = static_cast<unsigned>((x >> (8 * i)) & 0xFF);
    out.value = (((out.d[0] * 10 + out.d[1]) * 10 + out.d[2]) * 10 + out.d[3]) * 10 + out.d[4];
    return ok;
}

// The way's positions in a five-digit number, fixed at compile time so that
// the fast road of a rule is straight code: one instance per way of the way
// table, and TNoWay for a way the star count does not have.
template <int S, int L>
struct TFixedWay {
    static constexpr bool kValid = true;
    static constexpr int kStart = S;
    static constexpr int kLen = L;
    static unsigned Index(const TDigits& g) {
        unsigned idx = 0;
#pragma GCC unroll 5
        for (int i = S; i < S + L; ++i) idx = idx * 10 + g.d[i];
        return idx;
    }
    static unsigned DigitSet(const TDigits& g) {
        unsigned m = 0;
#pragma GCC unroll 5
        for (int i = S; i < S + L; ++i) m |= 1u << g.d[i];
        return m;
    }
    static unsigned Sum(const TDigits& g) {
        unsigned t = 0;
#pragma GCC unroll 5
        for (int i = S; i < S + L; ++i) t += g.d[i];
        return t;
    }
    static unsigned Span(const TDigits& g) {
        unsigned lo = 9, hi = 0;
#pragma GCC unroll 5
        for (int i = S; i < S + L; ++i) {
            lo = std::min(lo, g.d[i]);
            hi = std::max(hi, g.d[i]);
        }
        return hi - lo;
    }
    template <class F>
    static void ForEach(const TDigits& g, F&& f) {
#pragma GCC unroll 5
        for (int i = S; i < S + L; ++i) f(g.d[i]);
    }
};

struct TNoWay {
    static constexpr bool kValid = false;
    static constexpr int kStart = 0;
    static constexpr int kLen = 0;
    static unsigned Index(const TDigits&) { return 0; }
    static unsigned DigitSet(const TDigits&) { return 0; }
    static unsigned Sum(const TDigits&) { return 0; }
    static unsigned Span(const TDigits&) { return 0; }
    template <class F>
    static void ForEach(const TDigits&, F&&) {}
};

template <class F>
void WithWay(TWaySpan span, F&& f) {
    if (!span.valid) return f(TNoWay{});
    switch (span.start * 8 + span.len) {
        case 0 * 8 + 1:
            return f(TFixedWay<0, 1>{});
        case 1 * 8 + 1:
            return f(TFixedWay<1, 1>{});
        case 2 * 8 + 1:
            return f(TFixedWay<2, 1>{});
        case 3 * 8 + 1:
            return f(TFixedWay<3, 1>{});
        case 4 * 8 + 1:
            return f(TFixedWay<4, 1>{});
        case 0 * 8 + 2:
            return f(TFixedWay<0, 2>{});
        case 3 * 8 + 2:
            return f(TFixedWay<3, 2>{});
        case 0 * 8 + 3:
            return f(TFixedWay<0, 3>{});
        case 1 * 8 + 3:
            return f(TFixedWay<1, 3>{});
        case 2 * 8 + 3:
            return f(TFixedWay<2, 3>{});
        case 0 * 8 + 4:
            return f(TFixedWay<0, 4>{});
        case 1 * 8 + 4:
            return f(TFixedWay<1, 4>{});
        case 0 * 8 + 5:
            return f(TFixedWay<0, 5>{});
        default:
            return f(TNoWay{});
    }
}

// A ten-bit digit set spread over 12-bit lanes, digits 0-4 in one word and
// 5-9 in the other, so adding it counts each of its digits once.
constexpr std::array<std::uint64_t, 32> kSpread5 = [] {
    std::array<std::uint64_t, 32> t{};
    for (unsigned m = 0; m < 32; ++m)
        for (unsigned d = 0; d < 5; ++d)
            if (m & (1u << d)) t[m] |= std::uint64_t{1} << (12 * d);
    return t;
}();

// Bits set in a ten-bit digit set (the build targets no popcount
// instruction).
constexpr std::array<std::uint8_t, 1024> kDigitCount = [] {
    std::array<std::uint8_t, 1024> t{};
    for (unsigned m = 0; m < 1024; ++m)
        for (unsigned v = m; v; v &= v - 1) ++t[m];
    return t;
}();

// ---- hit rules ------------------------------------------------------------
// Fast(digits, j, hit) and Step(record, j, hit) decide whether draw j makes a
// record (false: skipped) and whether it is a hit; up, down and zr are the
// steps for that draw. Fast is only called for a five-digit number and must
// agree with Step, the general road over the texts, on it.

template <class W>
struct HmRule {
    const TNumberSet* sel;
    int stars, way;
    TWaySpan span;
    float up, down;
    double zr;
    bool fastCanHit = W::kValid && way <= 5;
    const std::uint64_t* bits = sel->Bits();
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
    // The digit counts and the run of misses, without a branch on the hit.
    void Count(unsigned digitSet, bool hit) {
        accLo += kSpread5[digitSet & 31];
        accHi += kSpread5[digitSet >> 5];
        const int keep = static_cast<int>(hit) - 1;  // 0 on a hit, all ones on a miss
        maxRun = std::max(maxRun, run & ~keep);
        run = (run + 1) & keep;
    }

    bool Fast(const TDigits& g, int, bool& hit) {
        const unsigned idx = W::Index(g);
        hit = fastCanHit && ((bits[idx >> 6] >> (idx & 63)) & 1u);
        Count(W::DigitSet(g), hit);
        return true;
    }

    [[gnu::noinline]] bool Step(const TDrawRec& r, int, bool& hit) {
        const std::string_view s = r.number();
        const std::string_view w = WayText(s, span);
        if (static_cast<int>(s.size()) < way || !span.valid)
            hit = false;
        else if (stars == 1)
            hit = sel->TextHasChar(s[static_cast<std::size_t>(way - 1)]);
        else
            hit = sel->Contains(w);  // 5 stars: w is the whole number text
        Count(DigitMask(w), hit);
        return true;
    }
};

template <class W>
struct HzRule {
    TWaySpan span;
    int target;
    float up, down;
    double zr;
    void BeginSegment(int) {}
    void EndSegment(int) {}
    bool Fast(const TDigits& g, int, bool& hit) {
        hit = W::kValid && static_cast<int>(W::Sum(g)) == target;
        return true;
    }
    [[gnu::noinline]] bool Step(const TDrawRec& r, int, bool& hit) {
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

template <class W>
struct KdRule {
    TWaySpan span;
    int stars, target;
    float up, down;
    double zr;
    bool canHit = W::kValid && stars >= 2;
    void BeginSegment(int) {}
    void EndSegment(int) {}
    bool Fast(const TDigits& g, int, bool& hit) {
        hit = canHit && static_cast<int>(W::Span(g)) == target;
        return true;
    }
    [[gnu::noinline]] bool Step(const TDrawRec& r, int, bool& hit) {
        const std::string_view s = r.number();
        if (s.size() < 5) return false;
        const std::string_view w = WayText(s, span);
        int lo = 9, hi = 0;
        bool digits = canHit;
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

// The index of the last occurrence of each digit, with the two questions the
// omission trend asks every draw answered for all ten digits at once: which
// digits were last seen at draw i, and "the digits of this set were seen at
// draw j".
class TLastSeen {
public:
    static constexpr std::int32_t kNone = INT_MIN;

    void Clear() { m_at.fill(kNone); }
    std::int32_t operator[](unsigned digit) const { return m_at[digit]; }
    void SetOne(unsigned digit, int j) { m_at[digit] = j; }

    unsigned LastSeenAt(int i) const {
#if defined(__SSE2__)
        const __m128i key = _mm_set1_epi32(i);
        const auto* p = reinterpret_cast<const __m128i*>(m_at.data());
        const unsigned m0 =
            static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_load_si128(p), key))));
        const unsigned m1 =
            static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_load_si128(p + 1), key))));
        const unsigned m2 =
            static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_load_si128(p + 2), key))));
        return m0 | (m1 << 4) | ((m2 & 3u) << 8);
#else
        unsigned m = 0;
        for (unsigned d = 0; d < 10; ++d) m |= static_cast<unsigned>(m_at[d] == i) << d;
        return m;
#endif
    }

    void Set(unsigned digitSet, int j) {
#if defined(__SSE2__)
        const __m128i value = _mm_set1_epi32(j);
        auto* p = reinterpret_cast<__m128i*>(m_at.data());
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) {
            const __m128i lanes =
                _mm_load_si128(reinterpret_cast<const __m128i*>(kLanes[(digitSet >> (4 * k)) & 15].data()));
            const __m128i old = _mm_load_si128(p + k);
            _mm_store_si128(p + k, _mm_or_si128(_mm_andnot_si128(lanes, old), _mm_and_si128(lanes, value)));
        }
#else
        for (unsigned d = 0; d < 10; ++d)
            if (digitSet & (1u << d)) m_at[d] = j;
#endif
    }

private:
    // Lane masks for four digits: all ones where the digit's bit is set.
    struct alignas(16) TLaneMask : std::array<std::int32_t, 4> {};
    static constexpr std::array<TLaneMask, 16> kLanes = [] {
        std::array<TLaneMask, 16> t{};
        for (unsigned m = 0; m < 16; ++m)
            for (unsigned l = 0; l < 4; ++l) t[m][l] = (m >> l) & 1u ? -1 : 0;
        return t;
    }();

    alignas(16) std::array<std::int32_t, 12> m_at{};  // digits 0-9, two spare lanes never set
};

// Omission trend: draw j is a hit when a digit of the draw b places earlier
// (the old draw) appears again and has not appeared in between (the gap).
//
// The index of the last occurrence of every digit replaces a scan of the gap:
// a digit of the old draw is fresh exactly when its last occurrence before j
// is the old draw itself. The cost per draw does not depend on b. The fast
// road first asks whether any digit of the old draw is both in draw j and
// fresh; only on a hit does it walk the old draw's digits for the list L.
//
// Mode: 2 for b >= 2 (a gap to watch), 1 for b = 1 (no gap: every digit is
// fresh, L is the digits the two draws share, and the old draw is the one
// just before), 0 for b <= 0 (the general road only).
template <class W, int Mode>
struct YlRule {
    const TDrawRec* base;
    int n, stars, b;
    TWaySpan span;
    std::array<TSteps, 6> byCount;  // 2-5 stars: steps by the digits in L (0 before the first hit)
    float up, down;
    double zr;
    TLastSeen last;
    // b = 1: the digit set of the draw before and whether it was five digits.
    unsigned prevSet = 0;
    bool prevFive = false;
    // b >= 2: whether draw jFirst + i is five digits, noted as the pass goes.
    std::uint8_t* five = nullptr;
    int jFirst = 0;

    static constexpr bool kOneStar = W::kLen == 1;

    void BeginSegment(int) {}
    void EndSegment(int) {}

    // Before the first draw of the pass (jFirst set).
    void Init() {
        last.Clear();
        if (!span.valid) return;
        if (Mode == 1 && jFirst > 0) {
            TDigits o;
            prevFive = DecodeNumber(base[jFirst - 1], o);
            prevSet = prevFive ? W::DigitSet(o) : 0;
        }
        if (Mode != 2) return;
        // The last occurrence of every digit in the draws [max(0, jFirst - b),
        // jFirst), found by walking back until every digit is met.
        const int stop = std::max(0, jFirst - b);
        unsigned seen = 0;
        for (int i = jFirst - 1; i >= stop && seen != 0x3FF; --i) {
            unsigned m = DigitMask(WayText(base[i].number(), span)) & ~seen;
            seen |= m;
            while (m) {
                last.SetOne(static_cast<unsigned>(std::countr_zero(m)), i);
                m &= m - 1;
            }
        }
    }

    bool Fresh(unsigned digit, int oldIndex) const {
        if constexpr (Mode == 2)
            return last[digit] == oldIndex;
        else
            return true;
    }

    void TakeSteps(unsigned list) {
        if constexpr (!kOneStar) {
            const TSteps& st = byCount[kDigitCount[list & 0x3FF]];
            up = st.up;
            down = st.down;
            zr = st.zr;
        }
    }

    // b = 1: draw j, five digits, is the draw before the next one.
    void Remember(const TDigits& g) {
        prevSet = W::DigitSet(g);
        prevFive = true;
    }

    bool Fast(const TDigits& g, int j, bool& hit) {
        hit = false;
        if constexpr (Mode == 0 || !W::kValid) {
            return Step(base[j], j, hit);
        } else if constexpr (Mode == 1) {
            if (j == 0) {
                Remember(g);
                return false;
            }
            if (!prevFive) [[unlikely]]
                return Step(base[j], j, hit);
            // No gap: every shared digit is fresh, so L is the shared set.
            const unsigned shared = W::DigitSet(g) & prevSet;
            hit = shared != 0;
            if (hit) TakeSteps(shared);
            Remember(g);
            return true;
        } else {
            const int oldIndex = j - b;
            const unsigned f = W::DigitSet(g);
            five[j - jFirst] = 1;
            if (oldIndex < 0) {
                last.Set(f, j);
                return false;
            }
            const bool oldFive = oldIndex >= jFirst ? five[oldIndex - jFirst] != 0 : IsFiveDigits(base[oldIndex]);
            if (!oldFive) [[unlikely]]
                return Step(base[j], j, hit);
            // The digits last seen at the old draw are its fresh digits.
            const unsigned fresh = last.LastSeenAt(oldIndex);
            if (f & fresh) {
                hit = true;
                if constexpr (!kOneStar) {
                    // G > 0 from the first fresh digit of E that F holds; from
                    // then on every digit of E that F holds joins L.
                    TDigits o;
                    DecodeNumber(base[oldIndex], o);
                    unsigned seen = 0, list = 0;
                    W::ForEach(o, [&](unsigned e) {
                        const unsigned inF = (f >> e) & 1u;
                        seen |= inF & (fresh >> e);
                        list |= (inF & seen) << e;
                    });
                    TakeSteps(list);
                }
            }
            last.Set(f, j);
            return true;
        }
    }

    [[gnu::noinline]] bool Step(const TDrawRec& r, int j, bool& hit) {
        const std::string_view s = r.number();
        const std::string_view w = WayText(s, span);
        // b may be anything here (b <= 0 takes this road): 64 bits for j - b.
        const long long oldAt = static_cast<long long>(j) - b;
        const int oldIndex = oldAt >= 0 && oldAt < n ? static_cast<int>(oldAt) : -1;
        bool accepted = false;
        hit = false;
        if (s.size() >= 5 && oldIndex >= 0) {
            const std::string_view os = base[oldIndex].number();
            if (os.size() >= 5) {
                accepted = true;
                if (span.valid) {
                    const std::string_view e = WayText(os, span);
                    if (stars == 1) {
                        hit = IsDigit(w[0]) && w[0] == e[0] && Fresh(static_cast<unsigned>(w[0] - '0'), oldIndex);
                    } else {
                        const unsigned f = DigitMask(w);
                        int g = 0;
                        unsigned list = 0;
                        for (char c : e) {
                            const unsigned bit = DigitBit(c);
                            if (!(f & bit)) continue;
                            if (Fresh(static_cast<unsigned>(c - '0'), oldIndex)) ++g;
                            if (g > 0) list |= bit;
                        }
                        if (g >= 1) {
                            hit = true;
                            TakeSteps(list);
                        }
                    }
                }
            }
        }
        // Every draw, accepted or not, is an occurrence for the later gaps.
        if constexpr (Mode == 2) {
            last.Set(DigitMask(w), j);
            five[j - jFirst] = IsFiveDigits(r) ? 1 : 0;
        }
        if constexpr (Mode == 1) {
            TDigits g;
            prevFive = DecodeNumber(r, g);
            prevSet = prevFive ? W::DigitSet(g) : 0;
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
        case 2:
            return k2[count - 1];
        case 3:
            return k3[count - 1];
        case 4:
            return k4[count - 1];
        case 5:
            return k5[count - 1];
        default:
            return 0.0f;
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
void TDataFile::RunPass(Rule& ruleIn) {
    const int n = m_his.getCount();
    const int jFirst = std::max(0, n - kPassDraws);
    DQS.resize(kPassDraws);
    MsMem.resize(static_cast<std::size_t>(n - jFirst) * RecSize);
    m_iWjPer = 0;

    // The rule works on a local copy: the record stores cannot alias it, so
    // its state stays in registers.
    Rule rule = ruleIn;
    const TDrawRec* base = n > 0 ? m_his.getRec(0) : nullptr;
    std::uint8_t* out = MsMem.data();
    float* dqs = DQS.data();
    TIssueReader issues;
    float v = 50.0f;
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
            TDigits g;
            bool hit;
            float draw;
            if (DecodeNumber(r, g)) [[likely]] {
                if (!rule.Fast(g, j, hit)) continue;
                draw = static_cast<float>(g.value);
            } else {
                if (!rule.Step(r, j, hit)) continue;
                draw = ParseDraw(r.number());
            }
            TDataRec rec;
            rec.Issue = issues.Read(r);
            rec.Open = v;
            rec.Draw = draw;
            // v - down is v + (-down) to the bit; the step is chosen without a
            // branch on the hit.
            const std::uint32_t pick = 0u - static_cast<std::uint32_t>(hit);
            const std::uint32_t delta =
                (std::bit_cast<std::uint32_t>(rule.up) & pick) | (std::bit_cast<std::uint32_t>(-rule.down) & ~pick);
            v = v + std::bit_cast<float>(delta);
            hits += hit;
            rec.Close = v;
            rec.High = std::max(rec.Open, rec.Close);
            rec.Low = std::min(rec.Open, rec.Close);
            *dqs++ = v;
            std::memcpy(out, &rec, RecSize);
            out += RecSize;
        }
        segHits[static_cast<std::size_t>(s)] += hits;
        rule.EndSegment(s);
    }
    ruleIn = rule;
    const int k = static_cast<int>(dqs - DQS.data()) - 1;  // the last entry written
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
    auto pct = [](int c, int size) { return static_cast<double>(RoundTo1(static_cast<long double>(c) / size * 100)); };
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

void TDataFile::RefreshHmSeries() {
    RunHmPass();
}

void TDataFile::RunHmPass() {
    const int stars = m_hmStars, way = m_hmWay;
    const TSteps st = StepsOf(TheoryMiss(stars, objhx));
    m_iZrper = st.zr;
    m_iMaxYl = 0;
    ClearDm();
    const TWaySpan span = WaySpan(stars, way);
    WithWay(span, [&](auto w) {
        HmRule<decltype(w)> rule{&objhx, stars, way, span, st.up, st.down, st.zr};
        rule.dmSeg = &m_dmSeg;
        RunPass(rule);
        m_iMaxYl = std::max(rule.maxRun, rule.run);
    });
    if (RecordCount() > 0) m_dmTheory = TheoryPercent(stars);
    ScanOmission(stars, way);
}

void TDataFile::BuildHzSeries(int stars, int way, int sum) {
    static constexpr float kQ[] = {0.9f, 0.944f, 0.954f, 0.974f, 0.978f};
    const float q = stars >= 1 && stars <= 5 ? kQ[stars - 1] : 1.0f;
    const TSteps st = StepsOf(q);
    const TWaySpan span = WaySpan(stars, way);
    WithWay(span, [&](auto w) {
        HzRule<decltype(w)> rule{span, sum, st.up, st.down, st.zr};
        RunPass(rule);
    });
}

void TDataFile::BuildKdSeries(int stars, int way, int span) {
    const TSteps st = StepsOf(0.9f);
    const TWaySpan ws = WaySpan(stars, way);
    WithWay(ws, [&](auto w) {
        KdRule<decltype(w)> rule{ws, stars, span, st.up, st.down, st.zr};
        RunPass(rule);
    });
}

void TDataFile::BuildYlSeries(int stars, int way, int b) {
    const int n = m_his.getCount();
    const TWaySpan span = WaySpan(stars, way);
    auto build = [&](auto w, auto mode) {
        YlRule<decltype(w), decltype(mode)::value> rule;
        rule.base = n > 0 ? m_his.getRec(0) : nullptr;
        rule.n = n;
        rule.stars = stars;
        rule.b = b;
        rule.span = span;
        for (int c = 0; c <= 5; ++c) rule.byCount[static_cast<std::size_t>(c)] = StepsOf(YlMiss(stars, c));
        const TSteps first = stars == 1 ? StepsOf(0.9f) : rule.byCount[0];
        rule.up = first.up;
        rule.down = first.down;
        rule.zr = first.zr;
        rule.jFirst = std::max(0, n - kPassDraws);
        m_fiveScratch.assign(static_cast<std::size_t>(n - rule.jFirst), 0);
        rule.five = m_fiveScratch.data();
        rule.Init();
        RunPass(rule);
    };
    WithWay(span, [&](auto w) {
        if (b >= 2)
            build(w, std::integral_constant<int, 2>{});
        else if (b == 1)
            build(w, std::integral_constant<int, 1>{});
        else
            build(w, std::integral_constant<int, 0>{});
    });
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
    return sizeof(TDataFile) + objhx.HeapBytes() + listBytes(SLYIL) + listBytes(SLTemp) + FStockName.capacity() +
           m_fiveScratch.capacity();
}

}  // namespace cf
