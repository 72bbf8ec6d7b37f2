#include "UMongoAuthCR.h"
#include "UMongoAuthScram.h"
#include "UMongoCrypto.h"
#include "USaslPrep.h"
#include "UStringUtils.h"

#include <gtest/gtest.h>

TEST(TScramClient, Rfc5802Sha1ExampleGivesItsProofAndAcceptsItsSignature)
{
    // RFC 5802 section 5: user "user", password "pencil" (plain, no MongoDB digest).
    TScramClient client(TScramHash::Sha1, "user", "pencil", "fyko+d2lbbFgONRv9qkxdawL");
    EXPECT_EQ(client.ClientFirstMessage(), "n,,n=user,r=fyko+d2lbbFgONRv9qkxdawL");
    std::string clientFinal;
    ASSERT_TRUE(client.ProcessServerFirst(
        "r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,s=QSXCR+Q6sek8bf92,i=4096", clientFinal));
    EXPECT_EQ(clientFinal, "c=biws,r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,"
                           "p=v0X8v3Bz2T0CJGbJQyF0X+HI4Ts=");
    EXPECT_TRUE(client.VerifyServerFinal("v=rmF9pqV8S7suAoZWja4dJRkFsKQ="));
    // One character off: the server does not prove that it knows the password.
    EXPECT_FALSE(client.VerifyServerFinal("v=rmF9pqV8S7suAoZWja4dJRkFsKR="));
}

TEST(TScramClient, Rfc7677Sha256ExampleGivesItsProofAndAcceptsItsSignature)
{
    TScramClient client(TScramHash::Sha256, "user", "pencil", "rOprNGfwEbeRWgbNEkqO");
    std::string clientFinal;
    ASSERT_TRUE(client.ProcessServerFirst("r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,"
                                          "s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096",
                                          clientFinal));
    EXPECT_EQ(clientFinal, "c=biws,r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,"
                           "p=dHzbZapWIk4jUhN+Ute9ytag9zjfMHgsqmmiz7AndVQ=");
    EXPECT_TRUE(client.VerifyServerFinal("v=6rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G4="));
}

// A later logon of the same user takes the salted password the first derived, and only for
// the same password, salt and iteration count.
TEST(TScramClient, KeptKeysServeTheSameLogonAndNoOther)
{
    const std::string serverFirst = "r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,"
                                    "s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096";
    const std::string expected = "c=biws,r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,"
                                 "p=dHzbZapWIk4jUhN+Ute9ytag9zjfMHgsqmmiz7AndVQ=";
    TScramKeys keys;
    std::string clientFinal;
    TScramClient first(TScramHash::Sha256, "user", "pencil", "rOprNGfwEbeRWgbNEkqO", &keys);
    ASSERT_TRUE(first.ProcessServerFirst(serverFirst, clientFinal));
    EXPECT_EQ(clientFinal, expected);
    EXPECT_EQ(keys.Iterations, 4096);
    EXPECT_EQ(keys.SaltedPassword.size(), 32u);

    // Taken as kept: a kept key that is not the password's shows in the proof.
    TScramKeys tampered = keys;
    tampered.SaltedPassword[0] = static_cast<char>(tampered.SaltedPassword[0] ^ 1);
    TScramClient reused(TScramHash::Sha256, "user", "pencil", "rOprNGfwEbeRWgbNEkqO", &tampered);
    ASSERT_TRUE(reused.ProcessServerFirst(serverFirst, clientFinal));
    EXPECT_NE(clientFinal, expected);

    // Another password, salt or count derives its own key and keeps that one.
    TScramKeys other = tampered;
    other.Iterations = 8192;
    TScramClient derived(TScramHash::Sha256, "user", "pencil", "rOprNGfwEbeRWgbNEkqO", &other);
    ASSERT_TRUE(derived.ProcessServerFirst(serverFirst, clientFinal));
    EXPECT_EQ(clientFinal, expected);
    EXPECT_EQ(other.SaltedPassword, keys.SaltedPassword);
    TScramKeys otherPassword = tampered;
    otherPassword.Password = "pen";
    TScramClient again(TScramHash::Sha256, "user", "pencil", "rOprNGfwEbeRWgbNEkqO",
                       &otherPassword);
    ASSERT_TRUE(again.ProcessServerFirst(serverFirst, clientFinal));
    EXPECT_EQ(clientFinal, expected);
}

