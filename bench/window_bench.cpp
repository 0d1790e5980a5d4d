// Loading an object file into the window (read, decompile with tidy, fill the
// text area, colour and paint it) beside decompiling it alone, with the
// colours on and off in the same run. Filling the text area should cost no
// more than decompiling, and the colours little beside it.
//
// The worst case is measured once a run: the object file whose tidied text
// is the largest any file within the 16-bit address range gives. Run it
// alone under /usr/bin/time -v for its peak memory (QT_QPA_PLATFORM=offscreen
// /usr/bin/time -v build/bin/quorble-window-bench --benchmark_filter=Backward).

#include <cstdlib>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include "app/main_form.h"
#include "app/script_colourer.h"
#include "common/file_io.h"
#include "decompiler/decompile.h"
#include "testing/sample_object_file.h"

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

// Drops the file on a shown window, with its colours on or off (the
// benchmark's argument), until the window has painted it.
void LoadIntoWindow(benchmark::State& state, const QZByteArray& data)
{
    EnsureApplication();
    QTemporaryDir directory;
    const QString path = directory.filePath("O.BENCH");
    WriteFileAtomically(path.toStdString(), data);
    TQZMainForm window;
    if (state.range(0) == 0)
        delete window.findChild<ScriptColourer*>();
    window.show();
    for (auto _ : state) {
        window.FormDropFiles({path});
        QApplication::processEvents();
    }
    const QTextDocument* document = window.findChild<QPlainTextEdit*>("OutputDisplay")->document();
    state.counters["lines"] = document->blockCount();
    // Those the window coloured: the ones it showed, when colours are on.
    int coloured = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        coloured += block.layout()->formats().isEmpty() ? 0 : 1;
    state.counters["coloured"] = coloured;
}

void BM_LoadIntoWindow64KTidy(benchmark::State& state)
{
    LoadIntoWindow(state, Sample64K());
}
BENCHMARK(BM_LoadIntoWindow64KTidy)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadIntoWindowBackwardBranches(benchmark::State& state)
{
    LoadIntoWindow(state, BackwardBranchFile(false, SixteenBitFileSize(false)));
}
BENCHMARK(BM_LoadIntoWindowBackwardBranches)
    ->ArgName("colour")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
