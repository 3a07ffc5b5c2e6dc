#pragma once

// Hears from the model that its wind object changed mode or legacy style (an edit, a file or undo
// step read in, a wizard preset) before anything recomputes. The tree window that owns the model
// keeps the wind-mode code the application answers for it, and listens so the code never lags.
class IWindModeListener
{
public:
    virtual ~IWindModeListener() = default;

    virtual void OnModelWindModeChanged() = 0;
};
