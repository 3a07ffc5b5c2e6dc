#include "model/CTreeModel.h"

// The start node's options call these whenever its settings are applied (creation, repairs, undo),
// so they must stay quiet while there is nothing to act on. No leaf-collision pass exists yet, so
// no leaf is ever culled or moved, and no node type answers as a proxy, so there is no proxy to
// cull or restore: doing nothing is the whole of their work until those land and replace them.

void CTreeModel::RestoreCulledLeaves(std::int32_t /*nMode*/)
{
}

void CTreeModel::RestoreLeafPositions()
{
}

void CTreeModel::CullProxies()
{
}

void CTreeModel::RestoreProxies()
{
}
