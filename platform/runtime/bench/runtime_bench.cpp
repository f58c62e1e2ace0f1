// Costs of the hot paths: the CDU pages format and parse numbers on every
// frame and every key press.

#include <benchmark/benchmark.h>

#include "platform/runtime/checked_int.h"
#include "platform/runtime/fixed_array.h"
#include "platform/runtime/number_text.h"

namespace {

// The value grows by 0.01 each pass so that the digits keep changing, and DoNotOptimize keeps the
// unused result from being removed.
void BM_FormatDouble(benchmark::State& state) {
    double v = 59.96;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rt::format(v, "00.0", '.'));
        v += 0.01;
    }
}
BENCHMARK(BM_FormatDouble);

// Starts with three digits for a four-digit pattern and grows past 1000 after 68 passes.
void BM_FormatInteger(benchmark::State& state) {
    std::int64_t v = 932;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rt::format(v, "0000", '.'));
        ++v;
    }
}
BENCHMARK(BM_FormatInteger);

// The text has a space at each end, so the cost of handling them is included.
void BM_TextToDouble(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(rt::text_to_double(" 12345.678 ", '.'));
}
BENCHMARK(BM_TextToDouble);

void BM_TextToLong(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(rt::text_to_long("35000", '.'));
}
BENCHMARK(BM_TextToLong);

// The array is filled outside the timed loop. Each addition widens an Int16 to Int32 and checks
// the sum, which ends at 4950.
void BM_CheckedInt16Sum(benchmark::State& state) {
    rt::FixedArray<rt::Int16, 100> a{};
    for (int i = 0; i < 100; ++i) a[i] = static_cast<std::int16_t>(i);
    for (auto _ : state) {
        rt::Int32 sum = 0;
        for (int i = 0; i < 100; ++i) sum += a[i];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CheckedInt16Sum);

}  // namespace

BENCHMARK_MAIN();
