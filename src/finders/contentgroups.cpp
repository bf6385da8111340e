/*
 * Finds files with identical contents among the given store rows. Files of one size form a class,
 * with hard links counted once. Each file is hashed: whole if it is small, otherwise by its ends
 * first and then whole only where the ends agree. Impl runs the worker threads. Worker 0 prepares
 * the classes while the others wait on workCv_. Every worker then takes queued whole-file reads
 * before new first reads. The last read of a class's step, counted down in pending_, decides that
 * class, and the workers stop once classesLeft_ reaches zero. The free functions below turn the
 * results into progress text, a grid listing and keep-one marks.
 */
#include "finders/contentgroups.h"
#include "finders/duplines.h"
#include "platform/hugepages.h"
#include "platform/parallelwalk.h"
#include "platform/paths.h"
#include "shell/routines.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quillon {

namespace {

// A candidate's progress: hashGroups compares only candidates in the same state, so a Failed file
// never joins a group.
enum class Read : uint8_t { Pending, Ends, Whole, Failed };

// One file to read: the first of its paths (its store row) and what reading
// it gave.
struct Candidate {
    // The hash of the ends or of the whole file, as state says.
    ContentHash hash;
    uint32_t row = 0;
    // Index into classes_.
    uint32_t sizeClass = 0;
    Read state = Read::Pending;
};

// One size shared by two files or more; its candidates lie contiguous in candidates_, in device
// and inode order.
struct SizeClass {
    uint32_t first = 0; // into the candidates
    uint32_t count = 0;
    int64_t size = 0;
    // Set when size is at most wholeUpTo: the first read hashes the whole file, so a single step
    // decides the class.
    bool wholeAtOnce = false;
    // Also marks that the next time pending_ reaches zero, decideClass compares whole-file hashes
    // rather than ends.
    bool endsCompared = false; // its whole-file reads were queued
};

// What sorts the files before reading: size (largest first), then device and
// inode, so the paths of one file lie together; the walk's order decides
// which path stands for a file. Devices are numbered (a tree has few).
struct FileKey {
    int64_t size;
    uint64_t inode;
    uint32_t row; // a store row; later a candidate
    uint32_t device;
    bool operator<(const FileKey& o) const {
        // Largest first; for example a key of size 10 sorts before one of size 5.
        if (size != o.size) return size > o.size;
        if (device != o.device) return device < o.device;
        if (inode != o.inode) return inode < o.inode;
        // Row last, so among the paths of one file the lowest row comes first and becomes its
        // candidate.
        return row < o.row;
    }
    // Paths that are hard links to one file share device and inode, and after sorting they lie
    // next to each other.
    bool sameFile(const FileKey& o) const { return device == o.device && inode == o.inode; }
};

} // namespace

class ContentGrouper::Impl {
public:
    Impl(const FileStore& store, std::vector<uint32_t> rows, ContentOptions options)
        : store_(store), rows_(std::move(rows)), options_(options),
          threadCount_(std::clamp(options.threads == 0 ? DefaultWalkThreads() : options.threads,
                                  1u, 64u)) {
        // endBytes is at least 1, and wholeUpTo at least twice endBytes. A file hashed by its ends
        // is therefore larger than both ends together: with endBytes 4096, wholeUpTo is at least
        // 8192, and a file of 8000 bytes is read whole.
        options_.endBytes = std::max<int64_t>(options_.endBytes, 1);
        options_.wholeUpTo = std::max(options_.wholeUpTo, 2 * options_.endBytes);
    }
    ~Impl() {
        // Workers use the members, so they are stopped and joined before any member is destroyed.
        abort();
        join();
    }

