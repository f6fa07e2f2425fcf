#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace corvale {

// The threads a parallel step may use: the processors this process may run on, at most 16,
// or the number in CORVALE_THREADS when that is set (1 runs every step on the calling
// thread). Results never depend on it: every step below puts each chunk's result in its
// own place.
std::size_t parallelThreadCount();
// For tests: overrides the count until it is set again; 0 returns to the default.
void setParallelThreadCount(std::size_t count);

// Lets the C library's heaps grow in large steps: threads that each allocate a million small
// names otherwise spend their time queueing for the kernel's lock on the address space,
// which every growth step takes. Process-wide; programs that list large archives call it
// once at start.
void growHeapsInLargeSteps();

// Calls work(chunk) once for every chunk in [0, chunks), on up to parallelThreadCount()
// threads with the caller among them, and returns when all are done. The first exception a
// chunk throws is rethrown here once the others have finished; chunks not yet started are
// skipped then.
void parallelForChunks(std::size_t chunks, const std::function<void(std::size_t chunk)>& work);

// Calls work(part) for every part in [0, parts) on other threads while `meanwhile` runs on
// the calling thread, and returns when both are done (rethrowing what `meanwhile` threw).
// Without other threads the parts run first. `work` must not throw.
void runAlongside(std::size_t parts, const std::function<void(std::size_t part)>& work, const std::function<void()>& meanwhile);

// Calls produce(chunk, text) on worker threads and consume(text) on the calling thread in
// chunk order, with a bounded number of chunks done ahead of the one being consumed: large
// outputs are formatted in parallel and still written in order, with little held at once.
void forEachChunkInOrder(std::size_t chunks, const std::function<void(std::size_t chunk, std::string& text)>& produce,
                         const std::function<void(std::string& text)>& consume);

// Sorts as std::stable_sort does, and to the same order whatever the number of threads: a
// large list is sorted in consecutive pieces on several threads, which are then merged
// pairwise, the earlier piece first among equals. `less` is called from several threads.
template <typename T, typename Less>
void parallelStableSort(std::vector<T>& values, Less less)
{
    constexpr std::size_t smallestPiece = 16384;
    const std::size_t pieces = std::min(parallelThreadCount(), values.size() / smallestPiece);
    if (pieces <= 1) {
        std::stable_sort(values.begin(), values.end(), less);
        return;
    }
    std::vector<std::size_t> bounds(pieces + 1);
    for (std::size_t piece = 0; piece <= pieces; ++piece)
        bounds[piece] = values.size() * piece / pieces;
    const auto at = [&](std::size_t piece) { return values.begin() + static_cast<std::ptrdiff_t>(bounds[std::min(piece, pieces)]); };
    parallelForChunks(pieces, [&](std::size_t piece) { std::stable_sort(at(piece), at(piece + 1), less); });
    for (std::size_t width = 1; width < pieces; width *= 2) {
        const std::size_t merges = (pieces + 2 * width - 1) / (2 * width);
        parallelForChunks(merges, [&](std::size_t merge) {
            const std::size_t first = merge * 2 * width;
            if (first + width < pieces)
                std::inplace_merge(at(first), at(first + width), at(first + 2 * width), less);
        });
    }
}

}  // namespace corvale
