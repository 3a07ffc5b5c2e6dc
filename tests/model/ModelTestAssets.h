#pragma once

class CAssets;
class CTreeModel;

// Hands the model an asset library of the test's own (null takes it back). The model gets its
// library when a library loads, which the model's tests do not do; the test keeps ownership.
void SetModelAssets(CTreeModel& model, CAssets* pAssets);
