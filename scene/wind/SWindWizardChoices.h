#pragma once

#include <vector>

// The answers of the wind wizard, so that its presets run without the dialog that asks for them.
struct SWindWizardChoices
{
    // "This model most closely resembles a".
    enum EModel
    {
        ModelShadeTree = 0,
        ModelPineTree = 1,
        ModelOrnamentalTree = 2,
        ModelPalmTree = 3,
        ModelBush = 4,
        ModelGrass = 5,
        ModelFern = 6,
    };
    // "Generator wind weights and levels".
    enum EWeights
    {
        WeightsSetForMe = 0,
        WeightsKeep = 1,
    };
    // "The leaves/fronds of this model are most like".
    enum ELeaves
    {
        LeavesSmallRustly = 0,
        LeavesLargeFloppy = 1,
        LeavesPineNeedles = 2,
        LeavesWideFlatFronds = 3,
        LeavesLongNarrow = 4,
    };
    // What a leaf-placing generator holds.
    enum EKind
    {
        KindLeaves = 0,
        KindFruit = 1,
        KindFlowers = 2,
        KindStationary = 3,
    };
    // "Conditions" 0 "Breezy" to 4 "Stormy"; 5 keeps the present conditions.
    static constexpr int knKeepConditions = 5;

    // One row of the generator list: the generator's index in the model's list and its kind.
    struct SRow
    {
        int m_nGenerator = -1;
        int m_nKind = KindLeaves;
    };

    int m_nModel = ModelShadeTree;
    int m_nWeights = WeightsSetForMe;
    int m_nConditions = knKeepConditions;
    int m_nLeafDescription = LeavesSmallRustly;
    bool m_bIndividualLeaves = false;
    // A generator without a row keeps its wind settings.
    std::vector<SRow> m_aRows;

    // The kind of the generator's row, or -1 without one.
    int FindKind(int nGenerator) const
    {
        for (const SRow& row : m_aRows)
        {
            if (row.m_nGenerator == nGenerator)
                return row.m_nKind;
        }
        return -1;
    }
};