    void start() {
        // A second call does nothing.
        if (!threads_.empty()) return;
        startedNs_.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                         std::memory_order_release);
        {
            const std::lock_guard lock(mutex_);
            // Set before any thread exists, so wait() cannot see zero before the workers have
            // begun.
            running_ = threadCount_;
        }
        for (unsigned i = 0; i < threadCount_; ++i)
            threads_.emplace_back([this, i] { work(i); });
    }

    bool wait(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        // True once every worker has returned; false on timeout.
        return doneCv_.wait_for(lock, timeout, [this] { return running_ == 0; });
    }

    void abort() {
        {
            const std::lock_guard lock(mutex_);
            // Stored under the mutex so a worker between testing its wait predicate and sleeping
            // cannot miss the flag.
            abort_.store(true);
        }
        workCv_.notify_all();
        doneCv_.notify_all();
    }
    bool aborted() const { return abort_.load(); }

    ContentProgress progress() const {
        ContentProgress p;
        p.bytesRead = bytesRead_.load(std::memory_order_relaxed);
        p.bytesToRead = bytesToRead_.load(std::memory_order_relaxed);
        p.filesRead = filesRead_.load(std::memory_order_relaxed);
        p.filesToRead = filesToRead_.load(std::memory_order_relaxed);
        // Asked from the window's thread while start() runs on the search's:
        // the moment crosses as an atomic, never through threads_.
        const int64_t started = startedNs_.load(std::memory_order_acquire);
        // Zero until start(), and seconds keeps its default then.
        if (started != 0)
            p.seconds = std::chrono::duration<double>(
                            std::chrono::steady_clock::now() -
                            std::chrono::steady_clock::time_point(
                                std::chrono::steady_clock::duration(started)))
                            .count();
        return p;
    }

    ContentGroupList takeGroups() {
        // Joined first, so groups_ holds every decided class.
        join();
        const std::lock_guard lock(mutex_);
        return std::move(groups_);
    }
    int64_t unreadable() const { return unreadable_.load(); }
    bool outOfMemory() const { return outOfMemory_.load(); }

private:
    void join() {
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
    }

    void prepare();
    void work(unsigned index);
    void workOn(unsigned index);
    bool takeWholeRead(uint32_t* candidate);
    void readFirst(ContentReader& reader, uint32_t candidate);
    void readWhole(ContentReader& reader, uint32_t candidate);
    void finishRead(ContentReader& reader, uint32_t candidate, ContentRead result, Read done,
                    int64_t planned);
    void decideClass(ContentReader& reader, uint32_t sizeClass);
    // Calls `run` with each stretch of `order`, two files or more, that
    // hashed alike.
    template <typename Run>
    void forEachSharedHash(const std::vector<uint32_t>& order, Run run) const {
        // order must be sorted by hash, so equal hashes are adjacent. For example, hashes A A B C
        // C C give the runs [0,2) and [3,6); B, standing alone, is skipped.
        for (size_t i = 0; i < order.size();) {
            size_t end = i + 1;
            while (end < order.size() && candidates_[order[end]].hash == candidates_[order[i]].hash)
                ++end;
            if (end - i >= 2) run(order.begin() + i, order.begin() + end);
            i = end;
        }
    }
    void hashGroups(const SizeClass& k, Read wanted, std::vector<uint32_t>* order) const;
    void classDecided(ContentGroupList groups);

    const FileStore& store_;
    std::vector<uint32_t> rows_; // given back once the candidates are made
    ContentOptions options_;
    const unsigned threadCount_;

    std::vector<Candidate, LargeAllocator<Candidate>> candidates_;
    std::vector<SizeClass> classes_;
    std::vector<uint32_t> firstReads_;                  // candidates, in reading order
    // Per class, the reads still outstanding in its current step. It starts at count and is reset
    // to the number of whole-file reads for the second step.
    std::unique_ptr<std::atomic<uint32_t>[]> pending_; // reads left per class and step
    // A shared cursor: fetch_add hands each index to a single worker.
    std::atomic<size_t> nextFirst_{0};                  // into firstReads_

    mutable std::mutex mutex_;
    std::condition_variable workCv_; // workers: prepared, whole-file reads queued, all done
    std::atomic<bool> outOfMemory_{false};
    std::condition_variable doneCv_; // the caller: every worker stopped
    std::deque<uint32_t> wholeReads_;
    // Mirrors the size of wholeReads_, so takeWholeRead can skip the mutex when nothing is queued.
    std::atomic<size_t> wholeQueued_{0};
    bool prepared_ = false;
    // Classes not yet decided; workers with nothing left to take stop when it is zero.
    size_t classesLeft_ = 0;
    unsigned running_ = 0;
    ContentGroupList groups_;

    std::atomic<bool> abort_{false};
    std::atomic<int64_t> bytesRead_{0};
    std::atomic<int64_t> bytesToRead_{0};
    std::atomic<int64_t> filesRead_{0};
    std::atomic<int64_t> filesToRead_{0};
    std::atomic<int64_t> unreadable_{0};
    std::vector<std::thread> threads_;
    std::atomic<int64_t> startedNs_{0}; // steady_clock ticks at start(); 0 before

};

