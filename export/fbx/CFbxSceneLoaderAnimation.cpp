/*
 * Turns the file's key data into curves and works out node placement from them at a given time.
 * BuildCurves needs the finished object table and fills the curve list; the evaluators then find
 * their curves through the connections from object to curve node to curve, kept to one layer.
 * LocalTransform blends the layers of each transform property into one value, and GlobalTransform
 * multiplies those results up to the root, keeping them in a cache that const calls write to. An
 * index of -1 stands for no layer or no curve.
 */
#include "export/fbx/CFbxSceneLoader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{
constexpr std::int32_t knFbxCurveLinear = 0x4;

// Any channel other than Y and Z lands on component 0. That covers the X channel and also the
// channels of single-valued properties, whose number EvaluateProperty keeps in element 0.
int AnimationComponentOfChannel(const std::string& strChannel)
{
    if (strChannel == "d|Y")
        return 1;
    if (strChannel == "d|Z")
        return 2;
    return 0;
}
} // namespace

// Integer arrays are widened, so callers need not care which kind the file holds. On false the
// output keeps its old content, so pass an empty vector when the result goes unchecked.
bool CFbxSceneLoader::ReadDoubles(const SFbxRecord* pRecord, std::vector<double>& adOut)
{
    if (pRecord == nullptr || pRecord->m_aValues.empty() || !pRecord->m_aValues[0].IsArray())
        return false;
    const SFbxValue& value = pRecord->m_aValues[0];
    if (value.m_cType == 'f' || value.m_cType == 'd')
        adOut = value.m_adFloats;
    else
        adOut.assign(value.m_anInts.begin(), value.m_anInts.end());
    return true;
}

bool CFbxSceneLoader::ReadInts(const SFbxRecord* pRecord, std::vector<std::int64_t>& anOut)
{
    if (pRecord == nullptr || pRecord->m_aValues.empty() || !pRecord->m_aValues[0].IsArray())
        return false;
    const SFbxValue& value = pRecord->m_aValues[0];
    if (value.m_cType == 'f' || value.m_cType == 'd')
    {
        anOut.clear();
        anOut.reserve(value.m_adFloats.size());
        // Casting a double that does not fit a 64-bit integer is undefined. NaN, infinities and
        // magnitudes from 9.2e18 up, just under 2 to the power 63, therefore become 0.
        for (const double d : value.m_adFloats)
            anOut.push_back(std::isfinite(d) && std::fabs(d) < 9.2e18 ? std::int64_t(d) : 0);
    }
    else
        anOut = value.m_anInts;
    return true;
}

