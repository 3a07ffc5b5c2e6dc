#pragma once

#include "framework/SBox.h"

#include <QString>

#include <vector>

class CSplineProperty;

// What the wind wizard measures of one node of a generator.
struct SWindNodeMeasure
{
    float m_fLength = 0.0f;
    float m_fParentLength = 0.0f;
    float m_fRadius = 0.0f;
    float m_fParentRadius = 0.0f;
    SBox m_box;
    bool m_bDrawable = false;
    // The wind level the node belongs to; -1 for none.
    int m_nWindLevel = -1;
    // A frond's: the level of the node it grows on; -1 for none.
    int m_nAttachmentLevel = -1;
};

// The generators of the model that owns a wind object, by their index in the model's list, as the
// wind commands and the wind wizard see them. The tree model implements it.
class IWindGenerators
{
public:
    // What a generator's template node answers for the generator's records.
    enum ETemplateQuery
    {
        QueryLeafLike,
        QueryWizardLeaf,
        QueryLeafNode,
        QueryFrond,
        QueryUsesWindWeights,
        QueryHasWindLevels,
        QueryHasSkin,
    };

    virtual ~IWindGenerators() = default;

    virtual int GetGeneratorCount() const = 0;
    virtual QString GetGeneratorName(int nGenerator) const = 0;
    // The template node's type key.
    virtual QString GetGeneratorTypeKey(int nGenerator) const = 0;
    virtual int GetGeneratorLevel(int nGenerator) const = 0;
    virtual bool TemplateAnswers(int nGenerator, ETemplateQuery eQuery) const = 0;
    virtual void GetAncestorGenerators(int nGenerator, std::vector<int>& anOut) const = 0;
    // The targets of the links that start at the generator.
    virtual void GetChildGenerators(int nGenerator, std::vector<int>& anOut) const = 0;
    // The sources of the links that end at the generator.
    virtual void GetParentGenerators(int nGenerator, std::vector<int>& anOut) const = 0;
    // One entry per node that exists, in the generator's order.
    virtual void GetNodeMeasures(int nGenerator, std::vector<SWindNodeMeasure>& aOut) const = 0;

    // The template's wind curve or wind weight for the active wind kind; null for none.
    virtual CSplineProperty* GetWindCurve(int nGenerator) = 0;
    virtual CSplineProperty* GetWindWeight(int nGenerator) = 0;
    virtual void SetWindApply(int nGenerator, bool bApply) = 0;
    virtual void ApplyWindSettings(int nGenerator, float fFirst, float fSecond) = 0;
    virtual void ApplyFrondWindSettings(int nGenerator, bool bParentHasSkin, bool bWideFlatFronds) = 0;
    virtual void SetRibBranchWind(int nGenerator, bool bOn) = 0;

    virtual void RecordUndo(int nGenerator, const QString& strLabel) = 0;
    // Clears the scene selection, selects the generators and tells the application.
    virtual void SelectGenerators(const std::vector<int>& anGenerators) = 0;
};
