#pragma once

#include "framework/CSplineProperty.h"
#include "model/generators/CGenerationAlgorithm.h"
#include "model/generators/CGenerator.h"
#include "model/generators/SChildPlacement.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/model/PlacementTestNode.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <initializer_list>

// The generation algorithm of one mode on a generator with neutral shared settings, placing on a
// test parent of length 10. Seed 0 and seed offset 0 start every cursor at table entry 0, so the
// first draw reads entry 1. First and Last take no draw here, so the placement cursor's draws begin
// with the algorithm's own.
class CAlgorithmSetup
{
public:
    explicit CAlgorithmSetup(int nMode)
    {
        PreparePlacementGenerator(m_generator);
        for (const char16_t* szKey : {u"Generation:First", u"Generation:Last"})
        {
            if (CSplineProperty* pBoundary = Spline(szKey))
                pBoundary->SetOption(CSplineProperty::kVarianceInUse, false);
        }
        if (ZelProperty* pSeed = Property(u"Random Seeds:Generation"))
            pSeed->SetInt(0);
        m_pGenerationAlgorithm = m_generator.GetAlgorithm(nMode);
        m_generator.Refresh();
    }
    virtual ~CAlgorithmSetup() { m_parent.SetGenerator(nullptr); }
    CAlgorithmSetup(const CAlgorithmSetup&) = delete;
    CAlgorithmSetup& operator=(const CAlgorithmSetup&) = delete;

    CSplineProperty* Spline(const char16_t* szKey) { return SplineOf(m_generator, szKey); }
    ZelProperty* Property(const char16_t* szKey) { return m_generator.FindProperty(szKey); }
    void SetValue(const char16_t* szKey, float fValue)
    {
        CSplineProperty* pProperty = Spline(szKey);
        ASSERT_NE(pProperty, nullptr) << QString::fromUtf16(szKey).toStdString();
        pProperty->SetValue(fValue);
    }
    void SetRange(float fFirst, float fLast)
    {
        SetValue(u"Generation:First", fFirst);
        SetValue(u"Generation:Last", fLast);
    }
    // The seed as the generator's placement reads it and hands it to the algorithm.
    std::uint32_t GenerationSeed() { return std::uint32_t(m_generator.GetGenerationSeed()); }
    bool Generate(float fLength = 10.0f, int nSeedOffset = 0)
    {
        return m_pGenerationAlgorithm->Generate(GenerationSeed(), nSeedOffset, m_aPlacements, fLength, &m_parent,
                                                &m_fFirst, &m_fLast);
    }
    // The index of the property in the generator's list; -1 when it is not there.
    int IndexOf(const ZelProperty* pProperty)
    {
        for (int i = 0; i < m_generator.GetPropertyCount(); ++i)
        {
            if (m_generator.GetProperty(i) == pProperty)
                return i;
        }
        return -1;
    }
    // The keys are consecutive in the generator's list, in this order.
    void ExpectConsecutive(std::initializer_list<const char16_t*> aszKeys)
    {
        int nPrevious = -1;
        for (const char16_t* szKey : aszKeys)
        {
            SCOPED_TRACE(QString::fromUtf16(szKey).toStdString());
            const int nIndex = IndexOf(Property(szKey));
            ASSERT_GE(nIndex, 0);
            if (nPrevious >= 0)
            {
                EXPECT_EQ(nIndex, nPrevious + 1);
            }
            nPrevious = nIndex;
        }
    }
    void ClearChanges()
    {
        for (int i = 0; i < m_generator.GetPropertyCount(); ++i)
            m_generator.GetProperty(i)->SetChanged(false);
    }

    CCaptureConsoleApp m_app;
    CPlacementTestNode m_template;
    CGenerator m_generator{nullptr, &m_template};
    CGenerationAlgorithm* m_pGenerationAlgorithm = nullptr;
    CPlacementTestNode m_parent;
    CGenerator::PlacementList m_aPlacements;
    float m_fFirst = -1.0f;
    float m_fLast = -1.0f;
};

// The same for one algorithm class, reached through its own type.
template <class TAlgorithm, int tnMode>
class CAlgorithmTest : public ::testing::Test, public CAlgorithmSetup
{
protected:
    CAlgorithmTest() : CAlgorithmSetup(tnMode), m_pAlgorithm(static_cast<TAlgorithm*>(m_pGenerationAlgorithm)) {}

    TAlgorithm* m_pAlgorithm = nullptr;
};
