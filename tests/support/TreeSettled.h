#pragma once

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
