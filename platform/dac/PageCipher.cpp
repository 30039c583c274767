#include "platform/dac/PageCipher.h"

#include <nettle/blowfish.h>
#include <nettle/ctr.h>
#include <nettle/hmac.h>
#include <nettle/memops.h>
#include <nettle/pbkdf2.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dac/DAError.h"

namespace dac {

using namespace cipher;

namespace {

constexpr unsigned kIterations = 2000;
constexpr unsigned char kSalt[] = {'N', 'V', 'B', '-', 'p', 'a', 'g', 'e', 's', '-', '1'};
constexpr std::size_t kBlowfishKeySize = 16;
constexpr std::size_t kMacKeySize = 32;
constexpr std::size_t kMacSize = kReserve;
static_assert(kUsable % BLOWFISH_BLOCK_SIZE == 0);

void PutBigEndian32(unsigned char* out, std::uint32_t v) {
    out[0] = static_cast<unsigned char>(v >> 24);
    out[1] = static_cast<unsigned char>(v >> 16);
    out[2] = static_cast<unsigned char>(v >> 8);
    out[3] = static_cast<unsigned char>(v);
}

std::uint32_t GetBigEndian16(const unsigned char* in) { return (std::uint32_t{in[0]} << 8) | in[1]; }

void CheckImage(std::span<const unsigned char> image) {
    static constexpr char kMagic[] = "SQLite format 3";
    if (image.size() < kPageSize || image.size() % kPageSize != 0 ||
        std::memcmp(image.data(), kMagic, sizeof kMagic) != 0)
        throw EDatabaseError("The image is not a database of " + std::to_string(kPageSize) + "-byte pages");
    if (GetBigEndian16(image.data() + 16) != kPageSize || image[20] != kReserve)
        throw EDatabaseError("The database needs pages of " + std::to_string(kPageSize) + " bytes with " +
                             std::to_string(kReserve) + " reserved bytes");
}

}  // namespace

struct TPageCipher::Keys {
    blowfish_ctx blowfish;
    hmac_sha256_ctx mac;  // keyed; copied for each page
    ~Keys() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

TPageCipher::TPageCipher(std::string_view databaseKey) : keys_(std::make_unique<Keys>()) {
    unsigned char derived[kBlowfishKeySize + kMacKeySize];
    pbkdf2_hmac_sha256(databaseKey.size(), reinterpret_cast<const uint8_t*>(databaseKey.data()), kIterations,
                       sizeof kSalt, kSalt, sizeof derived, derived);
    // A weak Blowfish key only means repeated S-box entries; the cipher still works with it.
    blowfish_set_key(&keys_->blowfish, kBlowfishKeySize, derived);
    hmac_sha256_set_key(&keys_->mac, kMacKeySize, derived + kBlowfishKeySize);
    std::memset(derived, 0, sizeof derived);
}

TPageCipher::~TPageCipher() = default;

// Counter mode: the counter block is the page number followed by the block index within the
// page, so every page of the file gets its own key stream.
void TPageCipher::Crypt(std::uint32_t pageNumber, std::span<unsigned char> page) const {
    unsigned char counter[BLOWFISH_BLOCK_SIZE] = {};
    PutBigEndian32(counter, pageNumber);
    if (pageNumber != 1) {
        ctr_crypt(&keys_->blowfish, reinterpret_cast<nettle_cipher_func*>(blowfish_encrypt), BLOWFISH_BLOCK_SIZE,
                  counter, kUsable, page.data(), page.data());
        return;
    }
    // Page 1 keeps the file header plain: the key stream runs over the whole page so that each
    // byte's key stream depends only on its position.
    unsigned char stream[kUsable] = {};
    ctr_crypt(&keys_->blowfish, reinterpret_cast<nettle_cipher_func*>(blowfish_encrypt), BLOWFISH_BLOCK_SIZE, counter,
              kUsable, stream, stream);
    for (std::size_t i = kPlainHeader; i < kUsable; ++i) page[i] ^= stream[i];
}

std::array<unsigned char, 8> TPageCipher::Mac(std::uint32_t pageNumber, std::span<const unsigned char> page) const {
    hmac_sha256_ctx ctx = keys_->mac;
    unsigned char number[4];
    PutBigEndian32(number, pageNumber);
    hmac_sha256_update(&ctx, sizeof number, number);
    hmac_sha256_update(&ctx, kUsable, page.data());
    std::array<unsigned char, 8> mac{};
    hmac_sha256_digest(&ctx, kMacSize, mac.data());
    return mac;
}

void TPageCipher::EncipherPage(std::uint32_t pageNumber, std::span<unsigned char> page) const {
    Crypt(pageNumber, page);
    const auto mac = Mac(pageNumber, page);
    std::copy(mac.begin(), mac.end(), page.begin() + kUsable);
}

bool TPageCipher::DecipherPage(std::uint32_t pageNumber, std::span<unsigned char> page) const {
    const auto mac = Mac(pageNumber, page);
    if (!memeql_sec(mac.data(), page.data() + kUsable, kMacSize)) return false;
    Crypt(pageNumber, page);
    std::fill(page.begin() + kUsable, page.begin() + kPageSize, 0);
    return true;
}

std::vector<unsigned char> EncipherDatabase(std::span<const unsigned char> plain, std::string_view databaseKey) {
    CheckImage(plain);
    std::vector<unsigned char> out(plain.begin(), plain.end());
    const TPageCipher cipher(databaseKey);
    for (std::size_t p = 0; p < out.size() / kPageSize; ++p)
        cipher.EncipherPage(static_cast<std::uint32_t>(p + 1), std::span(out).subspan(p * kPageSize, kPageSize));
    return out;
}

std::vector<unsigned char> DecipherDatabase(std::span<const unsigned char> image, std::string_view databaseKey) {
    CheckImage(image);
    std::vector<unsigned char> out(image.begin(), image.end());
    const TPageCipher cipher(databaseKey);
    for (std::size_t p = 0; p < out.size() / kPageSize; ++p)
        if (!cipher.DecipherPage(static_cast<std::uint32_t>(p + 1), std::span(out).subspan(p * kPageSize, kPageSize)))
            throw EDatabaseError("Page " + std::to_string(p + 1) + " cannot be deciphered (wrong key or damaged)");
    return out;
}

}  // namespace dac
