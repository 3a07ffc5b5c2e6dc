#pragma once

class CTreeModel;

// "Wind:Edit global wind" of a node: the selection goes over to the model's wind object, whose
// settings the property bar then shows.
void SelectGlobalWind(CTreeModel* pModel);
