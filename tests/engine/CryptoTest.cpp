/*
 * Compares the hash and HMAC functions with known answers, and checks encryption, the text
 * encodings and random bytes by round trips and refused input. The functions that can fail return
 * a bool and write their result to an output string, so the tests look at both.
 */
#include "engine/Crypto.h"

#include <gtest/gtest.h>

namespace crypto = engine::crypto;

TEST(Crypto, DigestsMatchPublishedVectors) {
    EXPECT_EQ(crypto::ToHex(crypto::Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(crypto::ToHex(crypto::Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // RFC 4231, test case 2.
    EXPECT_EQ(crypto::ToHex(crypto::HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Crypto, AesCtrRoundTripsAndRejectsBadSizes) {
    const std::string key(32, 'k'), iv(16, 'i');
    // The explicit length keeps the bytes after the embedded zero, which a plain C string would
    // drop.
    const std::string text("any bytes \0\n at all", 19);
    std::string cipher, back;
    ASSERT_TRUE(crypto::Aes256Ctr(key, iv, text, cipher));
    EXPECT_EQ(cipher.size(), text.size());
    EXPECT_NE(cipher, text);
    // CTR mode XORs the data with a key stream, so the same call with the same key and iv
    // decrypts.
    ASSERT_TRUE(crypto::Aes256Ctr(key, iv, cipher, back));
    EXPECT_EQ(back, text);
    EXPECT_FALSE(crypto::Aes256Ctr(std::string(31, 'k'), iv, text, cipher));
    // The refused call must empty the output, which still held the ciphertext from the first call.
    EXPECT_TRUE(cipher.empty());
    EXPECT_FALSE(crypto::Aes256Ctr(key, std::string(8, 'i'), text, cipher));
}

TEST(Crypto, Base64AndHex) {
    struct Case { std::string bytes, text; };
    // The last case has a zero byte inside and encodes to both '/' and '+', the two symbols of the
    // alphabet that are not letters or digits.
    for (const auto& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                          Case{"foobar", "Zm9vYmFy"}, Case{std::string("\xff\x00\xfe", 3), "/wD+"}}) {
        EXPECT_EQ(crypto::Base64Encode(c.bytes), c.text);
        std::string back;
        ASSERT_TRUE(crypto::Base64Decode(c.text, back)) << c.text;
        EXPECT_EQ(back, c.bytes);
    }
    std::string out;
    // Wrong length, data after padding, too much padding, a foreign character, leading padding,
    // and padding in the middle.
    for (const char* bad : {"Zg=", "Zg=a", "Z===", "Zm9v!A==", "=Zm9", "Zg==Zg=="}) EXPECT_FALSE(crypto::Base64Decode(bad, out)) << bad;

    ASSERT_TRUE(crypto::FromHex("00fFa1", out));
    EXPECT_EQ(out, std::string("\x00\xff\xa1", 3));
    // An odd number of digits is refused, and so are characters that are not hex digits.
    EXPECT_FALSE(crypto::FromHex("abc", out));
    EXPECT_FALSE(crypto::FromHex("zz", out));
}

TEST(Crypto, RandomBytesDiffer) {
    std::string a, b;
    ASSERT_TRUE(crypto::RandomBytes(32, a));
    ASSERT_TRUE(crypto::RandomBytes(32, b));
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(crypto::ConstantTimeEquals(a, a));
    EXPECT_FALSE(crypto::ConstantTimeEquals(a, b));
    EXPECT_FALSE(crypto::ConstantTimeEquals(a, a.substr(1)));
}
