/*
 * Lets wind code reach a tree model's generators through IWindGenerators by plain integers instead
 * of pointers. The ancestor, child and parent queries answer in the same kind of index, so a
 * result can be handed to the next call. An index holds only until the model's generator list
 * changes: once the first of three generators is removed, the one at 2 is found at 1.
 */
#pragma once

#include "scene/wind/IWindGenerators.h"

class CGenerator;
class CTreeModel;

// The tree model's generators as the wind object sees them: by index in the model's list, through
// their template nodes.
class CModelWindGenerators : public IWindGenerators
{
public:
    // The model holds this adapter as a member and builds it while still under construction, so
    // only the reference may be stored here.
    explicit CModelWindGenerators(CTreeModel& model) : m_model(model) {}

    int GetGeneratorCount() const override;
    QString GetGeneratorName(int nGenerator) const override;
    QString GetGeneratorTypeKey(int nGenerator) const override;
    int GetGeneratorLevel(int nGenerator) const override;
    bool TemplateAnswers(int nGenerator, ETemplateQuery eQuery) const override;
    void GetAncestorGenerators(int nGenerator, std::vector<int>& anOut) const override;
    void GetChildGenerators(int nGenerator, std::vector<int>& anOut) const override;
    void GetParentGenerators(int nGenerator, std::vector<int>& anOut) const override;
    void GetNodeMeasures(int nGenerator, std::vector<SWindNodeMeasure>& aOut) const override;
    CSplineProperty* GetWindCurve(int nGenerator) override;
    CSplineProperty* GetWindWeight(int nGenerator) override;
    void SetWindApply(int nGenerator, bool bApply) override;
    void ApplyWindSettings(int nGenerator, float fFirst, float fSecond) override;
    void ApplyFrondWindSettings(int nGenerator, bool bParentHasSkin, bool bWideFlatFronds) override;
    void SetRibBranchWind(int nGenerator, bool bOn) override;
    void RecordUndo(int nGenerator, const QString& strLabel) override;
    void SelectGenerators(const std::vector<int>& anGenerators) override;

private:
    CGenerator* At(int nGenerator) const;
    void ToIndices(const std::vector<CGenerator*>& apGenerators, std::vector<int>& anOut) const;
    CSplineProperty* RecordCurve(int nGenerator, bool bWeight) const;

    CTreeModel& m_model;
};
