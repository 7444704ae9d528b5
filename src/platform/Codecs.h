#pragma once
// Byte codecs for stored records: MD5 digests, two-key Triple DES in ECB mode with PKCS#7 padding,
// and Base64. Texts are byte strings; nothing here looks at character encodings.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Codecs {

using Md5Digest = std::array<uint8_t, 16>;

// --- digests
Md5Digest Md5(std::string_view bytes);

// --- Triple DES, two-key form: bytes 0-7 of the key are the first and third DES keys, bytes 8-15
// the second. ECB mode, PKCS#7 padding to the 8-byte block.
std::string TripleDesEncrypt(std::string_view plain, const Md5Digest& key);
// Nullopt when the length is not a whole number of blocks or the padding is wrong.
std::optional<std::string> TripleDesDecrypt(std::string_view cipher, const Md5Digest& key);

// --- Base64: standard alphabet, "=" padding, no line breaks.
std::string Base64Encode(std::string_view bytes);
// Ignores ASCII whitespace; nullopt on any other character outside the alphabet, on a length that
// is not a multiple of four, or on misplaced padding.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace Codecs
