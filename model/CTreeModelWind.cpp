#include "model/CTreeModel.h"

void CTreeModel::UpdateWindParameters()
{
    // Gathering trunk positions and wind-level lengths needs the wind state and the nodes' wind
    // data, which are not there yet. Every compute comes here, so it says nothing; the request is
    // answered all the same, or every compute would ask again.
    m_bWindParametersDirty = false;
}