void ContentGrouper::Impl::prepare() {
    std::vector<FileKey, LargeAllocator<FileKey>> keys;
    keys.reserve(rows_.size());
    std::vector<uint64_t> devices;
    for (uint32_t row : rows_) {
        const FileIdentity id = store_.identity(row);
        // Empty files never become candidates.
        if (id.size <= 0) continue;
        auto device = std::find(devices.begin(), devices.end(), id.device);
        if (device == devices.end()) device = devices.insert(devices.end(), id.device);
        keys.push_back({id.size, id.inode, row, static_cast<uint32_t>(device - devices.begin())});
    }
    // The rows are no longer needed once the keys are made.
    std::vector<uint32_t>().swap(rows_);
    // Returning early leaves no classes or only some of them; workOn still marks the work
    // prepared, and the workers then stop on the abort flag.
    if (abort_.load()) return;
    std::sort(keys.begin(), keys.end());
    if (abort_.load()) return;

    // Size classes of two files or more become candidates, one per file. The
    // keys of the candidates are kept, in place, for the reading order.
    candidates_.reserve(keys.size()); // at most; pages never touched cost nothing
    int64_t toRead = 0;
    size_t kept = 0;
    size_t i = 0;
    while (i < keys.size()) {
        size_t end = i + 1;
        size_t files = 1;
        // Counts distinct files, not paths. For example, three keys of size 100 where the last two
        // share device and inode give files = 2.
        for (; end < keys.size() && keys[end].size == keys[i].size; ++end)
            if (!keys[end].sameFile(keys[end - 1])) ++files;
        if (files >= 2) {
            SizeClass c;
            c.first = static_cast<uint32_t>(candidates_.size());
            c.count = static_cast<uint32_t>(files);
            c.size = keys[i].size;
            c.wholeAtOnce = c.size <= options_.wholeUpTo;
            const auto index = static_cast<uint32_t>(classes_.size());
            for (size_t k = i; k < end; ++k) {
                // Skips the further paths of a file already taken.
                if (k > i && keys[k].sameFile(keys[k - 1])) continue;
                Candidate candidate;
                candidate.row = keys[k].row;
                candidate.sizeClass = index;
                // Compacts in place: kept never exceeds k, so no unread key is overwritten. row
                // now holds the candidate index.
                FileKey& key = keys[kept++];
                key = keys[k];
                key.row = static_cast<uint32_t>(candidates_.size());
                candidates_.push_back(candidate);
            }
            // For example, with endBytes 4096, three files of 1 MiB read by ends plan 3 × 8192
            // bytes.
            toRead += static_cast<int64_t>(files) *
                      (c.wholeAtOnce ? c.size : std::min(c.size, 2 * options_.endBytes));
            classes_.push_back(c);
        }
        i = end;
    }
    // First reads in device and inode order over all classes: the disk is
    // read in the order its files lie, each class in inode order, and files
    // read one after another mostly share a folder.
    keys.resize(kept);
    std::sort(keys.begin(), keys.end(), [](const FileKey& a, const FileKey& b) {
        return a.device != b.device ? a.device < b.device : a.inode < b.inode;
    });
    firstReads_.resize(kept);
    // Candidate indices in disk order.
    for (size_t k = 0; k < kept; ++k) firstReads_[k] = keys[k].row;
    decltype(keys)().swap(keys);

    pending_ = std::make_unique<std::atomic<uint32_t>[]>(classes_.size());
    // Reads to wait for in the first step: one per candidate of the class.
    for (size_t c = 0; c < classes_.size(); ++c) pending_[c].store(classes_[c].count);
    bytesToRead_.store(toRead);
    filesToRead_.store(static_cast<int64_t>(candidates_.size()));
}

