#pragma once
// The deciphered content of one enciphered database file, held in memory for the life of the
// connection. Deciphering a 3 MB file costs tens of milliseconds on one core, so helper threads
// decipher it in chunks from the moment the file opens while the engine starts reading; a read
// that reaches a chunk nobody has taken yet deciphers that chunk itself, so the engine never
// waits for more than one chunk.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dac/PageCipher.h"

namespace dac::detail {

class TDecipheredImage {
public:
    // Takes the enciphered bytes of the whole file (a whole number of pages).
    TDecipheredImage(const TPageCipher& cipher, std::vector<unsigned char> enciphered);
    ~TDecipheredImage();  // stops and joins the helpers
    TDecipheredImage(const TDecipheredImage&) = delete;
    TDecipheredImage& operator=(const TDecipheredImage&) = delete;

    // Copies plain bytes at any offset and length. Returns an SQLite result code:
    // SQLITE_OK, SQLITE_IOERR_SHORT_READ past the end (the rest zero-filled), SQLITE_NOTADB when
    // page 1 fails its check, SQLITE_CORRUPT when another page does.
    int Read(void* buffer, int amount, std::int64_t offset);

private:
    enum State : int { kFree = 0, kWorking = 1, kDone = 2 };
    static constexpr std::size_t kPagesPerChunk = 32;

    void Helper();
    void Ensure(std::size_t chunk);
    void Decipher(std::size_t chunk);

    const TPageCipher& cipher_;
    std::vector<unsigned char> bytes_;         // deciphered in place, chunk by chunk
    std::vector<unsigned char> pageOk_;        // per page, written before its chunk is done
    std::vector<std::atomic<int>> state_;      // per chunk
    std::atomic<std::size_t> nextChunk_{1};  // chunk 0 (page 1) is read at once by the opener
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<std::thread> helpers_;
};

}  // namespace dac::detail
