#pragma once

// The identity under which generation messages are posted and withdrawn: scene objects, nodes and
// asset records derive from it. It carries no data; its virtual destructor lets a message queue
// hold any reporter by this base.
struct SMessageReporterObject
{
    virtual ~SMessageReporterObject();
};