void ContentGrouper::Impl::work(unsigned index) {
    try {
        // Catches only bad_alloc; running_ is decremented on both paths, so wait() can see zero.
        workOn(index);
    } catch (const std::bad_alloc&) {
        // A list too large for the memory left: every worker stops, and the
        // classes decided so far are what there is.
        outOfMemory_.store(true);
        abort_.store(true);
        workCv_.notify_all();
    }
    {
        const std::lock_guard lock(mutex_);
        --running_;
    }
    doneCv_.notify_all();
}

void ContentGrouper::Impl::workOn(unsigned index) {
    // Worker 0 prepares the work; the others sleep until it is prepared or aborted.
    if (index == 0) {
        prepare();
        {
            const std::lock_guard lock(mutex_);
            prepared_ = true;
            // With no classes this is zero, and every worker leaves the loop at its first wait.
            classesLeft_ = classes_.size();
        }
        workCv_.notify_all();
    } else {
        std::unique_lock lock(mutex_);
        workCv_.wait(lock, [this] { return prepared_ || abort_.load(); });
    }
    {
        ContentReader reader(options_.bufferBytes);
        for (;;) {
            if (abort_.load(std::memory_order_relaxed)) break;
            uint32_t candidate = 0;
            // Queued whole-file reads come before new first reads, so classes already begun are
            // decided before more are started.
            if (takeWholeRead(&candidate)) {
                readWhole(reader, candidate);
                continue;
            }
            const size_t next = nextFirst_.fetch_add(1, std::memory_order_relaxed);
            if (next < firstReads_.size()) {
                readFirst(reader, firstReads_[next]);
                continue;
            }
            // Nothing to take now: whole-file reads may still come from the
            // classes other workers are finishing.
            std::unique_lock lock(mutex_);
            workCv_.wait(lock, [this] {
                return abort_.load() || classesLeft_ == 0 || !wholeReads_.empty();
            });
            // Woken with a whole-file read queued, the worker loops to take it; otherwise all is
            // decided, or aborted.
            if (abort_.load() || (classesLeft_ == 0 && wholeReads_.empty())) break;
        }
    }
}

