#pragma once

#include "framework/SGUID.h"
#include "framework/ZelMasterXMLInterface.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// An object an undoable edit created: undoing the edit finds it again by kind and GUID and deletes it.
struct SUndoObjectRef
{
    // Kind codes, each with its document finder; kOther is never found.
    static constexpr std::int32_t kGenerator = 0;
    static constexpr std::int32_t kLink = 1;
    static constexpr std::int32_t kForce = 2;
    static constexpr std::int32_t kNode = 3;
    static constexpr std::int32_t kCollisionObject = 4;
    static constexpr std::int32_t kSceneCamera = 5;
    static constexpr std::int32_t kOther = 6;

    std::int32_t m_nKind = kOther;
    SGUID m_Guid;
};

// One undo or redo step: the records of the objects as they were before the edit, open as an XML
// document while the step is pending and compressed once it is closed.
struct SUndoStep
{
    std::unique_ptr<ZelMasterXMLInterface> m_pSnapshot;
    std::unique_ptr<std::uint8_t[]> m_pData;
    std::int32_t m_nDataSize = 0;
    QString m_strDescription;
    std::vector<SUndoObjectRef> m_aCreated;
    // Large per-node buffers live here instead of in the snapshot, which names them by handle (position
    // in this list plus one); they stay until the step is applied or dropped.
    std::vector<QByteArray> m_aDataBlocks;
    // The wind's on/off switch before the step, for a step that changes it: documents do not keep
    // the switch, so the wind object's record does not either. -1 leaves it as it is.
    std::int32_t m_nWindSwitch = -1;
};
