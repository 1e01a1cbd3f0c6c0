#include <gtest/gtest.h>

#include <string>

#include "Sha256.h"

namespace {

std::string hexOf(const std::string& data, std::size_t piece)
{
    Sha256 s;
    sha256Start(s);
    for (std::size_t at = 0; at < data.size(); at += piece) {
        sha256Add(s, data.data() + at, std::min(piece, data.size() - at));
    }
    char hex[65];
    sha256Hex(s, hex);
    return hex;
}

struct Vector {
    std::string data;
    const char* digest;
};

// FIPS 180-4's examples, and lengths around the padding's edges.
const Vector VECTORS[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
    {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
    {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
};

TEST(Sha256, GivesTheStandardDigestsFedWholeOrInPieces)
{
    for (const Vector& v : VECTORS) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{1} << 20}) {
            EXPECT_EQ(hexOf(v.data, piece), v.digest) << v.data.size() << " bytes in pieces of " << piece;
        }
    }
}

}  // namespace
