#pragma once

// While one lives on a thread, the messages printed from that thread through ZelSysApp::PrintMessage
// and ZelReportError are dropped. Readers run over files the user never opened (the thumbnails of a
// folder) would otherwise fill the console with the complaints of every damaged file. Scopes nest.
class ZelQuietMessages
{
public:
    ZelQuietMessages();
    ~ZelQuietMessages();
    ZelQuietMessages(const ZelQuietMessages&) = delete;
    ZelQuietMessages& operator=(const ZelQuietMessages&) = delete;

    // Whether a scope is open on the calling thread.
    static bool IsActive();
};
