#include "hash/Sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "kernels/Sha256Blocks.h"

namespace {

std::string hexOf(const std::string& data, std::size_t piece, Sha256Blocks blocks)
{
    Sha256 s;
    sha256Start(s, blocks);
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

// FIPS 180-4's examples, and lengths around the padding's edges in the
// first block and the second.
const Vector VECTORS[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrs"
     "tnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
    {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
    {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
    {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    {std::string(65, 'x'), "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
    {std::string(119, 'x'), "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
    {std::string(120, 'x'), "13f05a0b594787f5ecd315edc96141bd3243203d1b7d4f0836f37308b276ba98"},
};

// Whole, a byte at a time, in odd pieces that straddle the blocks, and in
// pieces of a block and around it.
const std::size_t PIECES[] = {1, 7, 63, 64, 65, std::size_t{1} << 20};

void expectStandardDigests(Sha256Blocks blocks)
{
    for (const Vector& v : VECTORS) {
        for (const std::size_t piece : PIECES) {
            EXPECT_EQ(hexOf(v.data, piece, blocks), v.digest)
                << v.data.size() << " bytes in pieces of " << piece;
        }
    }
}

const char* const NO_EXTENSIONS =
    "no SHA extensions here (not x86, a processor without them, or a portable-only build)";

TEST(Sha256, PortableCodeGivesTheStandardDigestsFedWholeOrInPieces)
{
    expectStandardDigests(sha256BlocksPortable);
}

TEST(Sha256, ShaExtensionsGiveTheStandardDigestsFedWholeOrInPieces)
{
    if (kernels().sha256Blocks == sha256BlocksPortable) GTEST_SKIP() << NO_EXTENSIONS;
    expectStandardDigests(kernels().sha256Blocks);
}

// Every length up to five blocks, of bytes that differ from block to block
// and use all eight bits, fed in pieces of 13 and whole: the same digest on
// both paths.
TEST(Sha256, ShaExtensionsAgreeWithThePortableCodeOnEveryLengthToFiveBlocks)
{
    if (kernels().sha256Blocks == sha256BlocksPortable) GTEST_SKIP() << NO_EXTENSIONS;
    std::string data;
    for (unsigned int i = 0; data.size() <= 5 * 64; ++i)
        data += static_cast<char>((i * 167 + (i >> 3)) & 0xFF);
    for (std::size_t len = 0; len <= data.size(); ++len) {
        const std::string prefix = data.substr(0, len);
        const std::string expected = hexOf(prefix, prefix.size() + 1, sha256BlocksPortable);
        EXPECT_EQ(hexOf(prefix, 13, kernels().sha256Blocks), expected) << len << " bytes in pieces of 13";
        EXPECT_EQ(hexOf(prefix, prefix.size() + 1, kernels().sha256Blocks), expected)
            << len << " bytes whole";
    }
}

}  // namespace
