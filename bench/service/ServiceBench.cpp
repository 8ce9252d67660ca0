// The cost of a refused web login, for a known name with a wrong password and
// for a name that does not exist: the two should take the same time, so
// that the answer's timing does not tell which names exist.
//   BM_LoginRefused/0: a known name, a wrong password
//   BM_LoginRefused/1: an unknown name

#include "service/Credentials.h"
#include "service/Stamps.h"
#include "service/Store.h"
#include "service/WebApi.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <climits>
#include <filesystem>

namespace {

void BM_LoginRefused(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("cf-bench-service-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        cf::service::Store store((dir / "s.db").string());
        store.addAccount("tester", cf::service::hashPassword("pass1234"));
        cf::service::WebApiConfig config;
        config.freeLoginFailures = INT_MAX;  // every attempt is checked
        const std::int64_t now = 1765585200;
        cf::service::WebApi api(
            store, config, [&] { return now; }, [] { return 1u; });
        const std::string s = cf::service::makeStamp(now, 1);
        const std::string params =
            (state.range(0) ? "nobody" : "tester") + std::string("|wrong999|5|") + s + "|" + s + "|1";
        for (auto _ : state) benchmark::DoNotOptimize(api.serverData(params));
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_LoginRefused)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