// Needs m_aObjects complete, as the index table it fills runs parallel to it. A curve with bad
// keys ends the build through Fail, while bad key attributes only cost that curve its flags and
// slopes.
bool CFbxSceneLoader::BuildCurves()
{
    m_anCurveOfObject.assign(m_aObjects.size(), -1);
    for (std::size_t i = 0; i < m_aObjects.size(); ++i)
    {
        const SFbxSceneObject& object = m_aObjects[i];
        if (object.m_strType != "AnimationCurve")
            continue;
        SFbxCurve curve;
        std::vector<double> adValues;
        if (!ReadInts(object.m_pRecord->Find("KeyTime"), curve.m_anTimes) ||
            !ReadDoubles(object.m_pRecord->Find("KeyValueFloat"), curve.m_adValues))
            return Fail("animation curve \"" + object.m_strName + "\" has no keys");
        const std::size_t nKeys = curve.m_anTimes.size();
        if (curve.m_adValues.size() != nKeys)
            return Fail("animation curve \"" + object.m_strName + "\" has more times or values than keys");
        // Times must rise strictly, so two keys at the same time are refused too and no gap
        // between neighbours is zero. A curve with no keys passes.
        for (std::size_t k = 1; k < nKeys; ++k)
            if (curve.m_anTimes[k] <= curve.m_anTimes[k - 1])
                return Fail("animation curve \"" + object.m_strName + "\" has keys out of order");
        curve.m_anFlags.assign(nKeys, knFbxCurveLinear);
        curve.m_adRightSlopes.assign(nKeys, 0.0);
        curve.m_adLeftSlopes.assign(nKeys, 0.0);
        // Key attributes come in runs; a run list that does not add up leaves every key linear.
        std::vector<std::int64_t> anFlags;
        std::vector<std::int64_t> anCounts;
        std::vector<double> adData;
        const SFbxRecord* pData = object.m_pRecord->Find("KeyAttrDataFloat");
        // These results go unchecked on purpose: a missing list stays empty, and for a curve with
        // keys an empty run list totals 0 and is refused below.
        ReadInts(object.m_pRecord->Find("KeyAttrFlags"), anFlags);
        ReadInts(object.m_pRecord->Find("KeyAttrRefCount"), anCounts);
        // A double holds every 32-bit integer exactly, so a bit pattern survives this step and can
        // be cast back: 1065353216 becomes 1.0.
        ReadDoubles(pData, adData);
        // Text files print the data floats as their bit patterns.
        if (pData != nullptr && !pData->m_aValues.empty() && pData->m_aValues[0].m_cType == 'l')
            for (double& d : adData)
                d = double(std::bit_cast<float>(std::uint32_t(std::int64_t(d))));
        std::uint64_t uTotal = 0;
        // A count outside 1 to nKeys adds nKeys + 1, so the total can no longer match and the copy
        // below stays inside the arrays. With 5 keys, counts 2 and 3 total 5 and pass, while 7 and
        // -2 add 6 each and fail.
        for (const std::int64_t n : anCounts)
            uTotal += n > 0 && n <= std::int64_t(nKeys) ? std::uint64_t(n) : std::uint64_t(nKeys) + 1;
        if (anFlags.size() == anCounts.size() && adData.size() >= anCounts.size() * 4 && uTotal == nKeys)
        {
            std::size_t k = 0;
            // The key index k carries on from run to run: counts 2 and 3 give keys 0 and 1 the
            // first run's attributes and keys 2 to 4 the second's. Each run owns four floats, so
            // the second starts at float 4.
            for (std::size_t r = 0; r < anCounts.size(); ++r)
                for (std::int64_t j = 0; j < anCounts[r]; ++j, ++k)
                {
                    curve.m_anFlags[k] = std::int32_t(anFlags[r]);
                    curve.m_adRightSlopes[k] = adData[r * 4];
                    curve.m_adLeftSlopes[k] = adData[r * 4 + 1];
                }
        }
        // Taken before the push, so the size is the index the curve is about to get.
        m_anCurveOfObject[i] = int(m_aCurves.size());
        m_aCurves.push_back(std::move(curve));
    }
    return true;
}

const std::vector<int>& CFbxSceneLoader::TransformLayers() const
{
    return m_nCurrentLayer >= 0 ? m_anCurrentLayers : m_anDefaultLayers;
}

// The order of the result matters, since EvaluateLayeredProperty treats the first entry as the
// base layer. The stack index is not checked here and must be valid.
std::vector<int> CFbxSceneLoader::LayersOfStack(int nStack) const
{
    std::vector<int> anLayers;
    for (const SFbxSceneObject::SLink& link : m_aObjects[std::size_t(nStack)].m_aSources)
        if (m_aObjects[std::size_t(link.m_nObject)].m_strType == "AnimationLayer")
            anLayers.push_back(link.m_nObject);
    return anLayers;
}

std::array<double, 3> CFbxSceneLoader::EvaluateLayeredProperty(int nObject, const char* pName, std::int64_t nTime,
                                                               const std::array<double, 3>& adDefault) const
{
    const std::vector<int>& anLayers = TransformLayers();
    // Layer -1 matches no curves, so this yields the static value, or the default where the object
    // has no such property.
    std::array<double, 3> adValue = EvaluateProperty(nObject, pName, -1, nTime, adDefault);
    const bool bScaling = std::strcmp(pName, "Lcl Scaling") == 0;
    for (std::size_t i = 0; i < anLayers.size(); ++i)
    {
        const SFbxSceneObject& layer = m_aObjects[std::size_t(anLayers[i])];
        const std::vector<std::pair<int, int>> aCurves = LayerCurves(nObject, pName, anLayers[i]);
        // A skipped layer keeps its place in the count. With a static value of 5, a muted first
        // layer and an additive second one giving 2 at weight 50, the result is 5 + 2 * 0.5 = 6.
        if (aCurves.empty() || layer.GetInt("Mute", 0) != 0)
            continue;
        const double dWeight = std::clamp(layer.GetDouble("Weight", 100.0), 0.0, 100.0) * 0.01;
        const bool bAdditive = layer.GetInt("BlendMode", 0) == 0;
        // Scales multiply unless the layer says they add.
        const bool bMultiply = bScaling && layer.GetInt("ScaleAccumulationMode", 0) == 0;
        for (const auto& [nCurve, nComponent] : aCurves)
        {
            const double dLayer = m_aCurves[std::size_t(nCurve)].Evaluate(nTime, m_dTicksPerSecond);
            double& d = adValue[std::size_t(nComponent)];
            // The first layer replaces the value whatever its weight. For later ones take a value
            // of 2, a layer value of 3 and weight 0.5: blending gives 2.5, adding 3.5 and
            // multiplying 2 * sqrt(3), about 3.46. A fractional power of a negative number is NaN,
            // so scales of zero or less use a straight line: -1 at weight 0.5 gives a factor of 0.
            if (i == 0)
                d = dLayer;
            else if (!bAdditive)
                d += (dLayer - d) * dWeight;
            else if (bMultiply)
                d *= dLayer > 0.0 ? std::pow(dLayer, dWeight) : 1.0 + (dLayer - 1.0) * dWeight;
            else
                d += dLayer * dWeight;
        }
    }
    return adValue;
}

