/*
 * Checks how a parameter combines its generated base value with the user's edit when it is read.
 * The parameter holds the base and an index; the edits live in a list that the caller passes to
 * each read, so the same parameter gives the bare base when the index is -1 or out of range. Each
 * read method has its own rule for the edit's number, which may be a sum, a replacement or a code.
 * Curves follow the same pattern, with the edit's curve laid over the generated one as an offset.
 */
#include "nodes/SNodeParameter.h"

#include "framework/ZelBezierSpline.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
ZelPropertyValue ParameterInt(std::int32_t nValue)
{
    ZelPropertyValue value;
    value.SetInt(nValue);
    return value;
}

ZelPropertyValue ParameterFloat(float fValue)
{
    ZelPropertyValue value;
    value.SetFloat(fValue);
    return value;
}

// A parameter with base nBase whose edit (when bEdited) is entry 0 of aEdits with code nEdit.
struct SEditedParameter
{
    // When bEdited is false, nEdit is ignored and the index keeps its default, which reads as
    // unedited.
    SEditedParameter(std::int32_t nBase, bool bEdited, std::int32_t nEdit)
    {
        parameter.m_base = ParameterInt(nBase);
        if (bEdited)
        {
            aEdits.emplace_back();
            aEdits.back().m_value = ParameterInt(nEdit);
            // The parameter refers to the edit by position and not by pointer, so the list may
            // grow or move without breaking the link.
            parameter.m_nEditIndex = 0;
        }
    }
    SNodeParameter parameter;
    std::vector<SNodeEdit> aEdits;
};
} // namespace

TEST(SNodeParameter, GetFloatAddsTheEditToTheBase)
{
    SNodeParameter parameter;
    parameter.m_base = ParameterFloat(2.5f);
    std::vector<SNodeEdit> aEdits(1);
    // The list already has an entry, but the index still has its default, so the base comes back
    // alone.
    EXPECT_FLOAT_EQ(parameter.GetFloat(aEdits), 2.5f);
    aEdits[0].m_value = ParameterFloat(-0.5f);
    parameter.m_nEditIndex = 0;
    EXPECT_FLOAT_EQ(parameter.GetFloat(aEdits), 2.0f);
    // GetBaseFloat takes no list and therefore still gives 2.5 after the edit.
    EXPECT_FLOAT_EQ(parameter.GetBaseFloat(), 2.5f);
}

