/*
 * Computes two unrelated 128-bit hashes over byte ranges, and folds two hashes into one. Murmur3
 * takes 16-byte blocks, a zero-padded tail and a finishing mix. Spooky has one path below 192
 * bytes with four state words and one from there on with twelve. Nothing is kept between calls, so
 * equal bytes give equal hashes. Rotation counts, constants and step order decide the stored
 * values: changing one makes the hashes differ from those in existing archives.
 */
#include "export/alembic/AbcHash.h"

#include <cstring>

namespace
{
// r must lie in 1 to 63, since a shift by 64 is undefined; the tables below hold 5 to 63.
std::uint64_t Rotl(std::uint64_t x, int r)
{
    return (x << r) | (x >> (64 - r));
}

// Copies instead of casting because p may be unaligned. Eight bytes must be readable, which is why
// tails are first copied into padded buffers.
std::uint64_t Word(const unsigned char* p)
{
    std::uint64_t u = 0;
    std::memcpy(&u, p, 8);
    return u;
}

std::uint64_t Fmix(std::uint64_t k)
{
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ull;
    k ^= k >> 33;
    return k;
}

constexpr std::uint64_t kuSpookyConst = 0xdeadbeefdeadbeefull;

// The indices rotate in place of the variables: step 0 changes h[2] and h[0] using h[3], step 1
// changes h[3] and h[1] using h[0]. Twelve steps bring the roles back to the start.
void ShortMix(std::uint64_t h[4])
{
    static constexpr int kaRot[12] = {50, 52, 30, 41, 54, 48, 38, 37, 62, 34, 5, 36};
    for (int k = 0; k < 12; ++k)
    {
        h[(k + 2) % 4] = Rotl(h[(k + 2) % 4], kaRot[k]);
        h[(k + 2) % 4] += h[(k + 3) % 4];
        h[k % 4] ^= h[(k + 2) % 4];
    }
}

void ShortEnd(std::uint64_t h[4])
{
    static constexpr int kaRot[11] = {15, 52, 26, 51, 28, 9, 47, 54, 32, 25, 63};
    for (int k = 0; k < 11; ++k)
    {
        h[(k + 3) % 4] ^= h[(k + 2) % 4];
        h[(k + 2) % 4] = Rotl(h[(k + 2) % 4], kaRot[k]);
        h[(k + 3) % 4] += h[(k + 2) % 4];
    }
}

// Takes in one 96-byte block, a word per step, while the state is stirred around it.
void Mix(std::uint64_t s[12], const std::uint64_t d[12])
{
    static constexpr int kaRot[12] = {11, 32, 43, 31, 17, 28, 39, 57, 55, 54, 22, 46};
    for (int i = 0; i < 12; ++i)
    {
        s[i] += d[i];
        s[(i + 2) % 12] ^= s[(i + 10) % 12];
        s[(i + 11) % 12] ^= s[i];
        s[i] = Rotl(s[i], kaRot[i]);
        s[(i + 11) % 12] += s[(i + 1) % 12];
    }
}

void EndPartial(std::uint64_t s[12])
{
    static constexpr int kaRot[12] = {44, 15, 34, 21, 38, 33, 10, 13, 38, 53, 42, 54};
    for (int j = 0; j < 12; ++j)
    {
        s[(j + 11) % 12] += s[(j + 1) % 12];
        s[(j + 2) % 12] ^= s[(j + 11) % 12];
        s[(j + 1) % 12] = Rotl(s[(j + 1) % 12], kaRot[j]);
    }
}
} // namespace

