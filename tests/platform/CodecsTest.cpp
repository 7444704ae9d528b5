#include <gtest/gtest.h>

#include <string>

#include "platform/Codecs.h"

namespace {
std::string Hex(const Codecs::Md5Digest& d) {
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : d) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// Made outside this code:  printf '%s' 'TestKeyText-17chr' | openssl md5
// gives e378311c1ec7ddacad0346a4d78f62c7.
const Codecs::Md5Digest kTestKey = Codecs::Md5("TestKeyText-17chr");
}  // namespace

TEST(Codecs, Md5MatchesKnownDigests) {
    EXPECT_EQ(Hex(Codecs::Md5("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Hex(Codecs::Md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Hex(kTestKey), "e378311c1ec7ddacad0346a4d78f62c7");
}

TEST(Codecs, TripleDesMatchesTheOpensslCommandLine) {
    // Made outside this code, for each TEXT below, with KEY=e378311c1ec7ddacad0346a4d78f62c7:
    //   printf '%s' TEXT | openssl enc -des-ede -nosalt -K $KEY | base64 -w0
    // (-des-ede is two-key Triple DES in ECB mode with PKCS#7 padding).
    struct Case {
        std::string plain;
        std::string base64;
    };
    const Case cases[] = {
        {"", "3T09kwDbvio="},  // one block of padding alone
        {"hello, rails", "5YrqURP+8SqBcbChAWuXhA=="},
    };
    for (const Case& c : cases) {
        const std::string cipher = Codecs::TripleDesEncrypt(c.plain, kTestKey);
        EXPECT_EQ(Codecs::Base64Encode(cipher), c.base64) << c.plain;
        EXPECT_EQ(Codecs::TripleDesDecrypt(cipher, kTestKey), c.plain);
    }
}

TEST(Codecs, TripleDesPadsToWholeBlocks) {
    for (size_t n : {0u, 1u, 7u, 8u, 9u, 16u}) {
        const std::string plain(n, 'x');
        const std::string cipher = Codecs::TripleDesEncrypt(plain, kTestKey);
        EXPECT_EQ(cipher.size(), (n / 8 + 1) * 8) << n;
        EXPECT_EQ(Codecs::TripleDesDecrypt(cipher, kTestKey), plain) << n;
    }
}

TEST(Codecs, TripleDesDecryptRefusesBadInput) {
    const std::string cipher = Codecs::TripleDesEncrypt("some record text", kTestKey);
    EXPECT_FALSE(Codecs::TripleDesDecrypt("", kTestKey));
    EXPECT_FALSE(Codecs::TripleDesDecrypt(cipher.substr(0, 12), kTestKey));  // partial block
    // Another key almost always leaves invalid padding; this pair is checked to.
    EXPECT_FALSE(Codecs::TripleDesDecrypt(cipher, Codecs::Md5("another key text!")));
}

TEST(Codecs, Base64RoundTripsRfc4648Vectors) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {{"", ""},
                          {"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"},
                          {std::string("\xff\xfe\x00\x01", 4), "//4AAQ=="}};
    for (const Case& c : cases) {
        EXPECT_EQ(Codecs::Base64Encode(c.bytes), c.text);
        EXPECT_EQ(Codecs::Base64Decode(c.text), c.bytes) << c.text;
    }
    EXPECT_EQ(Codecs::Base64Decode("Zm9v\nYmFy\r\n"), "foobar");  // line breaks are ignored
}

TEST(Codecs, Base64DecodeRefusesMalformedText) {
    for (const char* bad : {"Zg=", "Zm9v!", "Z===", "Zg==Zg==", "Zm=v", "====", "Zm9v YmF"}) {
        EXPECT_FALSE(Codecs::Base64Decode(bad)) << bad;
    }
}