// Runs every integer read on the same base and edit, because the same number means something else
// to each of them.
TEST(SNodeParameter, IntegerReadsFollowTheirCodes)
{
    struct SCase
    {
        const char* pszName;
        std::int32_t nBase;
        bool bEdited;
        std::int32_t nEdit;
        std::int32_t nInt;
        bool bBool;
        std::int32_t nEnumValueCoded;
        std::int32_t nEnumOffsetCoded;
        std::int32_t nChoice;
        std::int32_t nIndex;
        std::int32_t nOverride;
    };
    // GetInt adds, so 5 with edit -1 is 4. GetBool takes the base for edit 0 and otherwise asks
    // whether the edit is 1. Value-coded enums and GetIndex take the edit as it is, with -1
    // meaning the base. Offset-coded enums use 0 for the base and otherwise subtract one, so edit
    // 3 gives 2. GetChoice uses 0 for the base and turns -1 into 0.
    const SCase aCases[] = {
        // name           base edited edit  int  bool   enum(v) enum(o) choice index override
        {"unedited", 5, false, 0, 5, true, 5, 5, 5, 5, 0},
        {"edit 0", 1, true, 0, 1, true, 0, 1, 1, 0, 0},
        {"edit 1", 1, true, 1, 2, true, 1, 0, 1, 1, 1},
        {"edit 2", 1, true, 2, 3, false, 2, 1, 2, 2, 2},
        {"edit 3", 7, true, 3, 10, false, 3, 2, 3, 3, 3},
        {"edit -1", 5, true, -1, 4, false, 5, -2, 0, 5, -1},
        {"false base", 0, true, 0, 0, false, 0, 0, 0, 0, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        const SEditedParameter p(c.nBase, c.bEdited, c.nEdit);
        EXPECT_EQ(p.parameter.GetInt(p.aEdits), c.nInt);
        EXPECT_EQ(p.parameter.GetBool(p.aEdits), c.bBool);
        EXPECT_EQ(p.parameter.GetEnum(p.aEdits, true), c.nEnumValueCoded);
        EXPECT_EQ(p.parameter.GetEnum(p.aEdits, false), c.nEnumOffsetCoded);
        EXPECT_EQ(p.parameter.GetChoice(p.aEdits), c.nChoice);
        EXPECT_EQ(p.parameter.GetIndex(p.aEdits), c.nIndex);
        // 99 is in no row of the table, so the unedited case proves that the method writes 0 and
        // does not leave its output alone.
        std::int32_t nOverride = 99;
        p.parameter.GetOverride(p.aEdits, nOverride);
        EXPECT_EQ(nOverride, c.nOverride);
        EXPECT_EQ(p.parameter.IsUnedited(), !c.bEdited);
        EXPECT_EQ(p.parameter.GetRaw(), c.nBase);
    }
}

TEST(SNodeParameter, StaleEditIndexReadsTheBase)
{
    SEditedParameter p(4, true, 3);
    // The list has one entry, so index 5 points past its end. The read must give the base 4, not 4
    // + 3.
    p.parameter.m_nEditIndex = 5;
    EXPECT_EQ(p.parameter.GetInt(p.aEdits), 4);
    EXPECT_EQ(p.parameter.FindEdit(p.aEdits), nullptr);
}

// 0 keeps the first argument, -1 clears it to 0, -2 is handed on unchanged as a code, and a
// positive number replaces it.
TEST(SNodeParameter, ResolveOverrideValueFollowsItsCodes)
{
    EXPECT_EQ(ResolveOverrideValue(7, 0), 7);
    EXPECT_EQ(ResolveOverrideValue(7, -1), 0);
    EXPECT_EQ(ResolveOverrideValue(7, -2), -2);
    EXPECT_EQ(ResolveOverrideValue(7, 12), 12);
}

TEST(SNodeParameter, ResolveMaterialAppliesTheEditAndTheMeshOverride)
{
    struct SCase
    {
        const char* pszName;
        bool bEdited;
        std::int32_t nEdit;
        std::int32_t nOverride;
        std::int32_t nMaterial;
        std::int32_t nMesh;
    };
    // The edit acts on the material alone and the override on the mesh alone. -1 clears either of
    // them to 0, but -2 stays visible as -2 in the mesh.
    const SCase aCases[] = {
        {"no edit, no override", false, 0, 0, 11, 22},
        {"edit 0 keeps", true, 0, 0, 11, 22},
        {"edit -1 clears", true, -1, 0, 0, 22},
        {"edit replaces", true, 42, 0, 42, 22},
        {"override -1", false, 0, -1, 11, 0},
        {"override -2", false, 0, -2, 11, -2},
        {"override replaces", false, 0, 9, 11, 9},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        const SEditedParameter p(0, c.bEdited, c.nEdit);
        // Both variables are read and written by the call. Their start values differ from each
        // other and from the codes, so a mix-up of the two would show.
        std::int32_t nMaterial = 11;
        std::int32_t nMesh = 22;
        // Without a node there is no generator to ask: the outputs keep what they held.
        p.parameter.ResolveMaterial(nullptr, 0, p.aEdits, c.nOverride, nMaterial, nMesh, true, nullptr);
        EXPECT_EQ(nMaterial, c.nMaterial);
        EXPECT_EQ(nMesh, c.nMesh);
    }
}

TEST(SNodeParameter, CurveEvaluationAddsTheEditsOffsetCurve)
{
    ZelBezierSpline curve;
    curve.SetPreset(3); // "Half"
    ZelBezierSpline offset;
    offset.SetPreset(3);
    SNodeParameter parameter;
    std::vector<SNodeEdit> aEdits(1);
    // Taken while the parameter is unedited, this is the value that must come back once the index
    // returns to -1.
    const float fPlain = parameter.EvaluateSplineAt(0.5f, &curve, aEdits);
    // The edit gets its own copy, so offset stays usable for the direct Solve and SampleByDensity
    // calls below.
    aEdits[0].m_pCurve = std::make_unique<ZelBezierSpline>(offset);
    parameter.m_nEditIndex = 0;
    EXPECT_FLOAT_EQ(parameter.EvaluateSplineAt(0.5f, &curve, aEdits), curve.Solve(0.5f, &offset));
    EXPECT_FLOAT_EQ(parameter.EvaluateCurveAt(0.25f, &curve, aEdits), curve.SampleByDensity(0.25f, &offset));
    parameter.m_nEditIndex = -1;
    EXPECT_FLOAT_EQ(parameter.EvaluateSplineAt(0.5f, &curve, aEdits), fPlain);

    std::vector<float> afPositions;
    parameter.EvaluateCurve(4, afPositions, &curve, aEdits, false);
    // 4 is the number of steps, so there are five positions including both ends. The size is
    // asserted first because front and back need a vector that is not empty.
    ASSERT_EQ(afPositions.size(), 5u);
    EXPECT_FLOAT_EQ(afPositions.front(), 0.0f);
    EXPECT_FLOAT_EQ(afPositions.back(), 1.0f);
}

TEST(SNodeParameter, ResetAndAssign)
{
    SNodeParameter parameter;
    parameter.m_base = ParameterInt(3);
    parameter.m_nEditIndex = 2;
    SNodeParameter copy;
    copy.m_nEditIndex = 5;
    // Assign takes over the base but leaves the target's own index alone: copy gets 3 and stays at
    // index 5. Reset clears both.
    copy.Assign(parameter);
    EXPECT_EQ(copy.GetRaw(), 3);
    EXPECT_EQ(copy.m_nEditIndex, 5);
    parameter.Reset();
    EXPECT_EQ(parameter.GetRaw(), 0);
    EXPECT_EQ(parameter.m_nEditIndex, -1);
}
