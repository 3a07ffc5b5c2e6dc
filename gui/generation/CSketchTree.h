#pragma once

#include <array>
#include <memory>
#include <vector>

class CGenerator;
class CTreeDocument;
class CTreeModel;

// One raw sample of a pencil stroke, in sketch world units.
struct SSketchPoint
{
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    // Right-hand perpendicular of the local drawing direction.
    float m_fNormalX = 0.0f;
    float m_fNormalY = 0.0f;
    // Arc length along the twice-smoothed copy, and that divided by the stroke length.
    float m_fS = 0.0f;
    float m_fT = 0.0f;
};

// One pencil stroke and the strokes started on it. The measurements are filled by the conversion.
struct SSketchStroke
{
    using Point = std::array<float, 2>;
    // One (x, y) per metric.
    using SParentProfile = std::array<Point, 6>;

    std::vector<SSketchPoint> m_aPoints;
    // One entry per raw sample; the twice-smoothed list is the base of every measurement.
    std::vector<Point> m_aSmoothedTwice;
    std::vector<Point> m_aSmoothedOnce;
    SSketchStroke* m_pParent = nullptr;
    std::vector<std::unique_ptr<SSketchStroke>> m_apChildren;
    float m_fLength = 0.0f;
    float m_fPositionOnParent = 0.0f;
    int m_nLevel = -1;
    int m_nAttachSegment = -1;
    float m_fAttachFraction = 0.0f;

    // Length, length of parent, start angle, droop, roughness, wiggle.
    std::array<float, 6> m_afMetrics = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<SParentProfile> m_aParentProfiles;
    std::vector<Point> m_aBendProfile;
    std::vector<Point> m_aNoiseProfile;
};

// The hierarchy of strokes of a sketch, rooted in a fixed ground line, with the pointer logic that
// grows it (in world units) and its conversion into forces and generators of a tree model. The
// sketch canvas shows it and hands it the pointer.
class CSketchTree
{
public:
    using Point = SSketchStroke::Point;

    // A stroke starts only this close to an existing one; samples lie at least this far apart.
    static constexpr float kfPickRadius = 1.0f;
    static constexpr int knMetricCount = 6;
    // Points of every fitted profile curve.
    static constexpr int knCurvePoints = 7;

    CSketchTree();
    CSketchTree(const CSketchTree&) = delete;
    CSketchTree& operator=(const CSketchTree&) = delete;
    ~CSketchTree();

    // ---- Drawing ----
    // The attach point under the pointer is searched again; true when target or point changed.
    bool Hover(const Point& mouse);
    // Starts a stroke on the stroke within reach, keeping the last hover candidate in the race.
    // False when nothing is within reach.
    bool Press(const Point& mouse);
    // Extends the stroke being drawn.
    void Drag(const Point& mouse);
    // Finishes the stroke being drawn; false when there was none.
    bool Release();

    const SSketchStroke& GetRoot() const { return m_root; }
    const SSketchStroke* GetHoverTarget() const { return m_pHoverTarget; }
    const Point& GetHoverPoint() const { return m_hoverPoint; }
    const SSketchStroke* GetCurrentStroke() const { return m_pCurrent; }

    // Smooths a list in place: a moving mean over a fifth of the list each side, faded in over the
    // first and last third so that both ends stay where they are.
    static void SmoothStroke(std::vector<Point>& aPoints);

    // ---- Conversion ----
    // Three forces, then one generator per stroke level loaded from the installed sketch
    // templates into the document and tuned from the strokes' measurements.
    void MakeGenerators(CTreeModel& model, CTreeDocument& document);

    // Measurement steps, public for the conversion's tests.
    static void ComputeBendProfile(SSketchStroke& stroke);
    static void ComputeNoiseProfile(SSketchStroke& stroke);
    // The fitted curve of knCurvePoints points through a list of points.
    static std::vector<Point> FitProfileCurve(const std::vector<Point>& aPoints);

private:
    // The gathered measurements of the strokes of one level.
    struct SSketchLevel
    {
        explicit SSketchLevel(int nLevel);

        int m_nLevel;
        // [depth][metric]
        std::vector<std::array<std::vector<Point>, knMetricCount>> m_aSamples;
        std::array<float, knMetricCount> m_afMaxima;
        float m_fFirst = 1.0f;
        float m_fLast = 0.0f;
        int m_nCount = 0;
        std::vector<Point> m_aBendCurve;
        float m_fBendWeight = 0.0f;
        std::vector<Point> m_aNoiseCurve;
        float m_fNoiseWeight = 0.0f;
    };

    void FindAttachPoint(SSketchStroke& stroke, const Point& mouse);
    void AddStrokePoint(const Point& mouse);
    void FinishStroke();

    void ComputeStrokeMetrics(SSketchStroke& stroke);
    void BuildParentProfiles(SSketchStroke& stroke);
    static void GatherLevelMaxima(const SSketchStroke& stroke, int nLevel, std::array<float, knMetricCount>& afMaxima);
    void AccumulateLevel(const SSketchStroke& stroke, SSketchLevel& level);
    static void AddWeightedProfile(std::vector<Point>& aCurve, float& fWeightSum, const std::vector<Point>& aProfile,
                                   float fWeight);
    static void NormalizeWeightedProfile(std::vector<Point>& aCurve, float fWeightSum);
    CGenerator* AddLevelGenerator(CTreeModel& model, CTreeDocument& document, const SSketchLevel& level,
                                  CGenerator* pParent);
    static void SetGenerationProperties(CGenerator& generator, const SSketchLevel& level);
    static void SetMetricProperty(CGenerator& generator, const SSketchLevel& level, int nMetric);

    SSketchStroke m_root;
    SSketchStroke* m_pHoverTarget = nullptr;
    SSketchStroke* m_pCurrent = nullptr;
    Point m_hoverPoint = {0.0f, 0.0f};
    float m_fHoverPosition = 0.0f;
    int m_nHoverSegment = -1;
    float m_fHoverFraction = 0.0f;
};
