#pragma once

#include <cmath>

// Crout's LU decomposition with implicit partial pivoting and the matching substitution, for the
// small square float matrices of the maths kit (n up to 4), stored row-major in pafA.

inline constexpr int knLUMaxSize = 4;

// Decomposes in place. Returns false at once, with the matrix untouched, when a row is all zero.
// A zero pivot is replaced by 1e-20 so that a singular matrix without such a row still decomposes
// (and inverts to very large values). fParity flips with every row interchange.
inline bool LUDecompose(float* pafA, int nSize, int* panIndex, float& fParity)
{
    float afScale[knLUMaxSize];
    for (int i = 0; i < nSize; ++i)
    {
        float fLargest = 0.0f;
        for (int j = 0; j < nSize; ++j)
            fLargest = std::fabs(pafA[i * nSize + j]) > fLargest ? std::fabs(pafA[i * nSize + j]) : fLargest;
        if (fLargest == 0.0f)
            return false;
        afScale[i] = 1.0f / fLargest;
    }

    fParity = 1.0f;
    for (int j = 0; j < nSize; ++j)
    {
        for (int i = 0; i < j; ++i)
        {
            float fSum = pafA[i * nSize + j];
            for (int k = 0; k < i; ++k)
                fSum -= pafA[i * nSize + k] * pafA[k * nSize + j];
            pafA[i * nSize + j] = fSum;
        }

        float fLargest = 0.0f;
        int nPivot = j;
        for (int i = j; i < nSize; ++i)
        {
            float fSum = pafA[i * nSize + j];
            for (int k = 0; k < j; ++k)
                fSum -= pafA[i * nSize + k] * pafA[k * nSize + j];
            pafA[i * nSize + j] = fSum;
            // Ties go to the later row.
            const float fMerit = afScale[i] * std::fabs(fSum);
            if (fMerit >= fLargest)
            {
                fLargest = fMerit;
                nPivot = i;
            }
        }

        if (nPivot != j)
        {
            for (int k = 0; k < nSize; ++k)
            {
                const float f = pafA[nPivot * nSize + k];
                pafA[nPivot * nSize + k] = pafA[j * nSize + k];
                pafA[j * nSize + k] = f;
            }
            fParity = -fParity;
            afScale[nPivot] = afScale[j];
        }
        panIndex[j] = nPivot;

        if (pafA[j * nSize + j] == 0.0f)
            pafA[j * nSize + j] = 1e-20f;
        if (j != nSize - 1)
        {
            const float fInverse = 1.0f / pafA[j * nSize + j];
            for (int i = j + 1; i < nSize; ++i)
                pafA[i * nSize + j] *= fInverse;
        }
    }
    return true;
}

// Solves A·x = b for a decomposed A; b is replaced by x. Leading zeros of b are skipped.
inline void LUBackSubstitute(const float* pafA, int nSize, const int* panIndex, float* pafB)
{
    int nFirst = -1;
    for (int i = 0; i < nSize; ++i)
    {
        const int nRow = panIndex[i];
        float fSum = pafB[nRow];
        pafB[nRow] = pafB[i];
        if (nFirst >= 0)
        {
            for (int j = nFirst; j < i; ++j)
                fSum -= pafA[i * nSize + j] * pafB[j];
        }
        else if (fSum != 0.0f)
        {
            nFirst = i;
        }
        pafB[i] = fSum;
    }
    for (int i = nSize - 1; i >= 0; --i)
    {
        float fSum = pafB[i];
        for (int j = i + 1; j < nSize; ++j)
            fSum -= pafA[i * nSize + j] * pafB[j];
        pafB[i] = fSum / pafA[i * nSize + i];
    }
}

// Inverts a row-major n x n matrix in place through the two routines above; false, with the matrix
// unchanged, when the decomposition refuses it.
inline bool LUInvert(float* pafMatrix, int nSize)
{
    float afWork[knLUMaxSize * knLUMaxSize];
    for (int i = 0; i < nSize * nSize; ++i)
        afWork[i] = pafMatrix[i];

    int anIndex[knLUMaxSize];
    float fParity = 1.0f;
    if (!LUDecompose(afWork, nSize, anIndex, fParity))
        return false;

    for (int j = 0; j < nSize; ++j)
    {
        float afColumn[knLUMaxSize];
        for (int i = 0; i < nSize; ++i)
            afColumn[i] = i == j ? 1.0f : 0.0f;
        LUBackSubstitute(afWork, nSize, anIndex, afColumn);
        for (int i = 0; i < nSize; ++i)
            pafMatrix[i * nSize + j] = afColumn[i];
    }
    return true;
}
