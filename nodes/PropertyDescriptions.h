#pragma once

#include <QString>

// The help text of a generator or node property, by its key; empty for a key without one. Rows of
// a repeatable property ("Generation:Masks:Masks 0") take the text of the property itself.
QString FindNodePropertyDescription(const QString& strKey);
