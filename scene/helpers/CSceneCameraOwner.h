#pragma once

#include <cstdint>

// What a capture camera needs of the tree model that owns it.
class CSceneCameraOwner
{
public:
    virtual ~CSceneCameraOwner() = default;

    // The timeline frame the model shows now.
    virtual std::int32_t GetCurrentTimelineFrame() const = 0;
};
