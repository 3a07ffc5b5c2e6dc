#pragma once

#include "assets/STextureStreamRequest.h"
#include "assets/TextureStreamLoading.h"

// The interface between an asset library and the texture-streaming thread of its tree window.
// The library owns the streamer it is given and deletes it through this base.
class CTextureStreamerAPI
{
public:
    virtual ~CTextureStreamerAPI() = default;

    // Writes the progress of the pending requests in [0, 1] when pfProgress is given; answers
    // whether the streaming thread runs.
    virtual bool GetProgress(float* pfProgress) = 0;
    // Queues a texture to load; with bImmediate the caller waits for it.
    virtual void RequestTexture(STextureStreamRequest& request, bool bImmediate) = 0;
    // Hands over one finished request, when there is one.
    virtual bool TakeFinishedTexture(STextureStreamRequest& request) = 0;

    // The work the streaming thread does for one request.
    void LoadTexture(STextureStreamRequest& request) { LoadTextureRequest(request); }
};
