#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Damaged copies of one valid file, the same for an index on every run: every fourth one the file
// cut short (every length in a long enough run), the others seeded mutations of one to three steps
// each: bit flips, byte and block insertions and deletions, counts and lengths set to 0, 1,
// 0x7FFFFFFF and 0xFFFFFFFF, numbers replaced by NaN, infinity and huge values, and for XML,
// elements duplicated, removed and reordered. A window limits the damage to part of the file.
//
// ARBORVANE_MUTATIONS sets how many inputs a run tries, ARBORVANE_MUTATION_FIRST the first index
// (one index with a count of 1 reproduces a failure), ARBORVANE_MUTATION_SECONDS the time an input
// may take before the run stops with its index; ARBORVANE_MUTATION_DUMP names a file that gets a
// copy of each input before it is read; ARBORVANE_MUTATION_READER, when set, names the one reader
// that runs (the others try nothing).
class CMutationDriver
{
public:
    enum EFormat
    {
        eBinary,
        eText,
        eXml
    };

    struct STally
    {
        std::uint64_t m_uTried = 0;
        std::uint64_t m_uLoaded = 0;
        std::uint64_t m_uRefused = 0;
    };

    CMutationDriver(std::string strReader, QByteArray original, EFormat eFormat);

    // Damage only bytes [nStart, nEnd) of the file; XML steps only elements that start there.
    void SetWindow(qsizetype nStart, qsizetype nEnd);

    QByteArray Input(std::uint64_t uIndex) const;

    // Runs the inputs through the reader, which answers whether an input loaded and checks what it
    // promises with test expectations. Stops at the first input that fails a check, naming it.
    // Prints what was tried, refused and loaded.
    STally Run(std::uint64_t uDefaultCount, const std::function<bool(const QByteArray&)>& load) const;

    // The input a run is reading, for reports that cannot wait for the run to end.
    static const char* CurrentInput();

private:
    void MutateBytes(QByteArray& bytes, std::uint64_t uRandom, std::uint64_t uChoice) const;
    bool MutateXml(QByteArray& bytes, std::uint64_t uChoice) const;
    bool ReplaceNumber(QByteArray& bytes, std::uint64_t uChoice, bool bOriginal) const;
    std::vector<qsizetype> NumberStarts(const QByteArray& bytes) const;

    std::string m_strReader;
    QByteArray m_original;
    EFormat m_eFormat;
    qsizetype m_nWindowStart = 0;
    qsizetype m_nWindowEnd = -1;
    std::uint64_t m_uReaderSeed = 0;
    // Where the numbers of the unchanged file's window start: the first step of an input finds
    // them without scanning the whole file again.
    std::vector<qsizetype> m_anOriginalNumbers;
};
