#pragma once

#include <QString>

class ZelProperty;
class ZelPropertyContainer;

// The row properties of a generator's asset lists that the framework cannot make itself: a weight
// curve (spline kind) or a UV patch, added to the generator under the key and marked as a row
// property. Null for another container or kind, or when the generator refuses the key. Every
// application's CreateCustomProperty answers with it.
ZelProperty* CreateGeneratorRowProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey);
