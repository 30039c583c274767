#pragma once
// The deciphered content of one enciphered database file, held in memory for the life of the
// connection (the file is only read while it is open). Deciphering a 3 MB file costs tens of milliseconds on one core, so helper threads
// decipher it page by page from the moment the file opens while the engine starts reading. A
// read never waits for a helper: it takes a page nobody has started itself, and deciphers a
// page a helper is still working on into its own buffer, so a helper that the system does not
// schedule can never hold the engine up. Helpers take the chunks just ahead of the page the
// engine last read, so that the pages it asks for next are ready.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/dac/PageCipher.h"

namespace dac::detail {

class TDecipheredImage {
public:
    // Reads the file `path` of `size` bytes (a whole number of pages) through a descriptor of its
    // own; throws std::system_error when it cannot be opened.
    TDecipheredImage(const TPageCipher& cipher, const char* path, std::int64_t size);
    ~TDecipheredImage();  // stops and joins the helpers, closes the file
    TDecipheredImage(const TDecipheredImage&) = delete;
    TDecipheredImage& operator=(const TDecipheredImage&) = delete;

    // Copies plain bytes at any offset and length. Returns an SQLite result code:
    // SQLITE_OK, SQLITE_IOERR_SHORT_READ past the end (the rest zero-filled), SQLITE_NOTADB when
    // page 1 fails its check, SQLITE_CORRUPT when another page does.
    int Read(void* buffer, int amount, std::int64_t offset);

private:
    enum State : int { kFree = 0, kWorking = 1, kDone = 2 };
    static constexpr std::size_t kPagesPerChunk = 16;  // what a helper takes at a time
    // Three helpers decipher several times faster than the engine reads; more only crowd the
    // processor that the reading thread needs.
    static constexpr std::size_t kMaxHelpers = 3;

    void Helper();
    bool ClaimChunk(std::size_t& chunk);
    bool TryDecipher(std::size_t page);
    // Reads page `page` as stored and deciphers it into `out`; false when it fails its check
    // or cannot be read whole.
    bool Load(std::size_t page, unsigned char* out) const;
    // The plain bytes of `page`, deciphered into `scratch` when a helper is busy with it;
    // nullptr when the page fails its check.
    const unsigned char* PlainPage(std::size_t page, unsigned char* scratch);

    const TPageCipher& cipher_;
    int fd_;
    std::size_t pages_;
    std::unique_ptr<unsigned char[]> plain_;
    std::unique_ptr<std::atomic<int>[]> state_;  // per page
    std::unique_ptr<bool[]> ok_;                 // per page, written before its state is kDone
    std::unique_ptr<std::atomic<bool>[]> claimed_;  // per chunk, taken by one helper
    std::size_t chunks_;
    std::atomic<std::size_t> readerPage_{0};  // where the engine reads; helpers work ahead of it
    std::atomic<bool> stop_{false};
    std::vector<std::thread> helpers_;
};

}  // namespace dac::detail
