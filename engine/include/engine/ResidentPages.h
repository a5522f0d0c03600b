#pragma once
// Memory made resident ahead of its first use. The first write to a fresh page of memory costs
// the writing thread a fault (a few microseconds a page, a couple of milliseconds for a frame's
// worth of pixels); a thread of its own can take those faults while the caller goes on.
//
// Making pages resident leaves what they hold as it is, so a range may be in use meanwhile (a
// heap handing it out, a renderer drawing into it). Linux only; elsewhere nothing is warmed and
// the pages fault in when first written, as they would have.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace engine {

class PageWarmer {
public:
    PageWarmer() = default;
    ~PageWarmer();  // waits for the thread
    PageWarmer(const PageWarmer&) = delete;
    PageWarmer& operator=(const PageWarmer&) = delete;

    // Starts making the whole pages of [begin, begin + bytes) resident on a thread of its own
    // (waiting first for a range started before); false, with nothing started, when there is no
    // such thread to be had or nothing to warm.
    bool start(void* begin, size_t bytes);
    // Waits for the range started last; true when all of its pages were made resident.
    bool wait();

private:
    std::thread thread_;
    std::atomic<bool> done_{false};
};

// Zeroed memory of pages of its own, from the system rather than the heap: being fresh it needs
// no clearing, and `warmInBackground` can have it resident by the time it is first written.
class ZeroedPages {
public:
    // `data()` is null when the system had no memory to give.
    explicit ZeroedPages(size_t bytes);
    ~ZeroedPages();
    ZeroedPages(const ZeroedPages&) = delete;
    ZeroedPages& operator=(const ZeroedPages&) = delete;

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    void warmInBackground() { warmer_.start(data_, size_); }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;  // else from calloc
    PageWarmer warmer_;
};

} // namespace engine
