// SPDX-License-Identifier: MIT
// The shares of a placement's lookups and give-backs, and the per-owner logs and marks.

#include "solver/SharedLookups.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "memory/Pages.hpp"
#include "solver/DistanceCounts.hpp"
#include "solver/LookupPipeline.hpp"
#include "solver/Tuning.hpp"

namespace spanfold {

// Logs start without an entry block, which makeRoom supplies before the first take; marks and
// scratch get one slot per point here. Zero workers count as one, so shares_[0], which owed and
// moveInto read, always exists.
template <typename Counts>
SharedLookups<Counts>::SharedLookups(Counts& counts, unsigned workers, std::uint32_t pointCount,
                                     std::size_t perJob, bool measured, const SharingWatch& watch)
    : counts_(counts),
      workers_(workers == 0 ? 1 : workers),
      perJob_(perJob),
      shares_(workers_),
      measured_(measured),
      watch_(watch),
      processors_(watch.processors != 0 ? watch.processors : pages::availableProcessors()) {
    for (std::size_t c = 0; c < sizeClasses; ++c) {
        takes_[c] = SharingChooser(watch.jobs);
        giveBacks_[c] = SharingChooser(watch.jobs);
    }
    startWindow();
    for (Share& share : shares_) {
        share.marks.resize(pointCount);
        share.log = TakenLog<Index>(nullptr, share.marks.data(), pointCount);
        share.scratch.resize(pointCount);
    }
}

// Tried at most once: crewFailed_ keeps a failed start from being repeated at every large job, and
// callers must handle the null then returned.
template <typename Counts>
ForkJoin* SharedLookups<Counts>::crew() noexcept {
    if (crew_ == nullptr && !crewFailed_) {
        try {
            crew_ = std::make_unique<ForkJoin>(workers_);
        } catch (...) {
            crewFailed_ = true;  // the calling thread takes every share
        }
    }
    return crew_.get();
}

template <typename Counts>
void SharedLookups<Counts>::startWindow() noexcept {
    windowWall_ = watch_.wall();
    windowOthers_ = watch_.others();
}

// The chooser's two round counters are read before and after the job: a changed one tells that
// this job closed a round, and which way it went. A round won by sharing clears the lost streak
// and restarts the window.
template <typename Counts>
void SharedLookups<Counts>::finished(SharingChooser& chooser, bool shared, std::uint64_t lookups,
                                     bool whole) noexcept {
    const std::uint64_t won = chooser.roundsShared();
    const std::uint64_t lost = chooser.roundsAlone();
    chooser.finished(shared, lookups, whole);
    if (chooser.roundsShared() != won) {
        lostInARow_ = 0;
        startWindow();
        return;
    }
    if (chooser.roundsAlone() == lost || watch_.roundsLostToLeave == 0 ||
        ++lostInARow_ < watch_.roundsLostToLeave) {
        return;
    }
    const std::int64_t wall = watch_.wall();
    const std::int64_t others = watch_.others();
    // A machine that does not tell its load never makes sharing lost; a window too short to
    // tell waits for the next lost round.
    if (wall < 0 || others < 0 || windowWall_ < 0 || windowOthers_ < 0) return;
    // The streak and the window's start both stay as they are here, so the next lost round tests
    // the same window, grown longer.
    if (wall - windowWall_ < tuning::sharingLoadWindow) return;
    const double load =
        static_cast<double>(others - windowOthers_) / static_cast<double>(wall - windowWall_);
    if (load + static_cast<double>(workers_) > static_cast<double>(processors_) + 0.5) {
        lost_ = true;
    } else {
        startWindow();  // cores to spare: the rounds lost say nothing of the machine
    }
}

// How many distances fall to each owner is unknown beforehand, so every log gets room for all
// `extra`. With room 1000, end 900 and extra 200, 1100 entries are needed and doubling gives 2000,
// capped at the table's total.
template <typename Counts>
void SharedLookups<Counts>::makeRoom(std::size_t extra) {
    for (Share& share : shares_) {
        if (share.log.end() + extra <= share.room) continue;
        const std::size_t room =
            std::min(std::max(2 * share.room, share.log.end() + extra), counts_.total());
        share.entries.grow(room * sizeof(Index));
        share.room = room;
        share.log.moveTo(share.entries.template as<Index>());
    }
}

// A placement that misses the input returns false before anything is given back, so the debt
// stands for the next try. Otherwise each log is paid back to its owedTo mark before any log
// begins again, as take requires.
template <typename Counts>
bool SharedLookups<Counts>::begin(const PointList& points, Position p) noexcept {
    if (owed()) {
        if (missesTheInput(counts_, points, p)) return false;
        giveBack([](const TakenLog<Index>& log) { return log.owedTo(); });
        for (Share& share : shares_) share.log.settled();
    }
    for (Share& share : shares_) share.log.begin();
    return true;
}

template <typename Counts>
void SharedLookups<Counts>::giveBackPending() noexcept {
    giveBack([](const TakenLog<Index>& log) { return log.pending(); });
}

template <typename Counts>
void SharedLookups<Counts>::commit() noexcept {
    for (Share& share : shares_) share.log.commit();
}

template <typename Counts>
void SharedLookups<Counts>::release() noexcept {
    for (Share& share : shares_) share.log.oweFromLast();
}

template <typename Counts>
void SharedLookups<Counts>::giveBackInto(Counts& copy) const noexcept {
    for (const Share& share : shares_) {
        share.log.forEachTaken([&copy](Index i) { ++copy.count(i); });
    }
}

template <typename Counts>
void SharedLookups<Counts>::moveInto(TakenLog<Index>& log) const noexcept {
    assert(!owed() && log.end() == 0 && log.placed() == 0);
    const std::size_t placed = shares_[0].log.placed();
    Index* const entries = log.entries();
    std::size_t end = 0;
    // Point k's entries lie between marks k and k + 1 in every log, the last point's up to the
    // log's end. If owner 0 took 3 for the first point and owner 1 took 2, the target holds those
    // 5 together and the second point starts at 5. The caller must have given `log` room for all
    // entries.
    for (std::size_t k = 0; k < placed; ++k) {
        log.begin();
        for (const Share& share : shares_) {
            assert(share.log.pending() == share.log.end());
            const std::size_t stop = k + 1 < placed ? share.log.mark(k + 1) : share.log.end();
            const Index* const from = share.log.entries();
            end = static_cast<std::size_t>(
                std::copy(from + share.log.mark(k), from + stop, entries + end) - entries);
            log.setEnd(end);
        }
        log.commit();
    }
}

// On false, the entries taken so far stay pending in the logs, for giveBackPending to undo.
template <typename Counts>
bool SharedLookups<Counts>::take(const PointList& points, Position p, std::size_t from,
                                 std::size_t stop) {
    assert(!owed());
    if (stop <= from) return true;
    // Comes before any lookup because growing can throw, and the workers write to their logs
    // without checking for room.
    makeRoom(stop - from);
    auto taken = [this](Distance d, Index i) { logTaken(d, i); };
    const std::size_t rest = stop - 1 - from;  // points[from] up to points[stop - 2]
    ForkJoin* const crew = rest >= perJob_ ? this->crew() : nullptr;
    if (crew == nullptr) return takeLatestThenPipelined(counts_, points, p, from, stop, taken);
    // The latest point alone, on this thread: most placements that fail, fail there.
    if (!takeOne(counts_, distanceBetween(p, points[stop - 1]), taken)) return false;
    SharingChooser& chooser = takes_[sizeClass(rest)];
    const bool shared = !measured_ || chooser.share();
    if (!shared) {
        // Even alone, entries go through logTaken to their owner's log, since a later shared
        // give-back relies on each log holding only its owner's values.
        const bool fits = lookUpAndTake(
            counts_, rest, [&](std::size_t j) { return distanceBetween(p, points[stop - 2 - j]); },
            taken);
        if (measured_) finished(chooser, false, rest, fits);
        return fits;
    }
    // Each worker works out every distance, keeps those it owns, and takes them.
    std::atomic<bool> failed{false};
    auto job = [&](unsigned w) {
        Share& share = shares_[w];
        Distance* const own = share.scratch.data();
        std::size_t owned = 0;
        // The slot is written every time but kept only when owned, without a branch: of 7, 9, 4
        // with 9 owned elsewhere, 4 overwrites 9 and owned ends at 2.
        for (std::size_t j = from; j + 1 < stop; ++j) {
            const Distance d = distanceBetween(p, points[j]);
            own[owned] = d;
            owned += owner(d) == w ? 1 : 0;
        }
        Index* const log = share.log.entries();
        std::size_t logged = share.log.end();
        const bool fits = lookUpAndTake(
            counts_, owned, [own](std::size_t k) { return own[k]; },
            [log, &logged](Distance, Index i) { log[logged++] = i; });
        // Stored on failure too, so that what this worker took before its miss can be given back.
        share.log.setEnd(logged);
        // A failure does not stop the other workers. Relaxed is enough, as the flag is read only
        // after run has returned with every share done.
        if (!fits) failed.store(true, std::memory_order_relaxed);
    };
    crew->run(job);
    const bool fits = !failed.load(std::memory_order_relaxed);
    if (measured_) finished(chooser, true, rest, fits);
    return fits;
}

// Sharing is decided by the entries past the marks in all logs together. Without a crew, or when
// sharing does not pay, the calling thread runs the same job for each owner in turn.
template <typename Counts>
template <typename MarkOf>
void SharedLookups<Counts>::giveBack(MarkOf markOf) noexcept {
    std::size_t entries = 0;
    for (const Share& share : shares_) entries += share.log.end() - markOf(share.log);
    ForkJoin* const crew = entries >= perJob_ ? this->crew() : nullptr;
    auto job = [this, &markOf](unsigned w) {
        TakenLog<Index>& log = shares_[w].log;
        log.giveBackFetchingAhead(markOf(log), counts_);
    };
    if (crew == nullptr) {
        for (unsigned w = 0; w < workers_; ++w) job(w);
        return;
    }
    SharingChooser& chooser = giveBacks_[sizeClass(entries)];
    const bool shared = !measured_ || chooser.share();
    if (shared) {
        crew->run(job);
    } else {
        for (unsigned w = 0; w < workers_; ++w) job(w);
    }
    if (measured_) finished(chooser, shared, entries);
}

#define SPANFOLD_INSTANTIATE_SHARED_LOOKUPS(Value, Count) \
    template class SharedLookups<DistanceCounts<Value, Count>>;
// The member definitions stand in this source file, so each counts type used elsewhere needs its
// instantiation here.
SPANFOLD_FOR_EACH_COUNTS(SPANFOLD_INSTANTIATE_SHARED_LOOKUPS)
#undef SPANFOLD_INSTANTIATE_SHARED_LOOKUPS

}  // namespace spanfold
