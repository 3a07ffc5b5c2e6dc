#include "model/CTreeModel.h"

#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

namespace
{
// An application whose display preference a test chooses.
class CPreferenceApp : public CCaptureConsoleApp
{
public:
    bool GetPreferenceFlag() override { return m_bPreference; }
    bool m_bPreference = true;
};
} // namespace

TEST(CTreeModelDrawing, DisplayPropertyChangesHideTheOutlineOnlyWhenPreferred)
{
    for (const bool bPreference : {true, false})
    {
        SCOPED_TRACE(bPreference);
        CPreferenceApp app;
        app.m_bPreference = bPreference;
        CTreeModel model;
        ASSERT_TRUE(model.IsSelectionOutlineShown());
        EXPECT_EQ(model.NoteDisplayPropertyChange(), bPreference);
        EXPECT_EQ(model.IsSelectionOutlineShown(), !bPreference);
    }
}
