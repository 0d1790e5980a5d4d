// Loading the 64 KB sample object file into the window (read, decompile with
// tidy, fill the text area and paint it) beside decompiling it alone: filling
// the text area should cost no more than decompiling.

#include <cstdlib>

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "app/main_form.h"
#include "common/file_io.h"
#include "decompiler/decompile.h"
#include "decompiler/sample_object_file.h"

namespace {

const QZByteArray& Sample64K()
{
    static const QZByteArray sample = [] {
        SampleOptions options;
        options.size = 64 * 1024;
        return GenerateObjectFile(options);
    }();
    return sample;
}

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "quorble-window-bench";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(argc, argv);
}

void BM_Decompile64KTidy(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Decompile(Sample64K(), false, true));
}
BENCHMARK(BM_Decompile64KTidy)->Unit(benchmark::kMillisecond);

void BM_LoadIntoWindow64KTidy(benchmark::State& state)
{
    EnsureApplication();
    QTemporaryDir directory;
    const QString path = directory.filePath("O.BENCH");
    WriteFileAtomically(path.toStdString(), Sample64K());
    TQZMainForm window;
    window.show();
    for (auto _ : state) {
        window.FormDropFiles({path});
        QApplication::processEvents();
    }
    state.counters["lines"] = static_cast<double>(Decompile(Sample64K(), false, true).size());
}
BENCHMARK(BM_LoadIntoWindow64KTidy)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
