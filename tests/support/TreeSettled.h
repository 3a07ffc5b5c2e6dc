#pragma once

#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"

#include <QTest>

// The tree has computed and no occlusion runs: nothing more happens until the user acts.
inline bool IsTreeSettled(CTreeWindow& tree)
{
    const CTreeModel& model = tree.GetModel();
    return model.IsComputeFinished() && !model.NeedsCompute() && !model.IsComputing() && !model.IsComputePending() &&
           !tree.IsOcclusionRunning();
}

// Turns the event loop until the tree has settled; false after the timeout. The Oak's occlusion on
// software OpenGL drawing on one thread takes minutes on a machine busy with other builds.
inline bool WaitTreeSettled(CTreeWindow& tree, int nTimeoutMs = 600000)
{
    return QTest::qWaitFor([&] { return IsTreeSettled(tree); }, nTimeoutMs);
}

// The same while the view draws a frame at every turn, as a shown window does: occlusion and the
// texture uploads advance from its frames.
inline bool WaitTreeDrawnAndSettled(CTreeWindow& tree, CDisplaySystemWidget& view, int nTimeoutMs = 600000)
{
    return QTest::qWaitFor(
        [&] {
            view.grabFramebuffer();
            return IsTreeSettled(tree);
        },
        nTimeoutMs);
}