bool ContentGrouper::Impl::takeWholeRead(uint32_t* candidate) {
    // The acquire pairs with the release in decideClass, so the queued candidates are visible once
    // the count is.
    if (wholeQueued_.load(std::memory_order_acquire) == 0) return false;
    const std::lock_guard lock(mutex_);
    if (wholeReads_.empty()) return false;
    *candidate = wholeReads_.front();
    wholeReads_.pop_front();
    wholeQueued_.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

// Only hashWhole is given the abort flag, so only a whole-file read is handed it.
void ContentGrouper::Impl::readFirst(ContentReader& reader, uint32_t index) {
    Candidate& c = candidates_[index];
    const SizeClass& k = classes_[c.sizeClass];
    const std::string path = store_.path(c.row);
    const FileIdentity seen = store_.identity(c.row);
    ContentRead result;
    int64_t planned;
    if (k.wholeAtOnce) {
        planned = k.size;
        result = reader.hashWhole(path, seen, &c.hash, &abort_, &bytesRead_);
    } else {
        // Always 2 × endBytes here, since the constructor made wholeUpTo at least that.
        planned = std::min(k.size, 2 * options_.endBytes);
        result = reader.hashEnds(path, seen, options_.endBytes, &c.hash, &bytesRead_);
    }
    finishRead(reader, index, result, k.wholeAtOnce ? Read::Whole : Read::Ends, planned);
}

void ContentGrouper::Impl::readWhole(ContentReader& reader, uint32_t index) {
    Candidate& c = candidates_[index];
    const std::string path = store_.path(c.row);
    const FileIdentity seen = store_.identity(c.row);
    const ContentRead result = reader.hashWhole(path, seen, &c.hash, &abort_, &bytesRead_);
    finishRead(reader, index, result, Read::Whole, classes_[c.sizeClass].size);
}

void ContentGrouper::Impl::finishRead(ContentReader& reader, uint32_t index, ContentRead result,
                                      Read done, int64_t planned) {
    // An aborted read leaves its class undecided: that class is not listed.
    if (result == ContentRead::Aborted) return;
    Candidate& c = candidates_[index];
    filesRead_.fetch_add(1, std::memory_order_relaxed);
    if (result == ContentRead::Done) {
        c.state = done;
    } else {
        c.state = Read::Failed;
        unreadable_.fetch_add(1, std::memory_order_relaxed);
        // What was not read of it is no longer to be read.
        bytesToRead_.fetch_sub(planned - reader.lastBytes(), std::memory_order_relaxed);
    }
    // The last read of the class's step decides the class; the counter's
    // release and acquire make every other worker's results visible here.
    if (pending_[c.sizeClass].fetch_sub(1, std::memory_order_acq_rel) == 1)
        decideClass(reader, c.sizeClass);
}

void ContentGrouper::Impl::hashGroups(const SizeClass& k, Read wanted,
                                      std::vector<uint32_t>* order) const {
    // The class's candidates in that state, by hash and then by inode order.
    order->clear();
    for (uint32_t i = k.first; i < k.first + k.count; ++i)
        if (candidates_[i].state == wanted) order->push_back(i);
    // Ties are broken by candidate index, which within a class is device and inode order.
    std::sort(order->begin(), order->end(), [this](uint32_t a, uint32_t b) {
        const ContentHash& x = candidates_[a].hash;
        const ContentHash& y = candidates_[b].hash;
        return x != y ? x < y : a < b;
    });
}

void ContentGrouper::Impl::decideClass(ContentReader& reader, uint32_t index) {
    SizeClass& k = classes_[index];
    std::vector<uint32_t> order;
    // The ends step of a large class; otherwise the whole-file hashes decide.
    if (!k.wholeAtOnce && !k.endsCompared) {
        // Files whose ends agree are read whole; a file whose ends match no
        // other's is already known to be unique.
        hashGroups(k, Read::Ends, &order);
        std::vector<uint32_t> whole;
        forEachSharedHash(order,
                          [&](auto begin, auto end) { whole.insert(whole.end(), begin, end); });
        k.endsCompared = true;
        if (!whole.empty()) {
            // Runs come out in hash order; sorting by candidate restores disk order for reading.
            std::sort(whole.begin(), whole.end()); // inode order again
            // Set before the reads are queued under the mutex, so no worker can take one and
            // decrement a stale count.
            pending_[index].store(static_cast<uint32_t>(whole.size()));
            bytesToRead_.fetch_add(static_cast<int64_t>(whole.size()) * k.size,
                                   std::memory_order_relaxed);
            filesToRead_.fetch_add(static_cast<int64_t>(whole.size()), std::memory_order_relaxed);
            {
                const std::lock_guard lock(mutex_);
                wholeReads_.insert(wholeReads_.end(), whole.begin(), whole.end());
                wholeQueued_.fetch_add(whole.size(), std::memory_order_release);
            }
            workCv_.notify_all();
            return;
        }
        // No two ends agree: the class yields no group.
        classDecided({});
        return;
    }
    hashGroups(k, Read::Whole, &order);
    ContentGroupList groups;
    forEachSharedHash(order, [&](auto begin, auto end) {
        // A file read earlier may have gone since, while the rest of its
        // class was read: a copy that is no longer there is no copy.
        std::vector<uint32_t> rows;
        rows.reserve(static_cast<size_t>(end - begin));
        for (auto it = begin; it != end; ++it) {
            const uint32_t row = candidates_[*it].row;
            // Files gone or changed since they were read are dropped and counted as unreadable.
            if (reader.stillAsSeen(store_.path(row), store_.identity(row)))
                rows.push_back(row);
            else
                unreadable_.fetch_add(1, std::memory_order_relaxed);
        }
        // A group survives only with two files still present.
        if (rows.size() >= 2) groups.push_back(std::move(rows));
    });
    classDecided(std::move(groups));
}

void ContentGrouper::Impl::classDecided(ContentGroupList groups) {
    bool last = false;
    {
        const std::lock_guard lock(mutex_);
        for (auto& g : groups) groups_.push_back(std::move(g));
        // The last class decided wakes the workers waiting for whole-file reads, so that they
        // stop.
        last = --classesLeft_ == 0;
    }
    if (last) workCv_.notify_all();
}

ContentGrouper::ContentGrouper(const FileStore& store, std::vector<uint32_t> rows,
                               ContentOptions options)
    : impl_(std::make_unique<Impl>(store, std::move(rows), options)) {}
ContentGrouper::~ContentGrouper() = default;
void ContentGrouper::start() { impl_->start(); }
bool ContentGrouper::wait(std::chrono::milliseconds timeout) { return impl_->wait(timeout); }
void ContentGrouper::abort() { impl_->abort(); }
bool ContentGrouper::aborted() const { return impl_->aborted(); }
ContentProgress ContentGrouper::progress() const { return impl_->progress(); }
ContentGroupList ContentGrouper::takeGroups() { return impl_->takeGroups(); }
int64_t ContentGrouper::unreadableFiles() const { return impl_->unreadable(); }
bool ContentGrouper::outOfMemory() const { return impl_->outOfMemory(); }

std::optional<double> SecondsLeft(const ContentProgress& p) {
    // Opening and checking a file costs about as much as reading this many
    // bytes from the cache; without it a tree of small files would be judged
    // by its few bytes alone.
    constexpr double kFileCost = 16 * 1024;
    // For example, after 100 MB and 100 files done: 100,000,000 + 100 × 16,384 = 101,638,400.
    const double done = static_cast<double>(p.bytesRead) + kFileCost * static_cast<double>(p.filesRead);
    const double left = static_cast<double>(std::max<int64_t>(p.bytesToRead - p.bytesRead, 0)) +
                        kFileCost * static_cast<double>(std::max<int64_t>(p.filesToRead - p.filesRead, 0));
    // Within the first half second, or with nothing done, no estimate is given.
    if (p.seconds < 0.5 || done <= 0) return std::nullopt;
    // Elapsed time scaled by work left over work done. For example, 2 s × 200,819,200 /
    // 101,638,400 ≈ 3.95 s.
    return p.seconds * left / done;
}

QString ContentProgressText(const ContentProgress& p, SizeUnits units) {
    QString text = "Comparing contents: " + SizeText(p.bytesRead, units) + " of " +
                   SizePhrase(p.bytesToRead, units) + " read";
    const std::optional<double> judged = SecondsLeft(p);
    if (!judged) return text;
    const double left = *judged;
    const auto whole = [](double v) { return QString::number(static_cast<int64_t>(std::ceil(v))); };
    // Under a minute it shows seconds, at least 1; under two hours, minutes rounded up (90 s shows
    // as 2 min); otherwise hours.
    if (left < 60) return text + ", about " + whole(std::max(left, 1.0)) + " s left";
    if (left < 120 * 60) return text + ", about " + whole(left / 60) + " min left";
    return text + ", about " + whole(left / 3600) + " h left";
}

ContentResult GroupByContents(const FileStore& store, std::vector<uint32_t> rows,
                              ContentOptions options) {
    ContentGrouper grouper(store, std::move(rows), options);
    grouper.start();
    // Blocks the caller, polling every 100 ms until every worker has stopped.
    while (!grouper.wait(std::chrono::milliseconds(100))) {
    }
    ContentResult result;
    result.groups = grouper.takeGroups();
    result.unreadable = grouper.unreadableFiles();
    return result;
}

ContentListing ListContentGroups(const FileStore& store, ContentGroupList groups) {
    ContentListing listing;
    constexpr uint32_t kNone = UINT32_MAX;
    // Maps each store row to its group; kNone marks rows in no group.
    std::vector<uint32_t> groupOfRow(store.size(), kNone);
    std::vector<uint32_t> rows;
    for (uint32_t g = 0; g < groups.size(); ++g) {
        for (uint32_t r : groups[g]) {
            groupOfRow[r] = g;
            rows.push_back(r);
        }
        // Space freed by keeping one copy: for example, 3 copies of 10 MB free 20 MB.
        listing.freeable += static_cast<int64_t>(groups[g].size() - 1) * store.row(groups[g][0]).size;
    }
    SortWorkingList(store, rows, FinderMode::Duplicates, MatchMode::Size);
    // Groups in the order their first files come; files keep their order.
    std::vector<uint32_t> rank(groups.size(), kNone);
    uint32_t next = 0;
    for (uint32_t r : rows)
        if (rank[groupOfRow[r]] == kNone) rank[groupOfRow[r]] = next++;
    std::vector<size_t> start(groups.size() + 1, 0);
    // A counting sort: group sizes shifted by one, then prefix sums give each rank's first slot.
    // For example, groups of 2 and 3 with ranks 1 and 0 give start = [0, 3, 5], so rank 0 fills
    // slots 0 to 2 and rank 1 fills slots 3 to 4.
    for (uint32_t g = 0; g < groups.size(); ++g) start[rank[g] + 1] = groups[g].size();
    for (size_t g = 1; g < start.size(); ++g) start[g] += start[g - 1];
    listing.rows.resize(rows.size());
    listing.groupOf.resize(rows.size());
    for (uint32_t r : rows) {
        const uint32_t g = rank[groupOfRow[r]];
        listing.rows[start[g]] = r;
        // groupOf holds ranks, so the rows of a group form a contiguous run in the listing.
        listing.groupOf[start[g]] = g;
        ++start[g];
    }
    listing.groups = groups.size();
    return listing;
}

// Walks runs of equal groupOf. The marks are positions in rows, not store rows: every copy but the
// one kept.
KeepOneMarks MarksKeepingOne(const FileStore& store, const std::vector<uint32_t>& rows,
                             const std::vector<uint32_t>& groupOf, KeepRule rule,
                             const std::string& folder) {
    KeepOneMarks marks;
    const size_t n = std::min(rows.size(), groupOf.size());
    size_t i = 0;
    while (i < n) {
        size_t end = i + 1;
        while (end < n && groupOf[end] == groupOf[i]) ++end;
        // The copy to keep; ties keep the first in grid order.
        size_t keep = n;
        for (size_t j = i; j < end; ++j) {
            const FileRow& row = store.row(rows[j]);
            bool better = false;
            switch (rule) {
            case KeepRule::Newest:
                // Strict comparisons, so on a tie the earlier copy stays the one kept.
                better = keep == n || row.mtimeNs > store.row(rows[keep]).mtimeNs;
                break;
            case KeepRule::Oldest:
                better = keep == n || row.mtimeNs < store.row(rows[keep]).mtimeNs;
                break;
            case KeepRule::ShortestPath:
                better = keep == n || store.path(rows[j]).size() < store.path(rows[keep]).size();
                break;
            case KeepRule::FirstBelowFolder:
                // The first copy below folder is kept. With none, the group is left alone; the
                // other rules always pick a copy.
                better = keep == n && PathIsBelow(store.path(rows[j]), folder);
                break;
            }
            if (better) keep = j;
        }
        if (keep == n) {
            ++marks.groupsLeftAlone;
        } else {
            for (size_t j = i; j < end; ++j)
                if (j != keep) marks.rows.push_back(static_cast<int>(j));
        }
        i = end;
    }
    return marks;
}

// Counts groups whose every row is marked, remembering where the first one starts and its size.
FullyMarkedGroups FindFullyMarkedGroups(const std::vector<uint32_t>& groupOf,
                                        const std::function<bool(int row)>& isMarked,
                                        const std::function<bool(int row)>& stillAsSeen) {
    FullyMarkedGroups found;
    const size_t n = groupOf.size();
    size_t i = 0;
    while (i < n) {
        size_t end = i + 1;
        while (end < n && groupOf[end] == groupOf[i]) ++end;
        size_t marked = 0;
        std::optional<int> firstUnmarked;
        for (size_t j = i; j < end; ++j) {
            if (isMarked(static_cast<int>(j)))
                ++marked;
            else if (!firstUnmarked)
                firstUnmarked = static_cast<int>(j);
        }
        if (marked == end - i) {
            if (found.groups == 0) {
                found.firstRow = static_cast<int>(i);
                found.files = static_cast<int>(end - i);
            }
            ++found.groups;
        } else if (stillAsSeen && marked > 0) {
            // Something is marked: is what would be kept still there as seen?
            bool kept = false;
            for (size_t j = i; j < end && !kept; ++j)
                kept = !isMarked(static_cast<int>(j)) && stillAsSeen(static_cast<int>(j));
            // No unmarked copy is still as seen: removing the marked ones could leave no copy. The
            // first unmarked row of the first such group is recorded.
            if (!kept) {
                if (found.changedGroups == 0) found.firstChangedRow = firstUnmarked;
                ++found.changedGroups;
            }
        }
        i = end;
    }
    return found;
}

} // namespace quillon
