/*
 * Checks how an edit helper passes a drag on to its target. The recording target stands in for
 * real vertices: it counts commits and keeps the last translation, axis and angle it was given. A
 * drag needs SetTarget and then BeforeManipulation, which commits once; every move after that is
 * handed over as the total change since that start.
 */
#include "scene/helpers/CEditHelper.h"

#include "scene/helpers/IVertexEditTarget.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

namespace
{

class CRecordingVertexEdits : public IVertexEditTarget
{
public:
    void CommitMove() override { ++m_nCommits; }
    void BeginMove(const SVector3& vecTranslation, const SVector3& vecAxis, float fAngle) override
    {
        m_vecTranslation = vecTranslation;
        m_vecAxis = vecAxis;
        m_fAngle = fAngle;
    }

    int m_nCommits = 0;
    SVector3 m_vecTranslation;
    SVector3 m_vecAxis;
    // Starts at -1, so that reading 0 after a pure translation proves BeginMove ran.
    float m_fAngle = -1.0f;
};

} // namespace

TEST(CEditHelper, DragHandsOverWhatChangedSinceItBegan)
{
    CCaptureConsoleApp app;
    CRecordingVertexEdits edits;
    CEditHelper helper;
    helper.SetTranslation(SVector3(1.0f, 2.0f, 3.0f));
    helper.SetRotation(SVector3(1.0f, 0.0f, 0.0f), 50.0f);
    helper.SetTarget(&edits);
    helper.BeforeManipulation();
    EXPECT_EQ(edits.m_nCommits, 1);

    helper.SetTranslation(SVector3(1.0f, 2.0f, 5.0f));
    ExpectVectorNear(edits.m_vecTranslation, SVector3(0.0f, 0.0f, 2.0f));
    EXPECT_NEAR(edits.m_fAngle, 0.0f, 1e-3f);

    // A turn about z on top of the start rotation reaches the vertices as that turn alone.
    SMatrix3x3 matTurned;
    matTurned.RotateAxis(helper.GetRotation());
    SMatrix3x3 matZ;
    matZ.RotateZ(30.0f);
    SMatrix3x3 matCombined;
    // Turning each row by matZ adds the z turn after the 50 degree start rotation about x. The
    // combined axis is neither x nor z, so getting 30 degrees about z back shows that the start
    // rotation was taken out.
    for (int nRow = 0; nRow < 3; ++nRow)
        matCombined.SetRow(nRow, matZ.Transform(matTurned.GetRow(nRow)));
    SAxisAngle sCombined;
    matCombined.GetAxisAngle(sCombined);
    helper.SetRotation(sCombined.m_vecAxis, sCombined.m_fAngle);
    EXPECT_NEAR(edits.m_fAngle, 30.0f, 1e-3f);
    ExpectVectorNear(edits.m_vecAxis, SVector3(0.0f, 0.0f, 1.0f), 1e-4f);
}

TEST(CEditHelper, WithoutATargetOnlyTheHelperMoves)
{
    CCaptureConsoleApp app;
    CEditHelper helper;
    helper.BeginManipulation();
    helper.SetTranslation(SVector3(4.0f, 0.0f, 0.0f));
    ExpectVectorNear(helper.GetTranslation(), SVector3(4.0f, 0.0f, 0.0f));
    EXPECT_FALSE(helper.RecordsManipulationUndo());
    EXPECT_EQ(helper.GetTypeKey(), QStringLiteral("Edit Helper"));
}