// A curve node belongs to the property named on its link to the object, and to a layer if that
// layer is among its destinations. The links from its curves name the channel. Negative object or
// layer indices give an empty list.
std::vector<std::pair<int, int>> CFbxSceneLoader::LayerCurves(int nObject, const char* pName, int nLayer) const
{
    std::vector<std::pair<int, int>> aCurves;
    if (nObject < 0 || nLayer < 0)
        return aCurves;
    for (const SFbxSceneObject::SLink& link : m_aObjects[std::size_t(nObject)].m_aSources)
    {
        const SFbxSceneObject& node = m_aObjects[std::size_t(link.m_nObject)];
        if (link.m_strProperty != pName || node.m_strType != "AnimationCurveNode")
            continue;
        bool bOnLayer = false;
        for (const SFbxSceneObject::SLink& to : node.m_aDestinations)
            bOnLayer = bOnLayer || to.m_nObject == nLayer;
        if (!bOnLayer)
            continue;
        for (const SFbxSceneObject::SLink& curve : node.m_aSources)
            if (const int nCurve = m_anCurveOfObject[std::size_t(curve.m_nObject)]; nCurve >= 0)
                aCurves.emplace_back(nCurve, AnimationComponentOfChannel(curve.m_strProperty));
    }
    return aCurves;
}

bool CFbxSceneLoader::HasCurve(int nObject, const char* pName, int nLayer) const
{
    return !LayerCurves(nObject, pName, nLayer).empty();
}

// A negative object returns the default, which lets built-in camera views use the same path as
// real cameras. If two curves drive one component, the later one wins.
std::array<double, 3> CFbxSceneLoader::EvaluateProperty(int nObject, const char* pName, int nLayer, std::int64_t nTime,
                                                        const std::array<double, 3>& adDefault, bool* pAnimated) const
{
    if (pAnimated != nullptr)
        *pAnimated = false;
    if (nObject < 0)
        return adDefault;
    std::array<double, 3> adValue = adDefault;
    if (const SFbxRecord* p = m_aObjects[std::size_t(nObject)].Property(pName))
    {
        // The numbers of a property record start at value 4. Seven or more values fill all three
        // components; five or six fill only the first and leave the others at their defaults.
        if (p->m_aValues.size() >= 7)
            adValue = {p->m_aValues[4].AsDouble(), p->m_aValues[5].AsDouble(), p->m_aValues[6].AsDouble()};
        else if (p->m_aValues.size() >= 5)
            adValue[0] = p->m_aValues[4].AsDouble();
    }
    for (const auto& [nCurve, nComponent] : LayerCurves(nObject, pName, nLayer))
    {
        adValue[std::size_t(nComponent)] = m_aCurves[std::size_t(nCurve)].Evaluate(nTime, m_dTicksPerSecond);
        if (pAnimated != nullptr)
            *pAnimated = true;
    }
    return adValue;
}

