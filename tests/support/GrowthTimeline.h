#pragma once

#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "model/generators/CGenerator.h"

#include <gtest/gtest.h>

#include <cstdint>

// Growth switched on or off at the timeline's first frame: the whole tree computes anew, as the
// timeline's switch asks.
inline void ComputeWithGrowth(CTreeModel& model, bool bGrowth)
{
    STimelineData timeline = model.GetTimelineData();
    timeline.m_bGrowth = bGrowth;
    timeline.m_uiCurrentFrame = 0;
    model.SetTimelineData(timeline);
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        pGenerator->MarkPropertiesChanged(false);
        pGenerator->RequestCompute();
    }
    ASSERT_TRUE(model.ComputeHeadless(0));
}

// Another frame of the animation, as the timeline's slider sets it.
inline void ComputeAtFrame(CTreeModel& model, std::uint32_t uFrame)
{
    model.SetCurrentFrame(int(uFrame));
    ASSERT_TRUE(model.ComputeHeadless(0));
}
