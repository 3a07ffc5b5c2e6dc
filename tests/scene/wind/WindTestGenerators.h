/*
 * Replaces a model's generators with plain records, so that wind code can run without a real
 * model. A test fills the records through Add and their public fields; the IWindGenerators getters
 * hand that data out, and the setters write what was asked back into the same record for the test
 * to check. A generator's index is its position in the order of the Add calls, and the ancestor,
 * child and parent lists are returned just as the test filled them.
 */
#pragma once

#include "framework/CSplineProperty.h"
#include "scene/wind/IWindGenerators.h"

#include <memory>
#include <utility>
#include <vector>

// One generator as the wind wizard sees it, with what the wizard did to it.
struct SWindTestGenerator
{
    QString m_strName;
    QString m_strTypeKey;
    int m_nLevel = 1;
    std::vector<IWindGenerators::ETemplateQuery> m_aAnswers;
    std::vector<int> m_anAncestors;
    std::vector<int> m_anChildren;
    std::vector<int> m_anParents;
    std::vector<SWindNodeMeasure> m_aNodes;
    // The owned properties make the record movable but not copyable.
    std::unique_ptr<CSplineProperty> m_pCurve = std::make_unique<CSplineProperty>(QStringLiteral("Curve"), nullptr);
    std::unique_ptr<CSplineProperty> m_pWeight = std::make_unique<CSplineProperty>(QStringLiteral("Weight"), nullptr);

    // What the wizard did.
    int m_nApply = -1; // -1 never set
    // Each call appends an entry, so a test can check how often settings were applied as well as
    // their values.
    std::vector<std::pair<float, float>> m_aWindSettings;
    std::vector<std::pair<bool, bool>> m_aFrondSettings;
    // -1 until set, then 0 or 1.
    int m_nRibWind = -1;
    int m_nUndos = 0;
    bool m_bSelected = false;

    // An empty answer list answers no query.
    bool Answers(IWindGenerators::ETemplateQuery eQuery) const
    {
        for (IWindGenerators::ETemplateQuery eAnswer : m_aAnswers)
        {
            if (eAnswer == eQuery)
                return true;
        }
        return false;
    }
};

// A model's generators for wind tests.
class CWindTestGenerators : public IWindGenerators
{
public:
    // References from Add stay valid for the generators a test makes.
    CWindTestGenerators() { m_aGenerators.reserve(16); }

    // The returned reference holds while the vector stays within its reserved capacity; growing
    // past that moves the records and leaves earlier references dangling.
    SWindTestGenerator& Add(const QString& strName, std::vector<ETemplateQuery> aAnswers)
    {
        m_aGenerators.emplace_back();
        m_aGenerators.back().m_strName = strName;
        m_aGenerators.back().m_aAnswers = std::move(aAnswers);
        return m_aGenerators.back();
    }

    int GetGeneratorCount() const override { return int(m_aGenerators.size()); }
    // Here and in the other accessors the index is unchecked: g must be from 0 to the count less
    // one.
    QString GetGeneratorName(int g) const override { return m_aGenerators[size_t(g)].m_strName; }
    QString GetGeneratorTypeKey(int g) const override { return m_aGenerators[size_t(g)].m_strTypeKey; }
    int GetGeneratorLevel(int g) const override { return m_aGenerators[size_t(g)].m_nLevel; }
    bool TemplateAnswers(int g, ETemplateQuery eQuery) const override { return m_aGenerators[size_t(g)].Answers(eQuery); }
    // Assignment replaces whatever the caller's vector held; nothing is appended.
    void GetAncestorGenerators(int g, std::vector<int>& anOut) const override { anOut = m_aGenerators[size_t(g)].m_anAncestors; }
    void GetChildGenerators(int g, std::vector<int>& anOut) const override { anOut = m_aGenerators[size_t(g)].m_anChildren; }
    void GetParentGenerators(int g, std::vector<int>& anOut) const override { anOut = m_aGenerators[size_t(g)].m_anParents; }
    void GetNodeMeasures(int g, std::vector<SWindNodeMeasure>& aOut) const override { aOut = m_aGenerators[size_t(g)].m_aNodes; }
    // The record keeps ownership, so callers must not delete the pointer. It points to a heap
    // object and stays valid when the vector moves its records.
    CSplineProperty* GetWindCurve(int g) override { return m_aGenerators[size_t(g)].m_pCurve.get(); }
    CSplineProperty* GetWindWeight(int g) override { return m_aGenerators[size_t(g)].m_pWeight.get(); }
    void SetWindApply(int g, bool bApply) override { m_aGenerators[size_t(g)].m_nApply = bApply ? 1 : 0; }
    void ApplyWindSettings(int g, float fFirst, float fSecond) override
    {
        m_aGenerators[size_t(g)].m_aWindSettings.emplace_back(fFirst, fSecond);
    }
    void ApplyFrondWindSettings(int g, bool bParentHasSkin, bool bWide) override
    {
        m_aGenerators[size_t(g)].m_aFrondSettings.emplace_back(bParentHasSkin, bWide);
    }
    void SetRibBranchWind(int g, bool bOn) override { m_aGenerators[size_t(g)].m_nRibWind = bOn ? 1 : 0; }
    void RecordUndo(int g, const QString&) override { ++m_aGenerators[size_t(g)].m_nUndos; }
    void SelectGenerators(const std::vector<int>& anGenerators) override
    {
        // A selection replaces the previous one. An empty list deselects everything and still
        // counts as a selection.
        for (SWindTestGenerator& generator : m_aGenerators)
            generator.m_bSelected = false;
        for (int g : anGenerators)
            m_aGenerators[size_t(g)].m_bSelected = true;
        ++m_nSelections;
    }

    std::vector<SWindTestGenerator> m_aGenerators;
    int m_nSelections = 0;
};

// A node for the measures: its box from z0 to z1 and a size.
inline SWindNodeMeasure WindTestNode(float fZ0, float fZ1, float fSize = 1.0f)
{
    SWindNodeMeasure node;
    // The box starts at 0 in X and Y and is half as deep as it is wide: heights 2 to 5 at size 1
    // give 1 x 0.5 x 3.
    node.m_box = SBox(SVector3{0.0f, 0.0f, fZ0}, SVector3{fSize, fSize * 0.5f, fZ1});
    node.m_bDrawable = true;
    return node;
}