SFbxMatrix CFbxSceneLoader::LocalTransform(int nNode, std::int64_t nTime) const
{
    const int nObject = m_aNodes[std::size_t(nNode)].m_nObject;
    const SFbxSceneObject& object = m_aObjects[std::size_t(nObject)];
    const std::array<double, 3> adZero = {0, 0, 0};
    const std::array<double, 3> adT = EvaluateLayeredProperty(nObject, "Lcl Translation", nTime, adZero);
    const std::array<double, 3> adR = EvaluateLayeredProperty(nObject, "Lcl Rotation", nTime, adZero);
    const std::array<double, 3> adS = EvaluateLayeredProperty(nObject, "Lcl Scaling", nTime, {1, 1, 1});
    const bool bRotationActive = object.GetInt("RotationActive", 0) != 0;
    // With RotationActive off, the file's rotation order and the pre- and post-rotation are
    // ignored, but pivots and offsets still apply.
    const int nOrder = bRotationActive ? int(object.GetInt("RotationOrder", 0)) : 0;
    const std::array<double, 3> adPivot = object.GetVector("RotationPivot", adZero);
    const std::array<double, 3> adScalePivot = object.GetVector("ScalingPivot", adZero);
    const std::array<double, 3> adNegPivot = {-adPivot[0], -adPivot[1], -adPivot[2]};
    const std::array<double, 3> adNegScalePivot = {-adScalePivot[0], -adScalePivot[1], -adScalePivot[2]};
    SFbxMatrix matRotation = SFbxMatrix::Rotation(adR, nOrder);
    if (bRotationActive)
        matRotation = SFbxMatrix::Rotation(object.GetVector("PreRotation", adZero), 0) * matRotation *
                      SFbxMatrix::Rotation(object.GetVector("PostRotation", adZero), 0).Inverse();
    // The rightmost factor acts first: scale about the scaling pivot, rotate about the rotation
    // pivot, then translate. Each pivot is subtracted before its step and added back after. With a
    // rotation pivot of (1, 0, 0) and a half turn about z, the point (1, 0, 0) stays put and (2,
    // 0, 0) goes to the origin. Changing the order moves every node that has a pivot or an offset.
    return SFbxMatrix::Translation(adT) * SFbxMatrix::Translation(object.GetVector("RotationOffset", adZero)) *
           SFbxMatrix::Translation(adPivot) * matRotation * SFbxMatrix::Translation(adNegPivot) *
           SFbxMatrix::Translation(object.GetVector("ScalingOffset", adZero)) * SFbxMatrix::Translation(adScalePivot) *
           SFbxMatrix::Scaling(adS) * SFbxMatrix::Translation(adNegScalePivot);
}

SFbxMatrix CFbxSceneLoader::GlobalTransform(int nNode, std::int64_t nTime) const
{
    // Ends the recursion at the root, and also takes the -1 of a node without a parent.
    if (nNode <= 0)
        return m_matAxis;
    // Each node is made once per time and layer: a walk over every mesh of a deep tree stays linear.
    const std::vector<int>& anLayers = TransformLayers();
    const int nLayer = anLayers.empty() ? -1 : anLayers.front();
    // Raising the stamp makes all cached matrices stale at once without clearing them. New entries
    // start at stamp 0 and the first call raises the counter to 1, so an entry never computed
    // cannot pass for a valid one.
    if (m_aGlobalCache.size() != m_aNodes.size() || nTime != m_nGlobalTime || nLayer != m_nGlobalLayer)
    {
        m_aGlobalCache.resize(m_aNodes.size());
        m_auGlobalStamps.resize(m_aNodes.size(), 0);
        m_nGlobalTime = nTime;
        m_nGlobalLayer = nLayer;
        ++m_uGlobalStamp;
    }
    // The recursive call has the same time and layer, so it neither resizes the cache nor raises
    // the stamp. It leaves the parent's matrix stored, and siblings reuse it.
    if (m_auGlobalStamps[std::size_t(nNode)] != m_uGlobalStamp)
    {
        // The node tree's depth was capped when it was built.
        m_aGlobalCache[std::size_t(nNode)] =
            GlobalTransform(m_aNodes[std::size_t(nNode)].m_nParent, nTime) * LocalTransform(nNode, nTime);
        m_auGlobalStamps[std::size_t(nNode)] = m_uGlobalStamp;
    }
    return m_aGlobalCache[std::size_t(nNode)];
}

// GlobalTransform leaves this offset out, so children do not inherit it; WorldMatrix applies it on
// the right, to the node's own geometry only.
SFbxMatrix CFbxSceneLoader::GeometricOffset(int nNode) const
{
    if (nNode <= 0)
        return SFbxMatrix();
    const SFbxSceneObject& object = m_aObjects[std::size_t(m_aNodes[std::size_t(nNode)].m_nObject)];
    return SFbxMatrix::Translation(object.GetVector("GeometricTranslation", {0, 0, 0})) *
           SFbxMatrix::Rotation(object.GetVector("GeometricRotation", {0, 0, 0}), 0) *
           SFbxMatrix::Scaling(object.GetVector("GeometricScaling", {1, 1, 1}));
}
