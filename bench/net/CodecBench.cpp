// Throughput of the receive path: frames cut out of socket-sized reads,
// and the decoding of the messages they carry.
#include "net/FrameCodec.h"
#include "net/MsgCodec.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace cf::net;

namespace {

std::string drawPushStream(int frames) {
    std::string stream;
    for (int i = 0; i < frames; ++i)
        encodeFrame(buildDrawPush("20190101" + std::to_string(100 + i % 900) + ",37251"), stream);
    return stream;
}

}  // namespace

// Many small frames delivered in 4 KiB reads.
static void BM_FeedSmallFrames(benchmark::State& state) {
    const std::string stream = drawPushStream(10000);
    const std::size_t chunk = 4096;
    std::size_t delivered = 0;
    for (auto _ : state) {
        FrameDecoder dec;
        for (std::size_t at = 0; at < stream.size(); at += chunk)
            dec.feed(std::string_view(stream).substr(at, chunk), [&](std::string_view p) { delivered += p.size(); });
    }
    benchmark::DoNotOptimize(delivered);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream.size()));
}
BENCHMARK(BM_FeedSmallFrames);

// One history reply of 10000 draws (the largest message in practice), in
// 64 KiB reads, then decoded.
static void BM_HistoryReply(benchmark::State& state) {
    std::vector<std::string> draws;
    for (int i = 0; i < 10000; ++i) draws.push_back("2019" + std::to_string(1010000000 + i) + ",37251");
    const std::string frame = encodeFrame(buildHistoryReply(draws));
    const std::size_t chunk = 65536;
    std::size_t entries = 0;
    for (auto _ : state) {
        FrameDecoder dec;
        for (std::size_t at = 0; at < frame.size(); at += chunk)
            dec.feed(std::string_view(frame).substr(at, chunk), [&](std::string_view p) {
                if (auto m = MsgReader::parse(p)) entries += readHistoryReply(*m).size();
            });
    }
    benchmark::DoNotOptimize(entries);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(frame.size()));
}
BENCHMARK(BM_HistoryReply)->Unit(benchmark::kMillisecond);

// A maximal frame arriving in 64 KiB reads.
static void BM_FeedLargestFrame(benchmark::State& state) {
    const std::string frame = encodeFrame(std::string(kMaxFramePayload, 'x'));
    const std::size_t chunk = 65536;
    for (auto _ : state) {
        FrameDecoder dec;
        std::size_t n = 0;
        for (std::size_t at = 0; at < frame.size(); at += chunk)
            dec.feed(std::string_view(frame).substr(at, chunk), [&](std::string_view p) { n += p.size(); });
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(frame.size()));
}
BENCHMARK(BM_FeedLargestFrame)->Unit(benchmark::kMillisecond);