namespace AbcHash
{
// 20 bytes make one block and a 4-byte tail. The length is mixed in afterwards, so inputs that
// differ just in trailing zeros do not end in the same state by padding alone. Empty input gives
// two zero words.
SHash128 Murmur3(const void* pData, std::size_t uSize)
{
    constexpr std::uint64_t c1 = 0x87c37b91114253d5ull;
    constexpr std::uint64_t c2 = 0x4cf5ad432745937full;
    const auto* p = static_cast<const unsigned char*>(pData);
    std::uint64_t h1 = 0;
    std::uint64_t h2 = 0;
    const std::size_t uBlocks = uSize / 16;
    for (std::size_t i = 0; i < uBlocks; ++i)
    {
        std::uint64_t a = Word(p + i * 16);
        std::uint64_t b = Word(p + i * 16 + 8);
        h1 ^= Rotl(a * c1, 31) * c2;
        h1 = Rotl(h1, 27) + h2;
        h1 = h1 * 5 + 0x52dce729;
        h2 ^= Rotl(b * c2, 33) * c1;
        h2 = Rotl(h2, 31) + h1;
        h2 = h2 * 5 + 0x38495ab5;
    }
    const std::size_t uRest = uSize % 16;
    if (uRest > 0)
    {
        unsigned char aTail[16] = {};
        std::memcpy(aTail, p + uBlocks * 16, uRest);
        // With 8 tail bytes or fewer the second word is zero and would leave h2 unchanged.
        if (uRest > 8)
            h2 ^= Rotl(Word(aTail + 8) * c2, 33) * c1;
        h1 ^= Rotl(Word(aTail) * c1, 31) * c2;
    }
    h1 ^= uSize;
    h2 ^= uSize;
    h1 += h2;
    h2 += h1;
    h1 = Fmix(h1);
    h2 = Fmix(h2);
    h1 += h2;
    h2 += h1;
    return {h1, h2};
}

SHash128 Spooky(const void* pData, std::size_t uSize)
{
    const auto* p = static_cast<const unsigned char*>(pData);
    if (uSize < 192)
    {
        std::uint64_t h[4] = {0, 0, kuSpookyConst, kuSpookyConst};
        std::size_t uPos = 0;
        // 60 bytes run as one 32-byte round, one 16-byte step and a 12-byte tail.
        while (uSize - uPos >= 32)
        {
            h[2] += Word(p + uPos);
            h[3] += Word(p + uPos + 8);
            ShortMix(h);
            h[0] += Word(p + uPos + 16);
            h[1] += Word(p + uPos + 24);
            uPos += 32;
        }
        if (uSize - uPos >= 16)
        {
            h[2] += Word(p + uPos);
            h[3] += Word(p + uPos + 8);
            ShortMix(h);
            uPos += 16;
        }
        // The length sits in the top byte, where it fits because this path ends at 191.
        h[3] += std::uint64_t(uSize) << 56;
        const std::size_t uRest = uSize - uPos;
        if (uRest == 0)
        {
            h[2] += kuSpookyConst;
            h[3] += kuSpookyConst;
        }
        else
        {
            unsigned char aTail[16] = {};
            std::memcpy(aTail, p + uPos, uRest);
            h[2] += Word(aTail);
            h[3] += Word(aTail + 8);
        }
        ShortEnd(h);
        return {h[0], h[1]};
    }
    std::uint64_t s[12];
    for (int i = 0; i < 12; i += 3)
    {
        s[i] = 0;
        s[i + 1] = 0;
        s[i + 2] = kuSpookyConst;
    }
    std::uint64_t d[12];
    const std::size_t uBlocks = uSize / 96;
    for (std::size_t b = 0; b < uBlocks; ++b)
    {
        for (int i = 0; i < 12; ++i)
            d[i] = Word(p + b * 96 + i * 8);
        Mix(s, d);
    }
    unsigned char aLast[96] = {};
    const std::size_t uRest = uSize - uBlocks * 96;
    std::memcpy(aLast, p + uBlocks * 96, uRest);
    // At most 95 bytes remain, so the last byte is free for their count. 200 bytes give two
    // blocks, then 8 bytes with the count 8.
    aLast[95] = static_cast<unsigned char>(uRest);
    for (int i = 0; i < 12; ++i)
        s[i] += Word(aLast + i * 8);
    EndPartial(s);
    EndPartial(s);
    EndPartial(s);
    return {s[0], s[1]};
}

// The order of the arguments matters, so a running value depends on the sequence of what was
// folded in.
SHash128 Combine(const SHash128& a, const SHash128& b)
{
    std::uint64_t h[4] = {a.m_uFirst, a.m_uSecond, b.m_uFirst, b.m_uSecond};
    ShortEnd(h);
    return {h[0], h[1]};
}

// pOut needs room for 16 bytes. The words are copied in host order, which is little-endian just on
// such hosts.
void Append(unsigned char* pOut, const SHash128& hash)
{
    std::memcpy(pOut, &hash.m_uFirst, 8);
    std::memcpy(pOut + 8, &hash.m_uSecond, 8);
}
} // namespace AbcHash
