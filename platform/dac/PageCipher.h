#pragma once
// The page cipher of enciphered database files.
//
// The file is a SQLite database with pages of kPageSize bytes whose last kReserve bytes are
// reserved (the engine leaves them alone). In each page, every byte before the reserve is
// enciphered with Blowfish in counter mode, the counter block built from the page number, except
// the first kPlainHeader bytes of page 1 (the engine's file header), which stay plain. The reserve
// holds a truncated HMAC-SHA256 over the page number and the page as stored, so that a wrong key
// or a damaged page is detected before the engine sees it. The Blowfish key and the MAC key are
// derived from the database key with PBKDF2-HMAC-SHA256 and a fixed salt.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace dac {

namespace cipher {
constexpr std::size_t kPageSize = 1024;
constexpr std::size_t kReserve = 8;
constexpr std::size_t kPlainHeader = 100;
constexpr std::size_t kUsable = kPageSize - kReserve;
}  // namespace cipher

class TPageCipher {
public:
    // Derives the keys (a few milliseconds). The key text itself is not kept.
    explicit TPageCipher(std::string_view databaseKey);
    ~TPageCipher();
    TPageCipher(const TPageCipher&) = delete;
    TPageCipher& operator=(const TPageCipher&) = delete;

    // `page` is one whole page; `pageNumber` counts from 1.
    void EncipherPage(std::uint32_t pageNumber, std::span<unsigned char> page) const;
    // Checks the MAC and deciphers in place; false (page unchanged) when the MAC does not match.
    bool DecipherPage(std::uint32_t pageNumber, std::span<unsigned char> page) const;

private:
    void Crypt(std::uint32_t pageNumber, std::span<unsigned char> page) const;
    std::array<unsigned char, 8> Mac(std::uint32_t pageNumber, std::span<const unsigned char> page) const;

    struct Keys;
    std::unique_ptr<Keys> keys_;
};

// Enciphers a whole plain database image. The image must have pages of kPageSize bytes with
// kReserve reserved bytes (throws EDatabaseError otherwise).
std::vector<unsigned char> EncipherDatabase(std::span<const unsigned char> plain, std::string_view databaseKey);
// The reverse; throws EDatabaseError naming the first page whose MAC does not match.
std::vector<unsigned char> DecipherDatabase(std::span<const unsigned char> image, std::string_view databaseKey);

}  // namespace dac
