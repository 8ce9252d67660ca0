// Saving a large settings store, as one setting command does it.
//   BM_SetAndSave/40000: open a "soft.dll" of 40,000 entries, change one
//   setting, save ("Run.db" and "soft.dll" rewritten), close

#include "platform/FileIo.h"
#include "shell/settings/MyPara.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

std::filesystem::path settingsDir(int entries) {
    const auto dir = std::filesystem::temp_directory_path() / ("cf-bench-settings-" + std::to_string(entries));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string plain = "[config]\r\n";
    for (int i = 0; i < entries; ++i) plain += "key" + std::to_string(i) + "=value" + std::to_string(i) + "\r\n";
    cf::writeFileAtomically(dir / cf::TMyPara::EncryptedName,
                            cf::TMyPara::Encrypt({plain.begin(), plain.end()}, CF_SETTINGS_KEY));
    return dir;
}

void BM_SetAndSave(benchmark::State& state) {
    const auto dir = settingsDir(static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        cf::TMyPara para(dir);
        para.SetPara("txdm", std::to_string(++n));
        para.Save();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SetAndSave)->Arg(1000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
