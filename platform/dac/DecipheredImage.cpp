#include "platform/dac/DecipheredImage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace dac::detail {

using cipher::kPageSize;

TDecipheredImage::TDecipheredImage(const TPageCipher& cipher, std::vector<unsigned char> enciphered)
    : cipher_(cipher),
      enciphered_(std::move(enciphered)),
      plain_(new unsigned char[enciphered_.size()]),
      pages_(enciphered_.size() / kPageSize) {
    state_.reset(new std::atomic<int>[pages_]);
    ok_.reset(new bool[pages_]());
    for (std::size_t p = 0; p < pages_; ++p) state_[p].store(kFree, std::memory_order_relaxed);
    const std::size_t chunks = (pages_ + kPagesPerChunk - 1) / kPagesPerChunk;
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
}

void TDecipheredImage::Helper() {
    try {
        while (!stop_.load(std::memory_order_relaxed)) {
            const std::size_t first = nextChunk_.fetch_add(1) * kPagesPerChunk;
            if (first >= pages_) return;
            for (std::size_t p = first; p < std::min(first + kPagesPerChunk, pages_); ++p) TryDecipher(p);
        }
    } catch (...) {
        // Nothing here throws; a helper thread must never end the process.
    }
}

bool TDecipheredImage::TryDecipher(std::size_t page) {
    int expected = kFree;
    if (!state_[page].compare_exchange_strong(expected, kWorking, std::memory_order_acquire)) return false;
    unsigned char* plain = plain_.get() + page * kPageSize;
    std::memcpy(plain, enciphered_.data() + page * kPageSize, kPageSize);
    ok_[page] = cipher_.DecipherPage(static_cast<std::uint32_t>(page + 1), std::span<unsigned char>(plain, kPageSize));
    state_[page].store(kDone, std::memory_order_release);
    return true;
}

const unsigned char* TDecipheredImage::PlainPage(std::size_t page, unsigned char* scratch) {
    if (state_[page].load(std::memory_order_acquire) == kDone || TryDecipher(page))
        return ok_[page] ? plain_.get() + page * kPageSize : nullptr;
    // A helper is on it right now; doing it again is cheaper than waiting for it.
    std::memcpy(scratch, enciphered_.data() + page * kPageSize, kPageSize);
    return cipher_.DecipherPage(static_cast<std::uint32_t>(page + 1), std::span<unsigned char>(scratch, kPageSize))
               ? scratch
               : nullptr;
}

int TDecipheredImage::Read(void* buffer, int amount, std::int64_t offset) {
    auto* out = static_cast<unsigned char*>(buffer);
    const auto size = static_cast<std::int64_t>(enciphered_.size());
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
