// The codecs over OpenSSL's libcrypto.
#include "platform/Codecs.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace {
// Lets the context be freed on every way out of RunCipher, including the exceptions.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Runs the whole of `input` through the cipher; nullopt if OpenSSL refuses it (for decryption: a
// partial block or bad padding).
std::optional<std::string> RunCipher(std::string_view input, const Codecs::Md5Digest& key,
                                     bool encrypt) {
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        throw std::bad_alloc();
    // This cipher is two-key Triple DES, which takes 16 key bytes, the size of an MD5 digest. ECB
    // mode uses no initialisation vector, hence the null after the key.
    if (EVP_CipherInit_ex(ctx.get(), EVP_des_ede_ecb(), nullptr, key.data(), nullptr,
                          encrypt ? 1 : 0) != 1) {
        throw std::runtime_error("Triple DES is not available in this OpenSSL build");
    }
    // Padding adds 1 to 8 bytes when encrypting, so one extra block is enough: 5 bytes become 8,
    // and 8 become 16.
    std::string out(input.size() + 8, '\0');
    int written = 0;
    int total = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), outBytes, &written, Bytes(input),
                         static_cast<int>(input.size())) != 1) {
        return std::nullopt;
    }
    total = written;
    // Writes the last block after what the update produced. When decrypting, this is the step that
    // checks and removes the padding.
    if (EVP_CipherFinal_ex(ctx.get(), outBytes + total, &written) != 1)
        return std::nullopt;
    total += written;
    // Drops the unused tail, so the size is exactly what the two calls wrote.
    out.resize(static_cast<size_t>(total));
    return out;
}

// Gives 0 to 63, or -1 for a character outside the alphabet. That includes '=', which Base64Decode
// handles before calling this.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Unlike isspace, this does not depend on the locale and accepts negative char values.
bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
}  // namespace

Codecs::Md5Digest Codecs::Md5(std::string_view bytes) {
    Md5Digest digest{};
    unsigned int size = 0;
    // The size check makes sure that the digest fills the whole array.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr) != 1 ||
        size != digest.size()) {
        throw std::runtime_error("MD5 is not available in this OpenSSL build");
    }
    return digest;
}

std::string Codecs::TripleDesEncrypt(std::string_view plain, const Md5Digest& key) {
    return *RunCipher(plain, key, true);
}

// Padding makes every valid ciphertext at least one whole 8-byte block, so other lengths are
// refused before the cipher is set up.
std::optional<std::string> Codecs::TripleDesDecrypt(std::string_view cipher, const Md5Digest& key) {
    if (cipher.empty() || cipher.size() % 8 != 0)
        return std::nullopt;
    return RunCipher(cipher, key, false);
}

std::string Codecs::Base64Encode(std::string_view bytes) {
    // Every started group of 3 bytes gives 4 characters, and EVP_EncodeBlock adds a terminating
    // zero. For 4 bytes that is 4 * 2 + 1 = 9, and the resize below leaves 8.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), Bytes(bytes),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> Codecs::Base64Decode(std::string_view text) {
    // EVP_DecodeBlock accepts some malformed input and does not report padding, so the text is
    // checked here first.
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (!IsAsciiSpace(c))
            clean.push_back(c);
    }
    // Checked after blanks are removed, so wrapped lines do not upset the count.
    if (clean.size() % 4 != 0)
        return std::nullopt;
    size_t padding = 0;
    for (size_t i = 0; i < clean.size(); ++i) {
        const char c = clean[i];
        if (c == '=') {
            // Only the last one or two characters may be padding.
            if (i + 2 < clean.size())
                return std::nullopt;
            ++padding;
        } else if (padding > 0 || Base64Value(c) < 0) {
            // Data after padding is refused: in "ab=c" the '=' is allowed by its place, but the c
            // that follows is not.
            return std::nullopt;
        }
    }
    std::string out(clean.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), Bytes(clean),
                                  static_cast<int>(clean.size()));
    if (n < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts padding as decoded zero bytes. "TQ==" yields 3, and taking off 2
    // leaves the one real byte.
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}
