// Peak detection and smoothing on signals of a million samples: a noisy projection
// profile of text lines (many small extrema), the same with gaps of missing samples,
// and signals that defeat scanning from every extremum (long flat runs; valleys with
// no peak to their left).

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench_support.h"
#include "qktoolbox.h"

namespace {

constexpr int kSamples = 1000000;

// Text lines of ink counts: 40 samples of three strokes (three peaks, two valleys)
// over a base, then 20 nearly blank samples; one sample in fifty carries noise, and
// when asked one in a thousand is missing. About 55000 valleys and as many peaks, so
// that every extremum fits into one array.
std::vector<int> NoisyProfile(bool with_gaps) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> noise(-4, 4);
    std::uniform_int_distribution<int> per_mille(0, 999);
    std::vector<int> signal(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        const int in_line = i % 60;
        int ink = 2;
        if (in_line < 40) {
            const int in_stroke = in_line % 14;
            ink = 200 + 30 * (in_stroke < 7 ? in_stroke : 14 - in_stroke);
        }
        const int chance = per_mille(rng);
        if (chance < 20) ink += noise(rng);
        if (with_gaps && chance == 999) ink = QK_SIGNAL_MISSING;
        signal[i] = ink;
    }
    return signal;
}

// Runs of 1000 equal samples stepping up and down.
std::vector<int> FlatRuns() {
    std::vector<int> signal(kSamples);
    for (int i = 0; i < kSamples; ++i)
        signal[i] = (i / 1000) % 3;
    return signal;
}

// Negative valleys with missing samples between them and no peak anywhere (no sample
// rises above the missing mark): every valley's left neighbour is the first missing
// sample of the signal, at the end of a scan over everything before it.
std::vector<int> ValleysWithoutPeaks() {
    std::vector<int> signal(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        const int in_period = i % 17;
        signal[i] = in_period == 16 ? QK_SIGNAL_MISSING : in_period == 15 ? -6 : -5;
    }
    return signal;
}

void Find(benchmark::State& state, std::vector<int> signal, unsigned short options) {
    int found = 0;
    for (auto _ : state) {
        _qk_peak_array* array = QKPeakArrayFind(signal.data(), kSamples, 0, kSamples, options);
        benchmark::DoNotOptimize(array);
        found = QKPeakArrayGetPeakNumber(array);
        QKPeakArrayFree(array);
    }
    state.counters["extrema"] = found;
    state.counters["samples/s"] =
        benchmark::Counter(kSamples, benchmark::Counter::kIsIterationInvariantRate);
}

// Walks every strict extremum of either kind one at a time.
void Walk(benchmark::State& state, std::vector<int> signal) {
    int found = 0;
    for (auto _ : state) {
        found = 0;
        _qk_peak* peak = QKPeakFind(signal.data(), kSamples, 0, QK_PEAK_VALLEY | QK_PEAK_PEAK);
        while (peak) {
            ++found;
            _qk_peak* next =
                QKPeakFindNext(signal.data(), kSamples, QK_PEAK_VALLEY | QK_PEAK_PEAK, peak);
            QKPeakFree(peak);
            peak = next;
        }
    }
    state.counters["extrema"] = found;
    state.counters["samples/s"] =
        benchmark::Counter(kSamples, benchmark::Counter::kIsIterationInvariantRate);
}

void Smooth(benchmark::State& state, std::vector<int> original, unsigned short tolerance) {
    std::vector<int> signal;
    for (auto _ : state) {
        state.PauseTiming();
        signal = original;
        state.ResumeTiming();
        QKArrayRemoveSmallPeak(signal.data(), kSamples, tolerance);
        benchmark::ClobberMemory();
    }
    _qk_peak_array* left = QKPeakArrayFind(signal.data(), kSamples, 0, kSamples, 0x8C00);
    state.counters["valleys_left"] = QKPeakArrayGetPeakNumber(left);
    QKPeakArrayFree(left);
    state.counters["samples/s"] =
        benchmark::Counter(kSamples, benchmark::Counter::kIsIterationInvariantRate);
}

void RegisterAll() {
    const std::vector<int> noisy = NoisyProfile(false);
    const std::vector<int> gaps = NoisyProfile(true);
    const std::vector<int> flat = FlatRuns();
    const std::vector<int> lonely = ValleysWithoutPeaks();
    struct FindCase {
        const char* name;
        const std::vector<int>& signal;
        unsigned short options;
    };
    const FindCase finds[] = {
        {"Find/noisy/valleys_strict", noisy, QK_PEAK_VALLEY | QK_PEAK_STRICT},
        {"Find/noisy/peaks", noisy, QK_PEAK_PEAK},
        {"Find/noisy_with_gaps/valleys_strict", gaps, QK_PEAK_VALLEY | QK_PEAK_STRICT},
        {"Find/flat_runs/valleys", flat, QK_PEAK_VALLEY},
        {"Find/valleys_without_peaks", lonely, QK_PEAK_VALLEY | QK_PEAK_STRICT},
    };
    for (const FindCase& c : finds)
        benchmark::RegisterBenchmark(c.name, Find, c.signal, c.options)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Walk/noisy", Walk, noisy)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Walk/flat_runs", Walk, flat)->Unit(benchmark::kMillisecond);
    for (unsigned short tolerance : {1, 3, 10})
        benchmark::RegisterBenchmark(
            ("Smooth/noisy/tolerance_" + std::to_string(tolerance)).c_str(), Smooth, noisy,
            tolerance)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Smooth/noisy_with_gaps/tolerance_3", Smooth, gaps,
                                 static_cast<unsigned short>(3))
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAll();
    return RunRegisteredBenchmarks(argc, argv);
}
