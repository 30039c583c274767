#include "platform/dac/DecipheredImage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace dac::detail {

using cipher::kPageSize;

TDecipheredImage::TDecipheredImage(const TPageCipher& cipher, const char* path, std::int64_t size)
    : cipher_(cipher),
      fd_(::open(path, O_RDONLY | O_CLOEXEC)),
      pages_(static_cast<std::size_t>(size) / kPageSize),
      plain_(new unsigned char[pages_ * kPageSize]) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category());
    state_.reset(new std::atomic<int>[pages_]);
    ok_.reset(new bool[pages_]());
    for (std::size_t p = 0; p < pages_; ++p) state_[p].store(kFree, std::memory_order_relaxed);
    chunks_ = (pages_ + kPagesPerChunk - 1) / kPagesPerChunk;
    const std::size_t chunks = chunks_;
    claimed_.reset(new std::atomic<bool>[chunks_]);
    for (std::size_t c = 0; c < chunks_; ++c) claimed_[c].store(false, std::memory_order_relaxed);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t helpers = std::min<std::size_t>({cores - 1, kMaxHelpers, chunks > 1 ? chunks - 1 : 0});
    try {
        for (std::size_t i = 0; i < helpers; ++i) helpers_.emplace_back([this] { Helper(); });
    } catch (...) {
        // Fewer helpers (or none) only make reads decipher more themselves.
    }
}

TDecipheredImage::~TDecipheredImage() {
    stop_.store(true);
    for (auto& t : helpers_) t.join();
    ::close(fd_);
}

bool TDecipheredImage::Load(std::size_t page, unsigned char* out) const {
    std::size_t got = 0;
    while (got < kPageSize) {
        const ssize_t n = ::pread(fd_, out + got, kPageSize - got, static_cast<off_t>(page * kPageSize + got));
        if (n > 0) got += static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR) return false;
    }
    return cipher_.DecipherPage(static_cast<std::uint32_t>(page + 1), std::span<unsigned char>(out, kPageSize));
}

void TDecipheredImage::Helper() {
    try {
        std::size_t chunk = 0;
        while (!stop_.load(std::memory_order_relaxed) && ClaimChunk(chunk)) {
            const std::size_t first = chunk * kPagesPerChunk;
            for (std::size_t p = first; p < std::min(first + kPagesPerChunk, pages_); ++p) TryDecipher(p);
        }
    } catch (...) {
        // Nothing here throws; a helper thread must never end the process.
    }
}

// The first free chunk after the one the engine reads in (which it finishes itself if need be),
// wrapping round to the start.
bool TDecipheredImage::ClaimChunk(std::size_t& chunk) {
    const std::size_t from = (readerPage_.load(std::memory_order_relaxed) / kPagesPerChunk + 1) % chunks_;
    for (std::size_t i = 0; i < chunks_; ++i) {
        const std::size_t c = (from + i) % chunks_;
        if (claimed_[c].load(std::memory_order_relaxed)) continue;
        bool expected = false;
        if (claimed_[c].compare_exchange_strong(expected, true)) {
            chunk = c;
            return true;
        }
    }
    return false;
}

bool TDecipheredImage::TryDecipher(std::size_t page) {
    int expected = kFree;
    if (!state_[page].compare_exchange_strong(expected, kWorking, std::memory_order_acquire)) return false;
    ok_[page] = Load(page, plain_.get() + page * kPageSize);
    state_[page].store(kDone, std::memory_order_release);
    return true;
}

const unsigned char* TDecipheredImage::PlainPage(std::size_t page, unsigned char* scratch) {
    readerPage_.store(page, std::memory_order_relaxed);
    if (state_[page].load(std::memory_order_acquire) == kDone || TryDecipher(page))
        return ok_[page] ? plain_.get() + page * kPageSize : nullptr;
    // A helper is on it right now; doing it again is cheaper than waiting for it.
    return Load(page, scratch) ? scratch : nullptr;
}

int TDecipheredImage::Read(void* buffer, int amount, std::int64_t offset) {
    auto* out = static_cast<unsigned char*>(buffer);
    const auto size = static_cast<std::int64_t>(pages_ * kPageSize);
    const std::int64_t end = offset + amount;
    unsigned char scratch[kPageSize];
    for (std::int64_t at = offset; at < std::min(end, size);) {
        const auto page = static_cast<std::size_t>(at / static_cast<std::int64_t>(kPageSize));
        const unsigned char* plain = PlainPage(page, scratch);
        if (!plain) return page == 0 ? SQLITE_NOTADB : SQLITE_CORRUPT;
        const auto pageStart = static_cast<std::int64_t>(page * kPageSize);
        const std::int64_t pageEnd = std::min<std::int64_t>(pageStart + static_cast<std::int64_t>(kPageSize), end);
        std::memcpy(out + (at - offset), plain + (at - pageStart), static_cast<std::size_t>(pageEnd - at));
        at = pageEnd;
    }
    if (end <= size) return SQLITE_OK;
    const std::int64_t from = std::max(offset, size);
    std::memset(out + (from - offset), 0, static_cast<std::size_t>(end - from));
    return SQLITE_IOERR_SHORT_READ;
}

}  // namespace dac::detail
