#include "platform/dac/DecipheredImage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace dac::detail {

using cipher::kPageSize;

TDecipheredImage::TDecipheredImage(const TPageCipher& cipher, std::vector<unsigned char> enciphered)
    : cipher_(cipher),
      bytes_(std::move(enciphered)),
      pageOk_(bytes_.size() / kPageSize, 0),
      state_((pageOk_.size() + kPagesPerChunk - 1) / kPagesPerChunk) {
    for (auto& s : state_) s.store(kFree, std::memory_order_relaxed);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t helpers = std::min<std::size_t>({cores - 1, 7, state_.size() > 1 ? state_.size() - 1 : 0});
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
            const std::size_t chunk = nextChunk_.fetch_add(1);
            if (chunk >= state_.size()) return;
            int expected = kFree;
            if (state_[chunk].compare_exchange_strong(expected, kWorking)) Decipher(chunk);
        }
    } catch (...) {
        // Nothing here throws; a helper thread must never end the process.
    }
}

void TDecipheredImage::Decipher(std::size_t chunk) {
    const std::size_t first = chunk * kPagesPerChunk;
    const std::size_t last = std::min(first + kPagesPerChunk, pageOk_.size());
    for (std::size_t p = first; p < last; ++p)
        pageOk_[p] = cipher_.DecipherPage(static_cast<std::uint32_t>(p + 1),
                                          std::span<unsigned char>(bytes_.data() + p * kPageSize, kPageSize));
    {
        std::lock_guard lock(mutex_);
        state_[chunk].store(kDone, std::memory_order_release);
    }
    done_.notify_all();
}

void TDecipheredImage::Ensure(std::size_t chunk) {
    if (state_[chunk].load(std::memory_order_acquire) == kDone) return;
    int expected = kFree;
    if (state_[chunk].compare_exchange_strong(expected, kWorking)) {
        Decipher(chunk);
        return;
    }
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return state_[chunk].load(std::memory_order_acquire) == kDone; });
}

int TDecipheredImage::Read(void* buffer, int amount, std::int64_t offset) {
    auto* out = static_cast<unsigned char*>(buffer);
    const auto size = static_cast<std::int64_t>(bytes_.size());
    const std::int64_t end = offset + amount;
    for (std::int64_t at = offset; at < std::min(end, size);) {
        const auto page = static_cast<std::size_t>(at / static_cast<std::int64_t>(kPageSize));
        Ensure(page / kPagesPerChunk);
        if (!pageOk_[page]) return page == 0 ? SQLITE_NOTADB : SQLITE_CORRUPT;
        const std::int64_t pageEnd = std::min<std::int64_t>(static_cast<std::int64_t>((page + 1) * kPageSize), end);
        std::memcpy(out + (at - offset), bytes_.data() + at, static_cast<std::size_t>(pageEnd - at));
        at = pageEnd;
    }
    if (end <= size) return SQLITE_OK;
    const std::int64_t from = std::max(offset, size);
    std::memset(out + (from - offset), 0, static_cast<std::size_t>(end - from));
    return SQLITE_IOERR_SHORT_READ;
}

}  // namespace dac::detail
