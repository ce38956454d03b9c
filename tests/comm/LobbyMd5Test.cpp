// MD5 against the test suite published with RFC 1321, and piecewise input.

#include "comm/MD5.h"

#include <gtest/gtest.h>

// Checks MD5 along two paths: hexDigest over a whole string, and an object fed through update and
// closed by final. The RFC strings come first, each with its expected lower-case hex. The second
// test sends generated bytes through both paths and expects the same digest from each.
TEST(MD5, DigestsOfTheRfc1321TestSuite) {
    const std::pair<const char *, const char *> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.second, MD5::hexDigest(c.first)) << '"' << c.first << '"';
}

TEST(MD5, PaddingEdgesWholeAndInPieces) {
    // A million bytes is exactly 15625 blocks of 64, so the padding needs a block of its own.
    EXPECT_EQ("7707d6ae4e027c70eea2a935c2296f21", MD5::hexDigest(std::string(1000000, 'a')));
    // Lengths around the 56- and 64-byte padding edges (digests from an independent MD5),
    // fed whole and in uneven pieces.
    const std::pair<std::size_t, const char *> cases[] = {
        {55u, "a56c37135f4c7f0fd23fd9e774f418fc"},  {56u, "0c3a6aeffe090daa48fe06b1362f7c02"},
        {57u, "e1a0cbec4de61ae193a39dbfcc9aa05f"},  {63u, "a7b8bd22088195a269cf3a46db5d152e"},
        {64u, "bba59758cc808cb2b68f2229ce21c2c7"},  {65u, "d9afb34c7b0b4400c3af2dc1fe3cf3fe"},
        {119u, "64d95ab716fffab4ec1b964ac6de33af"}, {120u, "71373317d703eae8a32a5236030e7f8a"},
        {129u, "86ae43e1e35a64cba7c670446768bd0e"},
    };
    for (const auto &c : cases) {
        std::string bytes;
        // 37 is odd, so the first 256 bytes all differ, and a byte put in the wrong place changes
        // the digest.
        for (std::size_t i = 0; i < c.first; ++i)
            bytes.push_back(static_cast<char>(i * 37 + 1));
        EXPECT_EQ(c.second, MD5::hexDigest(bytes)) << c.first;

        MD5 pieces;
        // 7 does not divide 64, so pieces cross block edges: the tenth covers bytes 63 to 69.
        // substr shortens the last piece.
        for (std::size_t at = 0; at < bytes.size(); at += 7)
            pieces.update(bytes.substr(at, 7));
        uint8_t digest[16];
        pieces.final(digest);
        static const char HEX[] = "0123456789abcdef";
        std::string text;
        for (uint8_t byte : digest) {
            // High half first: 0xa5 becomes "a5".
            text.push_back(HEX[byte >> 4]);
            text.push_back(HEX[byte & 0xf]);
        }
        EXPECT_EQ(c.second, text) << c.first;
    }
}
