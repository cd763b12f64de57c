// Times one playback tick of the main view at 1920 pixels wide: UpdatePosition
// (readout and bar drawn into their back buffers, the window told what
// changed), and the same followed by a synchronous repaint of the view. Then
// counts the heap allocations of the drawing alone, with the view hidden so
// that Qt's repaint bookkeeping stays out of the count: once the glyphs of the
// readout are cached it should be none.
// Goal: under 1 ms a tick; with the sound's envelope drawn behind the bar, a
// tick costs what it costs without (the ratio of the two, side by side).
//   QT_QPA_PLATFORM=offscreen bench_position_bar

#include "answers/dictation_session.h"
#include "bench_support.h"
#include "test_world.h"
#include "view/child_view.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

// Every allocation, Qt's own included, goes through malloc, calloc or realloc.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
}

namespace {

std::atomic<long> g_allocations{0};

constexpr int kTicks = 2000;
constexpr MediaTime kTick = 110 * 10'000; // the frame's 110-ms timer
constexpr MediaTime kDuration = 80LL * 60 * kMediaTimePerSecond;

} // namespace

extern "C" void* malloc(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TestWorld world;
    DictationSession session;
    CChildView view(session);
    view.resize(1920, 1000);
    view.show();
    view.activateWindow();
    view.setFocus();
    QApplication::processEvents();
    view.OnMediaOpened(kDuration, false, std::nullopt);
    view.SetRange(kDuration / 4, kDuration / 2);
    view.UpdatePosition(0);
    view.repaint();

    // The same ticks without and with the sound's envelope drawn behind the bar.
    struct Series {
        std::vector<double> tick, tickAndPaint;
        long allocations[2] = {};
    };
    const auto measure = [&view](MediaTime position) {
        Series series;
        QElapsedTimer timer;
        for (int i = 0; i < kTicks; ++i) {
            position += kTick;
            timer.start();
            view.UpdatePosition(position);
            series.tick.push_back(timer.nsecsElapsed() / 1000.0);

            position += kTick;
            timer.start();
            view.UpdatePosition(position);
            view.repaint();
            series.tickAndPaint.push_back(timer.nsecsElapsed() / 1000.0);
        }
        view.hide();
        QApplication::processEvents();
        // The first pass may fill the glyph cache with a digit at a place it has
        // not been drawn yet; the second pass replays the same ticks.
        for (long& allocations : series.allocations) {
            const long before = g_allocations.load();
            for (int i = 0; i < kTicks; ++i)
                view.UpdatePosition(position + i * kTick);
            allocations = g_allocations.load() - before;
        }
        view.show();
        QApplication::processEvents();
        return series;
    };
    const Series plain = measure(kDuration / 4);
    Envelope envelope;
    for (MediaTime at = 0; at < kDuration; at += kEnvelopeBlock) {
        const auto level = static_cast<quint8>(128 + 100 * std::sin(at / 3e6));
        envelope.blocks.append({level, level});
    }
    envelope.complete = true;
    view.SetEnvelope(envelope);
    const Series wave = measure(kDuration / 4);

    for (const auto& [name, series] : {std::pair{"", &plain}, {"with the waveform, ", &wave}}) {
        std::printf("%stick (UpdatePosition):    median %.1f us\n", name, Median(series->tick));
        std::printf("%stick and window repaint:  median %.1f us\n", name,
                    Median(series->tickAndPaint));
        std::printf("%sallocations drawing %d ticks into the back buffers: %ld, replayed: %ld\n",
                    name, kTicks, series->allocations[0], series->allocations[1]);
    }
    std::printf("waveform / plain, tick and repaint: %.2f\n",
                Median(wave.tickAndPaint) / Median(plain.tickAndPaint));
    return 0;
}
