#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

class CGenerator;
class CNode;
class CSplineProperty;
class ZelProperty;
struct SChildPlacement;

// One of the ten ways a generator places the children of its nodes along a parent. Each object
// creates its own properties on its generator, tells when they changed and, per parent node, appends
// that parent's child placements. The generator keeps all ten for its lifetime, in mode order.
class CGenerationAlgorithm
{
public:
    using PlacementList = std::deque<SChildPlacement>;

    explicit CGenerationAlgorithm(CGenerator* pGenerator);
    CGenerationAlgorithm(const CGenerationAlgorithm&) = delete;
    CGenerationAlgorithm& operator=(const CGenerationAlgorithm&) = delete;

    // ---- Virtual operations ----
    // The properties belong to the generator's container; nothing is freed here.
    virtual ~CGenerationAlgorithm();
    // Creates the algorithm's properties on its generator and keeps the pointers.
    virtual void CreateProperties() = 0;
    // Values, ranges, options and curve presets of the algorithm's properties.
    virtual void ConfigureProperties() = 0;
    // Clears the three flags, then sets them from the changes since the last check.
    virtual bool HaveSettingsChanged() = 0;
    // Appends the parent's placements to the end of the list; may write the range it mapped the
    // children into (the caller pre-sets 0 and 1). uiSeed is the generator's generation seed as the
    // caller read it for this placement; the algorithm does not read it again.
    virtual bool Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements, float fParentLength,
                          CNode* pParent, float* pFirst, float* pLast) = 0;
    // True for one of the algorithm's properties when bCurrent is false or bIdle is true: the
    // property bar then hides it.
    virtual bool OwnsProperty(ZelProperty* pProperty, bool bIdle, bool bCurrent) = 0;
    virtual void SetCount(int nCount);
    virtual bool IsReseedRequested() const;
    virtual bool HasChanged() const;
    virtual bool NeedsEditorRefresh() const;
    // Whether the algorithm reads its parent generator's nodes in a way that marks that generator.
    virtual bool FlagsParentGenerator() const;
    // The generation editor's per-generator commands.
    virtual void ResetOption();
    virtual void DecrementCount();
    virtual void IncrementCount();
    // 0 for every algorithm.
    virtual int GetReservedValue() const;
    virtual CSplineProperty* GetJumbleProperty() const;
    virtual CSplineProperty* GetSpreadProperty() const;

    CGenerator* GetGenerator() const { return m_pGenerator; }

    // ---- Routines shared by the algorithms ----
    // The roll, in turns, that turns a child at fPosition towards the world's up axis; in [1, 2],
    // or 0 when the parent's frame already points up or cannot be had.
    float ComputeAlignRoll(float fPosition, CNode* pParent) const;
    // The parent's length compared with the nominal length of its generator's nodes.
    float GetProportionalFactor(CNode* pParent) const;
    // Positions by which children favour the parent's splits; afOut is left as it is when the
    // parent reports no splits or every weight is too small.
    void BuildFavorDistribution(std::vector<float>& afOut, float fFavor, CNode* pParent, CSplineProperty* pDensity,
                                int nCount) const;
    // The same from a list of (position, weight) pairs along the parent.
    static void BuildFavorDistributionFromSplits(std::vector<float>& afOut, float fFavor,
                                                 std::vector<std::pair<float, float>> aSplits,
                                                 CSplineProperty* pDensity, int nCount);
    // Marks records [uFrom, uTo) removed where a draw exceeds "Generation:Pruning" along the parent.
    void ApplyPruning(PlacementList& aPlacements, unsigned int uFrom, unsigned int uTo, std::uint32_t& uCursor,
                      CNode* pParent) const;

protected:
    void ClearFlags();
    void SetReseedRequested(bool bSet) { m_bReseedRequested = bSet; }
    void SetChanged(bool bSet) { m_bChanged = bSet; }
    void SetEditorRefresh(bool bSet) { m_bEditorRefresh = bSet; }

private:
    CGenerator* m_pGenerator = nullptr; // not owned
    bool m_bReseedRequested = false;    // the generator's nodes need new seeds
    bool m_bChanged = false;            // a property of the algorithm was modified
    bool m_bEditorRefresh = false;      // the set of properties the editor shows has changed
};
