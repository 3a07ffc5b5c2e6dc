#pragma once

#include <cstdint>
#include <vector>

struct SPropertyTemplate;

// The three leaf node types that share one set of property groups.
enum ELeafClass : std::uint8_t
{
    LEAF_CLASS_MESH,
    LEAF_CLASS_BATCHED,
    LEAF_CLASS_CARD
};

// Fills aRecords[i] from the shared description of aszKeys[i] as class eClass has it (type,
// default, variance, range, labels, seed slot, editor name, reaction flags). A key that the class
// does not have leaves its record as it was; the answer is the number of such keys.
int FillLeafPropertyRecords(ELeafClass eClass, const char* const* aszKeys, int nCount,
                            std::vector<SPropertyTemplate>& aRecords);

// Whether class eClass has the shared property szKey.
bool LeafClassHasProperty(ELeafClass eClass, const char* szKey);
