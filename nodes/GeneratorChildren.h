#pragma once

class CGenerator;
class CTreeModel;

// Whether any generator below pGenerator is shown; a mesh level of "nothing" only stands where none is.
bool HasVisibleChildGenerator(const CTreeModel* pModel, const CGenerator* pGenerator);
