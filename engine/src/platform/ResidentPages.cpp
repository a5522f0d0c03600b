#include "engine/ResidentPages.h"

#include <cstdlib>
#include <system_error>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace engine {

namespace {

#ifdef __linux__
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it (EINVAL)
#endif

// Faults the pages in as a write would, without writing. A piece at a time: the call holds the
// process's memory map for reading, and threads being started (their stacks mapped) wait on it.
bool makeResident(uintptr_t begin, uintptr_t end) {
    constexpr uintptr_t kPiece = 128 * 1024;
    for (uintptr_t at = begin; at < end; at += kPiece) {
        const uintptr_t to = end - at > kPiece ? at + kPiece : end;
        if (madvise(reinterpret_cast<void*>(at), to - at, MADV_POPULATE_WRITE) != 0) return false;
    }
    return true;
}
#endif

} // namespace

PageWarmer::~PageWarmer() { wait(); }

bool PageWarmer::start(void* begin, size_t bytes) {
    wait();
    done_ = false;
#ifdef __linux__
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + page - 1) / page * page;
    const uintptr_t last = (reinterpret_cast<uintptr_t>(begin) + bytes) / page * page;
    if (!begin || last <= first) return false;
    try {
        thread_ = std::thread([this, first, last] { done_ = makeResident(first, last); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
#else
    (void)begin;
    (void)bytes;
    return false;
#endif
}

bool PageWarmer::wait() {
    if (thread_.joinable()) thread_.join();
    return done_;
}

ZeroedPages::ZeroedPages(size_t bytes) {
    if (bytes == 0) return;
#ifdef __linux__
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages != MAP_FAILED) {
        data_ = static_cast<uint8_t*>(pages);
        size_ = bytes;
        mapped_ = true;
        return;
    }
#endif
    data_ = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (data_) size_ = bytes;
}

ZeroedPages::~ZeroedPages() {
    warmer_.wait();
#ifdef __linux__
    if (mapped_) {
        munmap(data_, size_);
        return;
    }
#endif
    std::free(data_);
}

} // namespace engine