TEST(TScramClient, UnacceptableServerFirstMessagesAreRefused)
{
    const char *cases[] = {
        "r=abcNONCE,s=QSXCR+Q6sek8bf92,i=0",    // iteration count 0
        "r=abcNONCE,s=QSXCR+Q6sek8bf92,i=4095", // fewer iterations than the minimum
        "r=abc,s=QSXCR+Q6sek8bf92,i=4096",      // nonce without the server's part
        "r=abcNONCE,i=4096",                    // no salt
        "r=xyzNONCE,s=QSXCR+Q6sek8bf92,i=4096", // nonce not extending the client's
        "s=QSXCR+Q6sek8bf92,i=4096",            // no nonce
        "r=abcNONCE,s=QSXCR+Q6sek8bf92,i=4x",   // count not decimal
        "r=abcNONCE,s=QSX!,i=4096",             // salt not Base64
    };
    for (const char *serverFirst : cases) {
        TScramClient client(TScramHash::Sha1, "u", "p", "abc");
        std::string clientFinal;
        EXPECT_FALSE(client.ProcessServerFirst(serverFirst, clientFinal)) << serverFirst;
    }
}

TEST(TScramClient, UserNamesAreEscapedInMessagesOnly)
{
    EXPECT_EQ(EscapeScramUser("a=b,c"), "a=3Db=2Cc");
    TScramClient client(TScramHash::Sha1, "a=b,c", "p", "N");
    EXPECT_EQ(client.ClientFirstMessage(), "n,,n=a=3Db=2Cc,r=N");
    EXPECT_EQ(AuthenticationFailedText("a=b,c"), "MongoWire: failed to authenticate as \"a=b,c\"");
}

TEST(TMongoAuth, HashedPasswordIsMd5OfUserMongoPassword)
{
    // md5("user:mongo:pencil")
    EXPECT_EQ(HashedPassword("user", "pencil"),
              HexText(Md5Digest("user:mongo:pencil"), THexCase::Lower));
    EXPECT_EQ(HexText(Md5Digest(""), THexCase::Lower), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(NewScramNonce().size(), 32u);
}

TEST(TMongoAuth, Base64FollowsTheStandardAlphabet)
{
    EXPECT_EQ(Base64Encode("f"), "Zg==");
    EXPECT_EQ(Base64Encode("fo"), "Zm8=");
    EXPECT_EQ(Base64Encode("foo"), "Zm9v");
    std::string decoded;
    EXPECT_TRUE(Base64Decode("Zm9vYg==", decoded));
    EXPECT_EQ(decoded, "foob");
    EXPECT_FALSE(Base64Decode("Zm9", decoded));
    EXPECT_FALSE(Base64Decode("Z=9v", decoded));
}

TEST(TMongoAuth, SaslPrepMapsAndProhibitsAsRfc4013Says)
{
    std::string prepared;
    // RFC 4013 section 3 examples.
    EXPECT_TRUE(SaslPrep("I\xC2\xADX", prepared)); // soft hyphen mapped to nothing
    EXPECT_EQ(prepared, "IX");
    EXPECT_TRUE(SaslPrep("\xC2\xAA", prepared)); // feminine ordinal: NFKC gives "a"
    EXPECT_EQ(prepared, "a");
    EXPECT_TRUE(SaslPrep("\xE2\x85\xA8", prepared)); // roman numeral nine
    EXPECT_EQ(prepared, "IX");
    EXPECT_TRUE(SaslPrep("a\xC2\xA0" "b", prepared)); // no-break space becomes a space
    EXPECT_EQ(prepared, "a b");
    EXPECT_FALSE(SaslPrep("\x07", prepared)); // control character
    EXPECT_FALSE(SaslPrep("\xD8\xA7" "1", prepared)); // right-to-left then a digit last
    EXPECT_TRUE(SaslPrep("pencil", prepared));
    EXPECT_EQ(prepared, "pencil");
}
