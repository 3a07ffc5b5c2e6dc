/*
 * Moves a mesh's points for one moment in time, first by blend shapes and then by skinning, before
 * the node's world matrix is applied. ApplyBlendShapes adds weighted offsets to the points it is
 * given. ApplySkinning then picks linear blending, dual quaternions or a mix of both, and each of
 * these walks the clusters, asks ComputeClusterTransform for the bone's motion and gathers it per
 * point. Both steps work in place on a copy the caller owns. They rely on index, weight and offset
 * lists of matching lengths, with -1 for a point to skip.
 */
#include "export/fbx/CFbxSceneLoader.h"

#include <cmath>

namespace
{
using DeformSQuat = std::array<double, 4>; // x, y, z, w

// Hamilton product with the scalar part last. The order matters: as rotations, the result turns by
// b first and then by a.
DeformSQuat DeformMultiply(const DeformSQuat& a, const DeformSQuat& b)
{
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
            a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
            a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

// The rotation of a matrix whose columns may carry scale.
DeformSQuat DeformQuaternionOf(const SFbxMatrix& matrix)
{
    // Scale has to go first, because the formulas below read the diagonal as that of a pure
    // rotation.
    const SFbxMatrix m = matrix.RotationPart();
    const double dTrace = m.At(0, 0) + m.At(1, 1) + m.At(2, 2);
    DeformSQuat q;
    // Each branch divides by four times one component, so the choice keeps that component well
    // away from zero. The identity has trace 3, giving s = 4 and q = (0, 0, 0, 1).
    if (dTrace > 0.0)
    {
        const double s = std::sqrt(dTrace + 1.0) * 2.0;
        q = {(m.At(2, 1) - m.At(1, 2)) / s, (m.At(0, 2) - m.At(2, 0)) / s, (m.At(1, 0) - m.At(0, 1)) / s, 0.25 * s};
    }
    else if (m.At(0, 0) > m.At(1, 1) && m.At(0, 0) > m.At(2, 2))
    {
        // A half turn about x has the diagonal (1, -1, -1) and trace -1, so w is zero and cannot
        // be the divisor. Here s = sqrt(4) * 2 = 4 and q = (1, 0, 0, 0).
        const double s = std::sqrt(1.0 + m.At(0, 0) - m.At(1, 1) - m.At(2, 2)) * 2.0;
        q = {0.25 * s, (m.At(0, 1) + m.At(1, 0)) / s, (m.At(0, 2) + m.At(2, 0)) / s, (m.At(2, 1) - m.At(1, 2)) / s};
    }
    else if (m.At(1, 1) > m.At(2, 2))
    {
        const double s = std::sqrt(1.0 + m.At(1, 1) - m.At(0, 0) - m.At(2, 2)) * 2.0;
        q = {(m.At(0, 1) + m.At(1, 0)) / s, 0.25 * s, (m.At(1, 2) + m.At(2, 1)) / s, (m.At(0, 2) - m.At(2, 0)) / s};
    }
    else
    {
        const double s = std::sqrt(1.0 + m.At(2, 2) - m.At(0, 0) - m.At(1, 1)) * 2.0;
        q = {(m.At(0, 2) + m.At(2, 0)) / s, (m.At(1, 2) + m.At(2, 1)) / s, 0.25 * s, (m.At(1, 0) - m.At(0, 1)) / s};
    }
    return q;
}

// A rigid motion as a dual quaternion: rotation and half the translation times the rotation.
struct DeformSDualQuat
{
    // Starts at zero rather than at the identity, so that it can serve as an empty sum for Add.
    DeformSQuat m_real = {0, 0, 0, 0};
    // Only meaningful together with m_real: both must be scaled by the same factor or the
    // translation changes.
    DeformSQuat m_dual = {0, 0, 0, 0};

    // Keeps the rotation and the fourth column of the matrix; scale is lost. A pure shift by (4,
    // 0, 0) gives real (0, 0, 0, 1) and dual (2, 0, 0, 0).
    static DeformSDualQuat FromMatrix(const SFbxMatrix& m)
    {
        DeformSDualQuat dq;
        dq.m_real = DeformQuaternionOf(m);
        const DeformSQuat t = {m.At(0, 3), m.At(1, 3), m.At(2, 3), 0.0};
        dq.m_dual = DeformMultiply(t, dq.m_real);
        for (double& d : dq.m_dual)
            d *= 0.5;
        return dq;
    }
    // Leaves the sum unnormalised, since Deform divides by the length at the end. A negative
    // weight adds the opposite quaternion, which stands for the same motion.
    void Add(const DeformSDualQuat& other, double dWeight)
    {
        for (int i = 0; i < 4; ++i)
        {
            m_real[std::size_t(i)] += other.m_real[std::size_t(i)] * dWeight;
            m_dual[std::size_t(i)] += other.m_dual[std::size_t(i)] * dWeight;
        }
    }
    // Normalises the sum, turns p by it and adds the translation recovered from the dual part.
    std::array<double, 3> Deform(const std::array<double, 3>& p) const
    {
        const double dLength = std::sqrt(m_real[0] * m_real[0] + m_real[1] * m_real[1] + m_real[2] * m_real[2] +
                                         m_real[3] * m_real[3]);
        // An empty or fully cancelled sum has no direction to normalise, so the point stays where
        // it is.
        if (dLength == 0.0)
            return p;
        DeformSQuat r = m_real;
        DeformSQuat d = m_dual;
        for (int i = 0; i < 4; ++i)
        {
            // Both parts are divided by the length of the real part. A shift by 4 added with
            // weight 0.5 holds w = 0.5 and dual x = 1; dividing by 0.5 restores 1 and 2, hence the
            // full shift.
            r[std::size_t(i)] /= dLength;
            d[std::size_t(i)] /= dLength;
        }
        const DeformSQuat conj = {-r[0], -r[1], -r[2], r[3]};
        const DeformSQuat rotated = DeformMultiply(DeformMultiply(r, {p[0], p[1], p[2], 0.0}), conj);
        // The dual part is half the translation times the rotation, so multiplying by the
        // conjugate removes the rotation and the factor 2 below undoes the half.
        const DeformSQuat t = DeformMultiply(d, conj);
        return {rotated[0] + 2.0 * t[0], rotated[1] + 2.0 * t[1], rotated[2] + 2.0 * t[2]};
    }
};
} // namespace

// Expects aPoints to hold one entry per mesh point, because target indices were checked against
// the mesh's own point count.
void CFbxSceneLoader::ApplyBlendShapes(const SFbxMesh& mesh, std::vector<std::array<double, 3>>& aPoints) const
{
    // Targets store offsets from the base, so influences of several channels simply add up.
    for (const SFbxShapeChannel& channel : mesh.m_aShapeChannels)
    {
        // A channel without a curve on the current layer stays off.
        if (!HasCurve(channel.m_nObject, "DeformPercent", m_nCurrentLayer))
            continue;
        // The weight is a percentage and is rounded to float before it is compared with the full
        // weights.
        const double w = double(float(
            EvaluateProperty(channel.m_nObject, "DeformPercent", m_nCurrentLayer, m_nCurrentTime, {0, 0, 0})[0]));
        // BuildDeformers pads this list to at least one entry per target, which keeps F[k] in
        // range.
        const std::vector<double>& F = channel.m_adFullWeights;
        const std::size_t n = channel.m_aTargets.size();
        for (std::size_t k = 0; k < n; ++k)
        {
            // The weight picks one target: the first up to its full weight, a later one between
            // its neighbour's full weight and its own. Each target counts once.
            const bool bTarget = (k == 0 && w > 0.0 && w <= F[0]) || (k > 0 && F[k - 1] < w && w < F[k]);
            if (!bTarget)
                continue;
            const SFbxShapeChannel::STarget& target = channel.m_aTargets[k];
            for (std::size_t i = 0; i < target.m_anIndices.size(); ++i)
            {
                const int nPoint = target.m_anIndices[i];
                if (nPoint < 0)
                    continue;
                for (int c = 0; c < 3; ++c)
                    aPoints[std::size_t(nPoint)][std::size_t(c)] += target.m_adOffsets[i * 3 + std::size_t(c)] * w * 0.01;
            }
        }
    }
}

// Gives the motion of one cluster in the mesh's own space: points go out to the scene with the
// bone and come back through the inverse world matrix, because the caller applies matWorld
// afterwards. If the node and the bone still stand as they did at binding, the result is the
// identity.
SFbxMatrix CFbxSceneLoader::ComputeClusterTransform(const SFbxMatrix& matWorld, const SFbxMatrix& matOffset,
                                                    const SFbxSkinCluster& cluster) const
{
    // The file keeps the mesh's bind matrix relative to the bone's; the bone's bind matrix brings it
    // back to the scene. The bind matrix is the node's, without its geometric offset, while the
    // points sit under the offset (the world matrix has it).
    const SFbxMatrix matLinkNow = GlobalTransform(cluster.m_nLink, m_nCurrentTime);
    return matWorld.Inverse() * matLinkNow * cluster.m_matTransformLink.Inverse() *
           (cluster.m_matTransformLink * cluster.m_matTransform * matOffset);
}

// Needs at least one skin. The type of the first one decides the method for all skins of the mesh,
// and an unknown type leaves the points as they are.
void CFbxSceneLoader::ApplySkinning(const SFbxMatrix& matWorld, const SFbxMatrix& matOffset, const SFbxMesh& mesh,
                                    std::vector<std::array<double, 3>>& aPoints) const
{
    switch (mesh.m_aSkins.front().m_eType)
    {
    case SFbxSkin::Rigid:
    case SFbxSkin::Linear:
        DeformLinear(matWorld, matOffset, mesh, aPoints);
        break;
    case SFbxSkin::DualQuaternion:
        DeformDualQuaternion(matWorld, matOffset, mesh, aPoints);
        break;
    case SFbxSkin::Blend:
    {
        // Both from the stored points, so blend shapes do not reach them.
        std::vector<std::array<double, 3>> aLinear = mesh.m_aPoints;
        std::vector<std::array<double, 3>> aDual = mesh.m_aPoints;
        DeformLinear(matWorld, matOffset, mesh, aLinear);
        DeformDualQuaternion(matWorld, matOffset, mesh, aDual);
        const std::vector<double>& adBlend = mesh.m_aSkins.front().m_adBlendWeights;
        // A blend weight of 0 gives the linear result and 1 the dual quaternion one; 0.25 takes a
        // quarter of the dual result and three quarters of the linear.
        for (std::size_t i = 0; i < adBlend.size() && i < aPoints.size(); ++i)
            for (int c = 0; c < 3; ++c)
                aPoints[i][std::size_t(c)] =
                    aDual[i][std::size_t(c)] * adBlend[i] + aLinear[i][std::size_t(c)] * (1.0 - adBlend[i]);
        break;
    }
    default:
        break;
    }
}

// Builds one matrix per point from all clusters of all skins, then transforms each point once. The
// link mode decides how influences combine and what happens when weights do not total one.
void CFbxSceneLoader::DeformLinear(const SFbxMatrix& matWorld, const SFbxMatrix& matOffset, const SFbxMesh& mesh,
                                   std::vector<std::array<double, 3>>& aPoints) const
{
    const std::size_t nPoints = aPoints.size();
    const bool bAdditive = mesh.m_eLinkMode == SFbxMesh::Additive;
    SFbxMatrix matZero;
    matZero.m_ad.fill(0.0);
    // Additive influences are multiplied together, so they cannot start from zero as the sums do.
    std::vector<SFbxMatrix> aAccumulated(nPoints, bAdditive ? SFbxMatrix() : matZero);
    std::vector<double> adWeights(nPoints, 0.0);
    for (const SFbxSkin& skin : mesh.m_aSkins)
        for (const SFbxSkinCluster& cluster : skin.m_aClusters)
        {
            // Without a bone node there is no current transform to follow, so the cluster has no
            // influence.
            if (cluster.m_nLink < 0)
                continue;
            const SFbxMatrix matCluster = ComputeClusterTransform(matWorld, matOffset, cluster);
            for (std::size_t k = 0; k < cluster.m_anIndices.size(); ++k)
            {
                const int nPoint = cluster.m_anIndices[k];
                const double dWeight = cluster.m_adWeights[k];
                if (nPoint < 0 || dWeight == 0.0)
                    continue;
                SFbxMatrix matInfluence = matCluster;
                for (double& d : matInfluence.m_ad)
                    d *= dWeight;
                if (bAdditive)
                {
                    // Fades the influence towards the identity: w * M + (1 - w) * I. Weight 0.25
                    // therefore applies a quarter of the motion, and later clusters act on the
                    // outcome of earlier ones.
                    for (int i = 0; i < 4; ++i)
                        matInfluence.At(i, i) += 1.0 - dWeight;
                    aAccumulated[std::size_t(nPoint)] = matInfluence * aAccumulated[std::size_t(nPoint)];
                    // Merely marks the point as touched; the mixing above has already used up the
                    // weight.
                    adWeights[std::size_t(nPoint)] = 1.0;
                }
                else
                {
                    for (int i = 0; i < 16; ++i)
                        aAccumulated[std::size_t(nPoint)].m_ad[std::size_t(i)] += matInfluence.m_ad[std::size_t(i)];
                    adWeights[std::size_t(nPoint)] += dWeight;
                }
            }
        }
    for (std::size_t i = 0; i < nPoints; ++i)
    {
        // Zero means no cluster reached the point, or its weights cancelled out; it keeps its
        // position, which also avoids dividing by zero.
        const double s = adWeights[i];
        if (s == 0.0)
            continue;
        // The accumulated matrix is a weighted sum, so its fourth row is (0, 0, 0, s).
        std::array<double, 3> v = aAccumulated[i].TransformPoint(aPoints[i]);
        // With weights 0.5 and 0.25, s is 0.75: Normalize divides the result by 0.75, while
        // TotalOne fills the missing 0.25 with the undeformed point.
        if (mesh.m_eLinkMode == SFbxMesh::Normalize)
            for (double& d : v)
                d /= s;
        else if (mesh.m_eLinkMode == SFbxMesh::TotalOne)
            for (int c = 0; c < 3; ++c)
                v[std::size_t(c)] += aPoints[i][std::size_t(c)] * (1.0 - s);
        aPoints[i] = v;
    }
}

// Follows the same walk as DeformLinear but sums dual quaternions, so blended bones keep a rigid
// motion and any scale in the cluster transform is dropped.
void CFbxSceneLoader::DeformDualQuaternion(const SFbxMatrix& matWorld, const SFbxMatrix& matOffset, const SFbxMesh& mesh,
                                           std::vector<std::array<double, 3>>& aPoints) const
{
    const std::size_t nPoints = aPoints.size();
    const bool bAdditive = mesh.m_eLinkMode == SFbxMesh::Additive;
    std::vector<DeformSDualQuat> aAccumulated(nPoints);
    std::vector<double> adWeights(nPoints, 0.0);
    std::vector<bool> abStarted(nPoints, false);
    for (const SFbxSkin& skin : mesh.m_aSkins)
        for (const SFbxSkinCluster& cluster : skin.m_aClusters)
        {
            if (cluster.m_nLink < 0)
                continue;
            const DeformSDualQuat dq = DeformSDualQuat::FromMatrix(ComputeClusterTransform(matWorld, matOffset, cluster));
            for (std::size_t k = 0; k < cluster.m_anIndices.size(); ++k)
            {
                const int nPoint = cluster.m_anIndices[k];
                const double dWeight = cluster.m_adWeights[k];
                if (nPoint < 0 || dWeight == 0.0)
                    continue;
                DeformSDualQuat& sum = aAccumulated[std::size_t(nPoint)];
                // The first influence has no sum to compare signs with, so it is taken as it is.
                // In additive mode each influence replaces the one before, and normalising later
                // cancels the size of its weight.
                if (bAdditive || !abStarted[std::size_t(nPoint)])
                {
                    sum = DeformSDualQuat();
                    sum.Add(dq, dWeight);
                    abStarted[std::size_t(nPoint)] = true;
                    adWeights[std::size_t(nPoint)] = bAdditive ? 1.0 : dWeight;
                    continue;
                }
                // Quaternions q and -q turn alike; blending takes the one on the sum's side.
                const double dDot = sum.m_real[0] * dq.m_real[0] + sum.m_real[1] * dq.m_real[1] +
                                    sum.m_real[2] * dq.m_real[2] + sum.m_real[3] * dq.m_real[3];
                // Without the sign, (0, 0, 0, 1) and (0, 0, 0, -1) at 0.5 each would cancel to
                // nothing although both mean no turn.
                sum.Add(dq, dDot >= 0.0 ? dWeight : -dWeight);
                adWeights[std::size_t(nPoint)] += dWeight;
            }
        }
    for (std::size_t i = 0; i < nPoints; ++i)
    {
        const double s = adWeights[i];
        if (s == 0.0)
            continue;
        // The blend is normalised, so the deformed point carries the full motion; the weight sum
        // only matters for partial totals.
        std::array<double, 3> v = aAccumulated[i].Deform(aPoints[i]);
        // Normalize needs no division here because Deform already divides by the length.
        if (mesh.m_eLinkMode == SFbxMesh::TotalOne)
            for (int c = 0; c < 3; ++c)
                v[std::size_t(c)] = v[std::size_t(c)] * s + aPoints[i][std::size_t(c)] * (1.0 - s);
        aPoints[i] = v;
    }
}
