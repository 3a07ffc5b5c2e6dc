#pragma once

#include "framework/CArborvaneBaseObject.h"

#include <QString>

#include <array>
#include <initializer_list>
#include <vector>

// The property bar's filter row of a node type: "Gen" first when bGeneration, then the type's own
// groups as (label, key pattern), all with the same icon folder.
void BuildNodeToolbarGroups(std::vector<CArborvaneBaseObject::SToolbarGroup>& aGroups, bool bGeneration,
                            std::initializer_list<std::array<const char*, 2>> groups,
                            const QString& strIcons = QString());

// Whether the tree window edits generators (the "Gen" group belongs there); true without a window.
// bStrict: only mode 0 counts, not the negative modes.
bool NodeToolbarShowsGeneration(bool bStrict);
