/*
 * Checks the basic answers of a scene object and how an object's own data stays inside its element
 * of an XML document. WriteExtra and ReadExtra play the document's part: they step into the
 * element, make it the sub-root, call the object's hook, then undo both steps in reverse order.
 * The sub-root acts as a floor, so a hook that exits once too often cannot move the caller's
 * position in the document.
 */
#include "framework/ZelDisplayObject.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "tests/framework/TestDisplayObject.h"

#include <QString>

#include <gtest/gtest.h>

namespace
{

void ExpectColor(const float* pafColor, float fRed, float fGreen, float fBlue, float fAlpha)
{
    EXPECT_EQ(pafColor[0], fRed);
    EXPECT_EQ(pafColor[1], fGreen);
    EXPECT_EQ(pafColor[2], fBlue);
    EXPECT_EQ(pafColor[3], fAlpha);
}

// Keeps a value of its own in the document, nested one level below its "Extra" element.
class CExtraDataObject : public CTestDisplayObject
{
public:
    void WriteExtraXml(ZelMasterXMLInterface& xml) override
    {
        xml.BeginChild("Data");
        xml.SetChildInt("m_nValue", m_nValue);
        xml.ExitChild();
        // One exit more than the hook has entered. With the sub-root in place it is refused and
        // returns false.
        m_bCouldClimb = xml.ExitChild();
    }
    void ReadExtraXml(ZelMasterXMLInterface& xml) override
    {
        if (xml.EnterChild("Data"))
        {
            m_nValue = xml.GetChildInt("m_nValue", -1);
            xml.ExitChild();
        }
        m_bCouldClimb = xml.ExitChild();
    }

    int m_nValue = 0;
    // Starts as true, so false after a call proves that the hook ran and its extra exit was
    // refused.
    bool m_bCouldClimb = true;
};

// What the document does around the hooks of every object.
void WriteExtra(ZelMasterXMLInterface& xml, ZelPlugin& object)
{
    xml.BeginChild("Extra");
    xml.SetSubRoot();
    object.WriteExtraXml(xml);
    // The floor has to go first: while it is set, the ExitChild below could not leave the Extra
    // element.
    xml.ClearSubRoot();
    xml.ExitChild();
}

void ReadExtra(ZelMasterXMLInterface& xml, ZelPlugin& object)
{
    // Without the element the hook is not called and the object keeps the values it has.
    if (!xml.EnterChild("Extra"))
        return;
    xml.SetSubRoot();
    object.ReadExtraXml(xml);
    xml.ClearSubRoot();
    xml.ExitChild();
}

} // namespace

TEST(ZelDisplayObject, ColorIsLighterWhileHiddenOrIsolated)
{
    CTestDisplayObject object("Object");
    ExpectColor(object.GetColor(), 0.5f, 0.75f, 1.0f, 1.0f);
    object.SetHidden(true);
    ExpectColor(object.GetColor(), 0.75f, 0.87f, 1.0f, 1.0f);
    // Cleared before isolation is set, so the lighter colour below can come from isolation alone.
    object.SetHidden(false);
    object.SetIsolateHidden(true);
    ExpectColor(object.GetColor(), 0.75f, 0.87f, 1.0f, 1.0f);
}

TEST(ZelDisplayObject, PropertiesHaveNoDescription)
{
    CTestDisplayObject object("Object");
    ZelProperty* pThis = object.CreateProperty(QStringLiteral("Reserved:This"), PT_DISPLAY_OBJECT, 0);
    EXPECT_TRUE(object.GetPropertyDescription(pThis).isEmpty());
}

TEST(ZelDisplayObject, IsAnOrdinarySceneObject)
{
    CTestDisplayObject object("Object");
    const ZelDisplayObject& base = object;
    EXPECT_EQ(base.GetObjectKind(), 4);
    EXPECT_FALSE(base.IsNode());
    EXPECT_FALSE(base.Supports3DRendering());
    EXPECT_TRUE(base.CountsForBounds());
    EXPECT_TRUE(base.AcceptsManipulation());
}

TEST(ZelDisplayObject, ExtraDataStaysInsideItsElement)
{
    ZelMasterXMLInterface xml;
    xml.NewDocument("Arborvane", "");
    xml.BeginChild("Object");
    CExtraDataObject written;
    written.m_nValue = 42;
    WriteExtra(xml, written);
    EXPECT_FALSE(written.m_bCouldClimb);
    EXPECT_EQ(xml.GetName(), "Object");

    // Writing ended inside Object, so reading has to start again from the root to find it.
    xml.GoToRoot();
    ASSERT_TRUE(xml.EnterChild("Object"));
    CExtraDataObject read;
    ReadExtra(xml, read);
    EXPECT_EQ(read.m_nValue, 42);
    EXPECT_FALSE(read.m_bCouldClimb);
    EXPECT_EQ(xml.GetName(), "Object");
}
