// SPDX-License-Identifier: MIT
// The helpers that search ahead: their copies of the table, their tasks and their threads.

#include "solver/SearchAhead.hpp"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <new>
#include <vector>

#include "solver/DistanceCounts.hpp"
#include "solver/DistanceLedger.hpp"
#include "solver/Search.hpp"
#include "solver/Tuning.hpp"

namespace spanfold {

// A helper's own table of counts, solutions it does not keep, generator and search.
template <typename Counts>
struct SearchAhead<Counts>::Helper {
    Helper(const Counts& from, const DistanceLedger<Counts>& ledger, std::uint32_t pointCount,
           const SolveSettings& mainSettings, SubtreeTable& table, SearchAhead& crew)
        : counts(from, Search<Counts>::roomFor(pointCount)),
          // Without limits and without a listener: a helper searches its subtrees to the end.
          settings{.table = mainSettings.table, .lookup = mainSettings.lookup},
          random(0) {
        ledger.giveBackInto(counts);
        solutions.pointCount = pointCount;
        search = std::make_unique<Search<Counts>>(counts, solutions, random, settings, &table,
                                                  &crew, Search<Counts>::Role::helper);
    }

    Counts counts;
    SolveSettings settings;
    RandomGenerator random;  // orders the helper's own trials, which change no summary
    SolutionSet solutions;   // stays empty: a helper counts complete nodes, and stores none
    std::unique_ptr<Search<Counts>> search;
    // The helper's expansions, and those in tasks the node limit cut.
    std::uint64_t expansions = 0;
    std::uint64_t cutExpansions = 0;
};

template <typename Counts>
SearchAhead<Counts>::SearchAhead(unsigned helpers, std::uint32_t pointCount,
                                 const SolveSettings& settings, SubtreeTable& table)
    : helperCount_(helpers),
      pointCount_(pointCount),
      settings_(settings),
      table_(table),
      watch_(settings.threads.wallClock, settings.threads.threadClock) {}

template <typename Counts>
SearchAhead<Counts>::~SearchAhead() {
    stop();
}

template <typename Counts>
void SearchAhead<Counts>::start(const Counts& counts,
                                const DistanceLedger<Counts>& ledger) noexcept {
    if (started() || givenUp() || helperCount_ == 0) return;
    table_.share();
    if (!table_.shared()) return;
    // No memory or no thread for more: those that started help; the search goes on.
    try {
        for (unsigned i = 0; i < helperCount_; ++i) {
            helpers_.push_back(
                std::make_unique<Helper>(counts, ledger, pointCount_, settings_, table_, *this));
        }
    } catch (...) {
    }
    // Under the lock, so that no helper gives up before they are all counted.
    const MutexLock lock(mutex_);
    try {
        for (auto& helper : helpers_) {
            threads_.emplace_back([this, &helper] { work(*helper); });
        }
    } catch (...) {
    }
    helpersLeft_ = static_cast<unsigned>(threads_.size());
}

namespace {

// Where the open level `serial` stands in a frontier's open levels, ascending in serials, or
// their end.
std::vector<Frontier::Open>::const_iterator findOpen(const std::vector<Frontier::Open>& open,
                                                     std::uint64_t serial) noexcept {
    const auto at = std::lower_bound(
        open.begin(), open.end(), serial,
        [](const Frontier::Open& level, std::uint64_t s) { return level.serial < s; });
    return at != open.end() && at->serial == serial ? at : open.end();
}

}  // namespace

template <typename Counts>
void SearchAhead<Counts>::publish() noexcept {
    if (!mutex_.try_lock()) return;
    const MutexLock lock(mutex_, std::adopt_lock);
    ++publishes_;
    openPublished_ += draft_.open.size();
    std::swap(published_, draft_);
    assert(std::is_sorted(
        published_.open.begin(), published_.open.end(),
        [](const Frontier::Open& a, const Frontier::Open& b) { return a.serial < b.serial; }));
    // The levels taken that no longer stand open never will again: their serials go, so that
    // the helpers' scans of taken_ stay as short as the frontier.
    const std::vector<Frontier::Open>& open = published_.open;
    std::erase_if(taken_,
                  [&open](std::uint64_t serial) { return findOpen(open, serial) == open.end(); });
    changed_.notify_all();
}

template <typename Counts>
bool SearchAhead<Counts>::overtaken(std::uint64_t serial) const noexcept {
    const MutexLock lock(mutex_);
    return overtakenLocked(serial);
}

template <typename Counts>
bool SearchAhead<Counts>::overtakenLocked(std::uint64_t serial) const noexcept {
    return over_ || findOpen(published_.open, serial) == published_.open.end();
}

template <typename Counts>
bool SearchAhead<Counts>::takenLocked(std::uint64_t serial) const noexcept {
    return std::binary_search(taken_.begin(), taken_.end(), serial);
}

template <typename Counts>
bool SearchAhead<Counts>::untakenLocked() const noexcept {
    for (const Frontier::Open& open : published_.open) {
        if (!takenLocked(open.serial)) return true;
    }
    return false;
}

template <typename Counts>
void SearchAhead<Counts>::waitForHelpers() noexcept {
    if (threads_.empty()) return;
    MutexLock lock(mutex_);
    // Helpers that could not start leave the open levels to the search; helpers that gave up
    // leave them all.
    while (!noneLeft_.load(std::memory_order_relaxed) && (busy_ != 0 || untakenLocked())) {
        changed_.wait_for(lock, std::chrono::milliseconds(1));
    }
}

template <typename Counts>
bool SearchAhead<Counts>::nextTask(Frontier::Open& task, PointList& prefix,
                                   std::uint32_t& nodesLeft) {
    MutexLock lock(mutex_);
    while (!over_) {
        // The open levels stand shallowest first; the search reaches them deepest first. Of
        // those no helper has, the deepest within the depth limit is the nearest that may be
        // large enough; when all lie deeper, the shallowest.
        const Frontier::Open* chosen = nullptr;
        for (const Frontier::Open& open : published_.open) {
            if (takenLocked(open.serial)) continue;
            if (chosen == nullptr || open.depth <= depthLimit_) chosen = &open;
        }
        if (chosen != nullptr) {
            // What may throw comes first: a helper that runs out of memory here has taken
            // nothing and counts as busy with nothing.
            prefix.assign(published_.points.begin(),
                          published_.points.begin() + static_cast<std::ptrdiff_t>(chosen->depth));
            taken_.insert(std::lower_bound(taken_.begin(), taken_.end(), chosen->serial),
                          chosen->serial);
            ++busy_;
            task = *chosen;
            // A task needs a node to start from, even when the search has none left: it is
            // overtaken at once then anyway.
            nodesLeft = std::max<std::uint32_t>(published_.nodesLeft, 1);
            return true;
        }
        // Nothing open that no helper has: wait for the search to move on.
        changed_.wait_for(lock, std::chrono::milliseconds(2));
    }
    return false;
}

template <typename Counts>
bool SearchAhead<Counts>::taskEnded(Helper& helper, bool overtaken, bool cut,
                                    std::uint64_t expansions) noexcept {
    expansions_.fetch_add(expansions, std::memory_order_relaxed);
    tasks_.fetch_add(1, std::memory_order_relaxed);
    helper.expansions += expansions;
    if (cut) {
        helper.cutExpansions += expansions;
        if (helper.cutExpansions * 2 >= helper.expansions) {
            helperLeft();
            return true;
        }
    }
    // A task the search overtook, or one larger than the search may visit, was too large for
    // the lead the helper had: the next lies deeper. A task finished in a few thousand
    // expansions was hardly worth setting up: the next may lie shallower, and so further
    // ahead.
    if (overtaken || cut) {
        ++depthLimit_;
    } else if (expansions < tuning::smallestHelperTask && depthLimit_ > 2) {
        --depthLimit_;
    }
    return false;
}

template <typename Counts>
void SearchAhead<Counts>::helperLeft() noexcept {
    if (--helpersLeft_ == 0) noneLeft_.store(true, std::memory_order_relaxed);
}

template <typename Counts>
void SearchAhead<Counts>::work(Helper& helper) noexcept {
    bool busy = false;  // with a task taken, counted in busy_
    try {
        Frontier::Open task{};
        PointList prefix;
        std::uint32_t nodesLeft = 0;
        std::uint32_t tasks = 0;
        const std::uint32_t failAt = settings_.threads.helperTaskOutOfMemory;
        while (nextTask(task, prefix, nodesLeft)) {
            busy = true;
            if (++tasks == failAt) throw std::bad_alloc();
            const std::uint64_t before = helper.search->expandedNodes();
            helper.search->runTask(prefix, task.candidate, task.serial, nodesLeft);
            bool givesUp = false;
            {
                const MutexLock lock(mutex_);
                --busy_;
                busy = false;
                // A task the search overtook was wound down as at a node limit: only one it
                // did not overtake was cut by the limit itself.
                const bool overtaken = overtakenLocked(task.serial);
                givesUp =
                    taskEnded(helper, overtaken, !overtaken && helper.search->cutByNodeLimit(),
                              helper.search->expandedNodes() - before);
            }
            changed_.notify_all();
            if (givesUp) return;
        }
    } catch (...) {
        // A helper that runs out of memory stops helping; the search does its task itself,
        // as it does when no helper is left.
        const MutexLock lock(mutex_);
        if (busy) --busy_;
        outOfMemory_ = true;
        helperLeft();
        changed_.notify_all();
    }
}

template <typename Counts>
bool SearchAhead<Counts>::keepHelping() noexcept {
    if (givenUp()) return false;
    if (noneLeft_.load(std::memory_order_relaxed)) {
        bool outOfMemory = false;
        {
            const MutexLock lock(mutex_);
            outOfMemory = outOfMemory_;
        }
        giveUp(outOfMemory ? GaveUp::noMemory : GaveUp::outOfReach);
        return false;
    }
    // A search that waits for its helpers (tests) leaves its core idle on purpose.
    if (settings_.threads.waitForHelpers || !watch_.starved()) return true;
    giveUp(GaveUp::noCore);
    return false;
}

template <typename Counts>
void SearchAhead<Counts>::giveUp(GaveUp why) noexcept {
    stop();
    table_.unshare();
    gaveUp_ = why;
}

template <typename Counts>
void SearchAhead<Counts>::stop() noexcept {
    {
        // Under the lock: a helper that found over_ unset under the lock is waiting on
        // changed_ by the time this can set it, and hears the call below.
        const MutexLock lock(mutex_);
        over_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

#define SPANFOLD_INSTANTIATE_SEARCH_AHEAD(Value, Count) \
    template class SearchAhead<DistanceCounts<Value, Count>>;
SPANFOLD_FOR_EACH_COUNTS(SPANFOLD_INSTANTIATE_SEARCH_AHEAD)
#undef SPANFOLD_INSTANTIATE_SEARCH_AHEAD

}  // namespace spanfold
