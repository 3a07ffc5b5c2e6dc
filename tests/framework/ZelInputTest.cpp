/*
 * Checks the object kind and default colour of ZelInput, and that it adds nothing to the bounds of
 * a scene, using a small subclass that supplies the class id and type key.
 */
#include "framework/ZelInput.h"

#include "framework/SBox.h"
#include "framework/SMatrix4x4.h"

#include <QString>

#include <gtest/gtest.h>

namespace
{

class CTestInput : public ZelInput
{
public:
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("TestInput"); }
};

} // namespace

TEST(ZelInput, IsAGraphObjectOutsideSceneBounds)
{
    CTestInput input;
    EXPECT_EQ(input.GetObjectKind(), 2);
    const float* pafColor = input.GetColor();
    EXPECT_EQ(pafColor[0], 1.0f);
    EXPECT_EQ(pafColor[1], 0.5f);
    EXPECT_EQ(pafColor[2], 0.5f);
    EXPECT_EQ(pafColor[3], 1.0f);

    // The input gets a valid box of its own, so an invalid result shows that the box was left out
    // and not merely absent.
    input.SetBoundingBox(SBox(SVector3(-1.0f, -1.0f, -1.0f), SVector3(1.0f, 1.0f, 1.0f)));
    SBox box;
    input.GetSubtreeBounds(box, SMatrix4x4(), true);
    EXPECT_FALSE(box.IsValid());
}
