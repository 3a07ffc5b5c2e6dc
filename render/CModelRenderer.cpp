/*
 * Compiles the tree model's shader programs and draws its generators with them. LoadShaders fills
 * one row of programs per geometry class; RenderModeProgram and VariantProgram later pick from a
 * row by the frame's values in g_ShaderConstants and compile special variants on first use, so
 * UpdateShaderConstants has to run before a pass. Draw chooses between the overlay, shadow,
 * offscreen and main passes. The main pass walks the generators in sweeps, either drawing directly
 * or recording draws that a pass drawer spreads over several contexts.
 */
#include "render/CModelRenderer.h"

#include "assets/CAssets.h"
#include "assets/SMaterialShaderConstants.h"
#include "framework/SCameraView.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTextureAnisotropy.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/branch/CBranchNode.h"
#include "render/CDepthMaskRaster.h"
#include "render/CFrameTarget.h"
#include "render/COutlineImage.h"
#include "render/CParallelPassDrawer.h"
#include "render/CTreeBufferGL.h"
#include "render/ImageRenderSwitches.h"
#include "render/PhotoRenderParameters.h"
#include "render/SRecordedDraw.h"
#include "render/SShaderConstants.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/CFan.h"
#include "scene/wind/SWindAnimationState.h"

#include <QDir>
#include <QString>

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace
{

// The sweep of each geometry class: opaque bark first, then leaves, fronds and cards over it,
// then zones and the outline classes.
constexpr int kanClassSweeps[CModelRenderer::knClasses] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1,
                                                           0, 0, 0, 0, 2, 2, 2, 2, 0, 0, 0};
// The draw-flag bit that shows each class: branches 4, fronds 8, leaves 1 and 2, zones and meshes
// 512, proxies 4096, targets 1024.
constexpr std::uint32_t kauClassVisibilityBits[CModelRenderer::knClasses] = {
    4, 4, 4, 4, 4, 4, 8, 1, 2, 1, 2, 16, 128, 256, 32, 512, 512, 512, 4096, 2, 1024, 4};

// The place of a string in m_apDefines is the variant number used elsewhere: 0 render mode, 1
// depth, 2 solid, 3 outline. String v becomes m_aPrograms[v] of the class.
struct SProgramDefines
{
    int m_nClass;
    const char* m_apDefines[4];
};

// These end in a line break, so that neighbouring literals join into whole preprocessor lines:
// AV_BRANCH AV_DEPTH gives two defines on two lines.
#define AV_BRANCH "#define TREE_GEOM_BRANCH\n"
#define AV_RENDER "#define SHADER_RENDER_MODE\n"
#define AV_DEPTH "#define SHADER_DEPTH\n"
#define AV_SOLID "#define SHADER_SOLID\n"
#define AV_OUTLINE "#define SHADER_SOLID\n#define SHADER_OUTLINE\n"

// The classes in the order they are compiled, each with its render-mode, depth, solid and
// outline defines; the outline variant of a cut-out class keeps its whole cards.
const SProgramDefines kaClassPrograms[] = {
    {0, {AV_BRANCH AV_RENDER, AV_BRANCH AV_DEPTH, AV_BRANCH AV_SOLID, AV_BRANCH AV_SOLID}},
    {1, {"#define TREE_GEOM_BRANCH_BLEND\n" AV_BRANCH AV_RENDER, AV_BRANCH AV_DEPTH, AV_BRANCH AV_SOLID,
         AV_BRANCH AV_SOLID}},
    {3, {AV_BRANCH AV_RENDER, AV_BRANCH AV_DEPTH, AV_BRANCH AV_SOLID, AV_BRANCH AV_SOLID}},
    {6, {"#define TREE_GEOM_FROND\n" AV_RENDER, "#define TREE_GEOM_FROND\n" AV_DEPTH,
         "#define TREE_GEOM_FROND\n" AV_SOLID, "#define TREE_GEOM_FROND\n" AV_OUTLINE}},
    {4, {AV_BRANCH AV_RENDER, AV_BRANCH AV_DEPTH, AV_BRANCH AV_SOLID, AV_BRANCH AV_SOLID}},
    {5, {AV_BRANCH AV_RENDER, AV_BRANCH AV_DEPTH, AV_BRANCH AV_SOLID, AV_BRANCH AV_SOLID}},
    {8, {"#define TREE_GEOM_LEAF1\n" AV_RENDER, "#define TREE_GEOM_LEAF1\n" AV_DEPTH,
         "#define TREE_GEOM_LEAF1\n" AV_SOLID, "#define TREE_GEOM_LEAF1\n" AV_OUTLINE}},
    {10, {"#define TREE_GEOM_LEAF2\n" AV_RENDER, "#define TREE_GEOM_LEAF2\n" AV_DEPTH,
          "#define TREE_GEOM_LEAF2\n" AV_SOLID, "#define TREE_GEOM_LEAF2\n" AV_OUTLINE}},
    {7, {"#define TREE_GEOM_FACINGLEAF1\n" AV_RENDER, "#define TREE_GEOM_FACINGLEAF1\n" AV_DEPTH,
         "#define TREE_GEOM_FACINGLEAF1\n" AV_SOLID, "#define TREE_GEOM_FACINGLEAF1\n" AV_OUTLINE}},
    {9, {"#define TREE_GEOM_FACINGLEAF2\n" AV_RENDER, "#define TREE_GEOM_FACINGLEAF2\n" AV_DEPTH,
         "#define TREE_GEOM_FACINGLEAF2\n" AV_SOLID, "#define TREE_GEOM_FACINGLEAF2\n" AV_OUTLINE}},
    {15, {"#define TREE_GEOM_ZONE\n" AV_RENDER, "#define TREE_GEOM_ZONE\n" AV_DEPTH,
          "#define TREE_GEOM_ZONE\n" AV_SOLID, "#define TREE_GEOM_ZONE\n" AV_SOLID}},
    {16, {"#define TREE_GEOM_ZONE\n" AV_SOLID, "#define TREE_GEOM_ZONE\n" AV_DEPTH,
          "#define TREE_GEOM_ZONE\n" AV_SOLID, "#define TREE_GEOM_ZONE\n" AV_SOLID}},
    {17, {"#define TREE_GEOM_ZONE\n" AV_SOLID, "#define TREE_GEOM_ZONE\n" AV_DEPTH,
          "#define TREE_GEOM_ZONE\n" AV_SOLID, "#define TREE_GEOM_ZONE\n" AV_SOLID}},
    {2, {AV_BRANCH AV_SOLID, AV_BRANCH AV_DEPTH, AV_BRANCH AV_SOLID, AV_BRANCH AV_SOLID}},
    {21, {"#define TREE_GEOM_STITCH_BLEND\n" AV_BRANCH AV_RENDER, AV_BRANCH AV_DEPTH, AV_BRANCH AV_SOLID,
          AV_BRANCH AV_SOLID}},
};

#undef AV_BRANCH
#undef AV_RENDER
#undef AV_DEPTH
#undef AV_SOLID
#undef AV_OUTLINE

// The first readable entry of the render-modes folder.
std::string FirstRenderMode()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr || pApp->GetRenderModesFolder().isEmpty())
        return std::string();
    // Sorted by name, so the pick does not depend on the order in which the file system lists the
    // folder.
    const QStringList astrEntries =
        QDir(pApp->GetRenderModesFolder())
            .entryList(QDir::Files | QDir::Dirs | QDir::Readable | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                       QDir::Name);
    return astrEntries.isEmpty() ? std::string() : astrEntries.front().toStdString();
}

// A stamp no renderer of the process handed out before, so that a batch never takes vertices
// caught for another wind as this one's.
std::uint64_t NewWindStamp()
{
    // Starts at 0 and counts before returning, so the first stamp is 1. The plain increment has no
    // lock: calls have to come from one thread.
    static std::uint64_t s_uLast = 0;
    return ++s_uLast;
}

// Writes a material into the shared constants. The first 37 floats go through one moving pointer,
// so the order of the put calls is the layout: the two-sided value lands at offset 0, the colour
// tint at 1 to 3, the opacity at 4 and the texture coordinate scale at 33 and 34. A value added or
// moved shifts those after it and has to match the shaders.
void CopyMaterialConstants(const SMaterialShaderConstants& c)
{
    float* p = g_ShaderConstants.Data() + SShaderConstants::knMaterial;
    auto put = [&p](float f) { *p++ = f; };
    auto put3 = [&put](const std::array<float, 3>& v) {
        for (float f : v)
            put(f);
    };
    put(c.m_fTwoSided);
    put3(c.m_vColorTint);
    put(c.m_fOpacity);
    put(c.m_fInvNormalStrength);
    put(c.m_fGloss);
    put3(c.m_vSpecularTint);
    put(c.m_fMetallic);
    put3(c.m_vSubsurfaceTint);
    put(c.m_fSubsurfaceAmount);
    put3(c.m_vCustomTint);
    put(c.m_fAmbientOcclusion);
    put3(c.m_vCustom2Tint);
    put(c.m_fHeight);
    put(c.m_fVariationAmount);
    put3(c.m_vVariation1);
    put3(c.m_vVariation2);
    put3(c.m_vVariation3);
    put(c.m_vTexCoordScale[0]);
    put(c.m_vTexCoordScale[1]);
    put(c.m_vColorTextureSize[0]);
    put(c.m_vColorTextureSize[1]);
    // Sixteen floats a matrix, packed without gaps: matrix 11 starts at offset 176 and the block
    // ends after 192.
    for (int i = 0; i < 12; ++i)
        std::memcpy(g_ShaderConstants.Data() + SShaderConstants::knColorMatrices + 16 * i,
                    c.m_aColorMatrices[std::size_t(i)].data(), 16 * sizeof(float));
    g_ShaderConstants.Set4(SShaderConstants::knOcclusionSettings, c.m_vAmbientOcclusionSettings.data());
    g_ShaderConstants.Set4(SShaderConstants::knGroundEffect, c.m_vGroundEffect.data());
    g_ShaderConstants[SShaderConstants::knFlipBacksideNormals] = c.m_fFlipBacksideNormals;
    // Other materials leave the current colour as it is, so one set before the draw stays in
    // force.
    if (c.m_bWritesColorRegisters)
        g_ShaderConstants.Set4(SShaderConstants::knCurrentColor, c.m_vCurrentColor.data());
}

} // namespace

CModelRenderer::CModelRenderer(CTreeModel& model) : m_model(model), m_pOutlineImage(std::make_unique<COutlineImage>())
{
    // The two tables at the top are indexed by class, so their entries have to stay in class
    // order.
    for (int i = 0; i < knClasses; ++i)
    {
        m_aClasses[std::size_t(i)].m_nSweep = kanClassSweeps[i];
        m_aClasses[std::size_t(i)].m_uiVisibilityBit = kauClassVisibilityBits[i];
    }
    m_model.SetRenderer(this);
}

CModelRenderer::~CModelRenderer()
{
    // Another renderer may have registered with the model since; its registration has to survive
    // this one's end.
    if (m_model.GetRenderer() == this)
        m_model.SetRenderer(nullptr);
}

// Compiles the general programs of the classes, then the single ones. It stops at the first result
// that is not 0 and returns it, leaving the programs after it as they were. strShared goes in
// front of the defines of each program.
int CModelRenderer::CompilePrograms(const std::string& strShared)
{
    const std::string& strMode = m_model.GetRenderModeName();
    for (SClassPrograms& row : m_aClasses)
    {
        // A program of the old sources may be gone; the switch programs are made anew on use.
        row.m_strRenderModeDefines.clear();
        std::fill(std::begin(row.m_aSwitchPrograms), std::end(row.m_aSwitchPrograms), SCachedShader());
        // The tried bits go together with the programs. A bit left set beside an emptied program
        // would keep the class on its general program without another attempt.
        row.m_uiSwitchesTried = 0;
        std::fill(std::begin(row.m_astrVariantDefines), std::end(row.m_astrVariantDefines), std::string());
        std::fill(std::begin(row.m_aStillPrograms), std::end(row.m_aStillPrograms), SCachedShader());
        row.m_uiStillTried = 0;
        row.m_captureProgram = SCachedShader();
        row.m_bCaptureTried = false;
    }
    // Vertices caught by the old programs stand for no wind of the new ones.
    m_nStampedWindKind = -1;
    for (const SProgramDefines& entry : kaClassPrograms)
    {
        SClassPrograms& row = m_aClasses[std::size_t(entry.m_nClass)];
        // Classes 2, 16 and 17 have no render-mode define in their first string. Their text stays
        // empty, which tells RenderModeProgram to make no switch programs for them.
        if (std::strstr(entry.m_apDefines[0], "SHADER_RENDER_MODE") != nullptr)
            row.m_strRenderModeDefines = strShared + entry.m_apDefines[0];
        for (int v = 0; v < 4; ++v)
        {
            // Kept for VariantProgram, which compiles the text again for frames without wind.
            // Variant 0 is covered by m_strRenderModeDefines.
            if (v > 0)
                row.m_astrVariantDefines[v] = strShared + entry.m_apDefines[v];
            const int nResult = row.m_aPrograms[v].CompileRenderMode(strMode, strShared + entry.m_apDefines[v], true);
            if (nResult != 0)
                return nResult;
            ++m_nLoadedPrograms;
        }
        // Zones of class 18 and the branches of class 20 share the programs of 15 and 0.
        if (entry.m_nClass == 17)
        {
            // The order of the table matters: 15 stands before 17, and 0 before 2, so the programs
            // are there to copy. The variants made on use are not shared: classes 18 and 20
            // compile their own from the copied text.
            std::copy(std::begin(m_aClasses[15].m_aPrograms), std::end(m_aClasses[15].m_aPrograms),
                      std::begin(m_aClasses[18].m_aPrograms));
            m_aClasses[18].m_strRenderModeDefines = m_aClasses[15].m_strRenderModeDefines;
            std::copy(std::begin(m_aClasses[15].m_astrVariantDefines), std::end(m_aClasses[15].m_astrVariantDefines),
                      std::begin(m_aClasses[18].m_astrVariantDefines));
        }
        if (entry.m_nClass == 2)
        {
            std::copy(std::begin(m_aClasses[0].m_aPrograms), std::end(m_aClasses[0].m_aPrograms),
                      std::begin(m_aClasses[20].m_aPrograms));
            m_aClasses[20].m_strRenderModeDefines = m_aClasses[0].m_strRenderModeDefines;
            std::copy(std::begin(m_aClasses[0].m_astrVariantDefines), std::end(m_aClasses[0].m_astrVariantDefines),
                      std::begin(m_aClasses[20].m_astrVariantDefines));
        }
    }
    const std::pair<SCachedShader*, const char*> aSingles[] = {
        {&m_meshProgram, "#define MESH_GEOM\n#define SHADER_RENDER_MODE\n"},
        {&m_meshSolidProgram, "#define MESH_GEOM\n#define SHADER_SOLID\n"},
        {&m_groundProgram, "#define SHADER_GROUND\n"},
        {&m_texturePreviewProgram, "#define MESH_GEOM\n#define SHADER_TEXTURE_PREVIEW\n"},
        {&m_environmentProgram, "#define SHADER_ENVIRONMENT\n"},
    };
    for (const auto& [pProgram, pDefines] : aSingles)
    {
        const int nResult = pProgram->CompileRenderMode(strMode, strShared + pDefines, true);
        if (nResult != 0)
            return nResult;
        ++m_nLoadedPrograms;
    }
    // Skipped while the program is valid, so a later reload keeps the one already built.
    if (!m_previewMeshProgram.IsValid())
    {
        const int nResult = m_previewMeshProgram.CompileRenderMode(
            strMode, strShared + "#define MESH_GEOM\n #define SHADER_RENDER_MODE\n", true);
        if (nResult != 0)
            return nResult;
        ++m_nLoadedPrograms;
    }
    return 0;
}

// Builds the programs for the current render mode. Without an application or OpenGL there is
// nothing to load and the answer is true. After a failed build it is false in batch and headless
// runs but true in an interactive one, so true does not prove that the programs exist.
bool CModelRenderer::LoadShaders()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr || !pApp->IsOpenGLAllowed())
        return true;
    ++m_uProgramGeneration;
    // Drains errors left by earlier GL calls, so that one found later stems from the loading.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    if (!m_bAssetResourcesCreated && m_model.GetAssets() != nullptr)
    {
        m_model.GetAssets()->CreateGLResources();
        m_bAssetResourcesCreated = true;
    }
    if (m_model.GetRenderModeName().empty())
        m_model.SetRenderModeName(FirstRenderMode());

    m_nLoadedPrograms = 0;
    std::string strShared;
    m_model.BuildShaderDefines(strShared, false);
    // Drivers without vertex texture fetch cannot roll the wind over the tree.
    SCachedShader probe;
    // The probe is a throwaway program. A result of 1 hides the fan's rolling properties, and the
    // defines are built again because they may depend on them.
    if (probe.CompileRenderMode(m_model.GetRenderModeName(), strShared + "#define SHADER_VTF_CHECK\n", false) == 1)
    {
        if (CFan* pFan = m_model.GetFan())
            pFan->HideRollingProperties();
        m_model.BuildShaderDefines(strShared, false);
    }
    if (CFan* pFan = m_model.GetFan())
    {
        const QString strWind = pFan->GetShaderDefines();
        // The line break ends the wind's defines, so that the tone mapper's define starts on a
        // line of its own.
        if (!strWind.isEmpty())
            strShared += strWind.toStdString() + "\n";
    }
    if (ZelLight* pLight = m_model.GetLight())
    {
        // A tone mapper without a name would leave a bare "#define", which no compiler takes.
        const QString strToneMapper = pLight->GetTonemapperName();
        if (!strToneMapper.trimmed().isEmpty())
            strShared += "#define " + strToneMapper.toStdString() + "\n";
    }

    // One pass only: a failed program is reported once, and a run that cannot ask anyone must
    // not wait for sources to change. A dismissed report stops the loading, never the process.
    m_model.BuildShaderDefines(m_strBuiltDefines, false);
    const int nResult = CompilePrograms(strShared);
    if (nResult == SCachedShader::CompileDismissed)
        ZelSysApp::PrintMessage(pApp, "<error>Loading the shaders of render mode [%s] was stopped.\n",
                                m_model.GetRenderModeName().c_str());
    // Leaves before the dirty mark is cleared, so a failed build does not count as up to date.
    if (nResult != 0)
        return !(pApp->IsBatchMode() || pApp->IsHeadless());
    while (glGetError() != GL_NO_ERROR)
    {
    }
    // Cleared after success, before the redraw is requested, so that the new frame does not find
    // the shaders marked dirty.
    m_model.SetShadersDirty(false);
    pApp->RequestPropertyBarRefresh(true, false);
    pApp->RefreshMaterialPreviews();
    pApp->RequestRedraw();
    return true;
}

// One bit per combination records that its program was tried.
static_assert(CModelRenderer::knSwitchCombinations <= 64);

// Packs what the frame uses into a number that indexes m_aSwitchPrograms. A frame with shadows,
// ambient colours and no wind gives SwitchShadows | SwitchAmbientColours | SwitchStill.
// SwitchStill is set when the wind is off, the other way round from the rest. The two negated
// comparisons count a value that is not a number as on.
int CModelRenderer::CurrentFrameSwitches()
{
    const SShaderConstants& c = g_ShaderConstants;
    int nSwitches = 0;
    if (!(c[SShaderConstants::knShadowValues + 2] < 0.5f))
        nSwitches |= SwitchShadows;
    if (c[SShaderConstants::knBakeValues] > 0.5f)
        nSwitches |= SwitchBlendLayer;
    if (c[SShaderConstants::knHdriFactor] > 0.5f)
        nSwitches |= SwitchImageAmbient;
    if (c[SShaderConstants::knDepthFade + 2] != 0.0f)
        nSwitches |= SwitchDepthFade;
    if (!(c[SShaderConstants::knAmbientIntensity] <= 0.0f))
        nSwitches |= SwitchAmbientColours;
    // A software driver runs both sides of the wind's branch for every vertex: a still frame
    // leaves the wind's code out.
    if (c[SShaderConstants::knWindSwitch] < 0.5f)
        nSwitches |= SwitchStill;
    return nSwitches;
}

// Picks the program compiled for the frame's switches and makes it on first use. The answer
// depends on g_ShaderConstants at the time of the call, so a constant changed afterwards can leave
// the wrong variant bound. Classes without render-mode text get their general program.
const SCachedShader& CModelRenderer::RenderModeProgram(int nClass)
{
    SClassPrograms& row = m_aClasses[std::size_t(nClass)];
    if (row.m_strRenderModeDefines.empty())
        return row.m_aPrograms[0];
    const int nSwitches = CurrentFrameSwitches();
    SCachedShader& program = row.m_aSwitchPrograms[nSwitches];
    // Shifted as a 64-bit value: combination 40, for instance, would be out of range for a 32-bit
    // shift.
    const std::uint64_t uiBit = std::uint64_t(1) << nSwitches;
    if ((row.m_uiSwitchesTried & uiBit) == 0)
    {
        // Tried once: a failure was reported then, and the general program draws instead.
        row.m_uiSwitchesTried |= uiBit;
        ++m_nProgramsMadeOnUse;
        static const std::pair<int, const char*> s_aDefines[] = {
            {SwitchShadows, "FRAME_SHADOWS"},           {SwitchBlendLayer, "FRAME_BLEND_LAYER"},
            {SwitchImageAmbient, "FRAME_IMAGE_AMBIENT"}, {SwitchDepthFade, "FRAME_DEPTH_FADE"},
            {SwitchAmbientColours, "FRAME_AMBIENT_COLOURS"}, {SwitchStill, "FRAME_STILL"},
        };
        std::string strSwitches;
        // The switches are written out as 1 or 0, so the source can test their values and tell a
        // feature that is off from the general program, to which this code adds none of these
        // names.
        for (const auto& [nBit, pName] : s_aDefines)
            strSwitches += std::string("#define ") + pName + ((nSwitches & nBit) != 0 ? " 1\n" : " 0\n");
        if (program.CompileRenderMode(m_model.GetRenderModeName(), row.m_strRenderModeDefines + strSwitches, true) !=
            SCachedShader::CompileOk)
            program = SCachedShader();
    }
    return program.IsValid() ? program : row.m_aPrograms[0];
}

// Variant 0 goes through the switch programs. The depth, solid and outline variants have one
// special form, compiled with FRAME_STILL, which serves frames whose wind switch is below 0.5.
// With wind, without kept text or after a failed build, the general variant is returned.
const SCachedShader& CModelRenderer::VariantProgram(int nClass, int nVariant)
{
    if (nVariant == 0)
        return RenderModeProgram(nClass);
    SClassPrograms& row = m_aClasses[std::size_t(nClass)];
    if (row.m_astrVariantDefines[nVariant].empty() || g_ShaderConstants[SShaderConstants::knWindSwitch] >= 0.5f)
        return row.m_aPrograms[nVariant];
    SCachedShader& still = row.m_aStillPrograms[nVariant];
    const std::uint32_t uiBit = 1u << nVariant;
    if ((row.m_uiStillTried & uiBit) == 0)
    {
        // Tried once, like the switch programs.
        row.m_uiStillTried |= uiBit;
        ++m_nProgramsMadeOnUse;
        if (still.CompileRenderMode(m_model.GetRenderModeName(),
                                    row.m_astrVariantDefines[nVariant] + "#define FRAME_STILL 1\n",
                                    true) != SCachedShader::CompileOk)
            still = SCachedShader();
    }
    return still.IsValid() ? still : row.m_aPrograms[nVariant];
}

// Sets up a material for the next draw and returns its colour in afColor, which is white when the
// model has no assets. The constants are read after ApplyMaterial, and the filter level goes last
// because it acts on the textures bound at that moment.
void CModelRenderer::BindMaterial(int nMaterialId, float afColor[4])
{
    CAssets* pAssets = m_model.GetAssets();
    std::fill(afColor, afColor + 4, 1.0f);
    if (pAssets == nullptr)
        return;
    pAssets->ApplyMaterial(afColor, nMaterialId);
    CopyMaterialConstants(pAssets->GetMaterialShaderConstants());
    ApplyTextureFilterLevel();
}

void CModelRenderer::ApplyTextureFilterLevel()
{
    if (!GLEW_EXT_texture_filter_anisotropic && !GLEW_ARB_texture_filter_anisotropic)
        return;
    // The level is an exponent held between 0 and 4: 0 asks for 1, 3 for 8, and 4 or more for 16.
    const float fLevel = ZelTextureAnisotropy(float(1 << std::clamp(m_model.GetTextureFilterLevel(), 0, 4)));
    GLint nActive = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &nActive);
    for (GLenum i = 0; i < 6; ++i)
    {
        // Anisotropy is stored in the texture object and not in the unit, so units 0 to 5 are
        // visited in turn. The active unit is put back afterwards, as callers may rely on it.
        glActiveTexture(GL_TEXTURE0 + i);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, fLevel);
    }
    glActiveTexture(GLenum(nActive));
}

// Fills the frame's part of g_ShaderConstants from the view, the model and the light. The passes
// read their switches from here, so it has to run before they choose programs, and
// UpdateLightMatrix before it, since the light matrix is copied here.
void CModelRenderer::UpdateShaderConstants(const SCameraView& view)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr || !pApp->IsOpenGLAllowed())
        return;
    SShaderConstants& c = g_ShaderConstants;
    SMatrix4x4 viewProjection;
    view.m_matProjection.Multiply(viewProjection, view.m_matView);
    c.SetMatrix(SShaderConstants::knViewProjection, viewProjection.m_afData);
    c.SetMatrix(SShaderConstants::knViewMatrix, view.m_matView.m_afData);
    c.SetMatrix(SShaderConstants::knLightSpace, m_model.GetLightMatrix().m_afData);
    CopyBakeValues();
    c.Set4(SShaderConstants::knCameraPosition, view.m_vPosition.x, view.m_vPosition.y, view.m_vPosition.z, 1.0f);
    c.Set4(SShaderConstants::knViewDirection, view.m_vDirection.x, view.m_vDirection.y, view.m_vDirection.z, 0.0f);
    c[SShaderConstants::knLightDirection + 3] = 0.0f;
    c.Set4(SShaderConstants::knLodValues, 1.0f, 0.0f, 0.0f, 0.0f);
    c[SShaderConstants::knRenderState] = 0.0f;
    // Style 0 is the one that SetTransparencyStates draws with alpha to coverage; this value tells
    // the shaders the same.
    c[SShaderConstants::knRenderState + 1] = m_model.GetTransparencyStyle() == 0 ? 1.0f : 0.0f;
    c.Set4(SShaderConstants::knAmbientSky, m_model.GetAmbientSky());
    c.Set4(SShaderConstants::knAmbientHorizon, m_model.GetAmbientHorizon());
    c.Set4(SShaderConstants::knAmbientGround, m_model.GetAmbientGround());
    c[SShaderConstants::knAmbientIntensity] = m_model.GetAmbientIntensity();
    // Copies four floats a step, so knScreenshotAssistInputs has to be a multiple of four: with 6,
    // the second step would read past the end.
    for (int i = 0; i < CTreeModel::knScreenshotAssistInputs; i += 4)
        c.Set4(SShaderConstants::knScreenshotAssist + i, m_model.GetScreenshotAssistInputs() + i);
    UpdateWindConstants();
    c[SShaderConstants::knImageSwitches] = g_fFloatOutput;
    c[SShaderConstants::knImageSwitches + 1] = g_fClipBelowGround;
    c[SShaderConstants::knImageSwitches + 2] = g_fPhotoShadingTerm;
    // The 3 x 3 rotation is padded to rows of four floats, so row 2 starts at knTurntable + 8.
    for (int nRow = 0; nRow < 3; ++nRow)
        c.Set4(SShaderConstants::knTurntable + 4 * nRow, g_mTurntableRotation(nRow, 0), g_mTurntableRotation(nRow, 1),
               g_mTurntableRotation(nRow, 2), 0.0f);
    // Without a light the environment factor and the light colours keep the values they had
    // before.
    if (ZelLight* pLight = m_model.GetLight())
    {
        // The scene light's environment on unit 8 and its colours, as the programs read them.
        const ZelLight::SAmbientMapValues ambient = pLight->PrepareAmbientMap();
        c[SShaderConstants::knHdriFactor] = ambient.m_fHdriFactor;
        c[SShaderConstants::knAmbientScales] = ambient.m_afScales[0];
        c[SShaderConstants::knAmbientScales + 1] = ambient.m_afScales[1];
        c[SShaderConstants::knAmbientScales + 2] = ambient.m_afScales[2];
        float afAmbient[4], afDiffuse[4], afSpecular[4];
        pLight->GetShadingColors(afAmbient, afDiffuse, afSpecular);
        c.Set4(SShaderConstants::knLightColors, afAmbient);
        c.Set4(SShaderConstants::knLightColors + 4, afDiffuse);
        c.Set4(SShaderConstants::knLightColors + 8, afSpecular);
    }
}

// Returns the wind kind the frame may be drawn with, or WIND_KIND_NONE for a tree at rest. Wind
// needs a fan, a reason to blow (live, timeline or image sequence) and a kind the vertex stage can
// move.
int CModelRenderer::ViewportWindKind()
{
    CFan* pFan = m_model.GetFan();
    // Occlusion volumes, billboards and test images show the tree at rest; an image sequence that
    // includes the wind shows it.
    const bool bSequenceWind = m_model.IsWindSequenceOn();
    if (pFan == nullptr || m_model.IsAmbientOcclusionRendering() || (m_model.IsImageRender() && !bSequenceWind))
        return WIND_KIND_NONE;
    const bool bBlowing = m_model.IsLiveWindOn() || m_model.GetTimelineData().m_bWind || bSequenceWind;
    // The kinds whose wind model the standard vertex stage has; the programs were built for the
    // wind object's kind.
    const int nKind = pFan->GetWindKind();
    const bool bLegacy = nKind >= WIND_KIND_LEGACY_CUSTOM && nKind <= WIND_KIND_LEGACY_PALM;
    const bool bMoved =
        bLegacy || nKind == WIND_KIND_GAMES || nKind == WIND_KIND_VFX || nKind == WIND_KIND_LUMBERYARD;
    // The state has to be of the fan's kind too: right after a change of kind it may still hold
    // values of the previous one, which the new kind would read wrongly.
    if (!bBlowing || !bMoved || m_model.GetWindState().m_nKind != nKind)
        return WIND_KIND_NONE;
    if (bLegacy)
    {
        // The legacy switches are built into the programs: a preset that changed them since
        // stands still for one frame while the programs are built again.
        std::string strDefines;
        m_model.BuildShaderDefines(strDefines, false);
        // m_strBuiltDefines came from the same call during LoadShaders, without the text that the
        // fan and the tone mapper add there, so like is compared with like.
        if (strDefines != m_strBuiltDefines)
        {
            m_model.SetShadersDirty(true);
            if (ZelSysApp* pApp = ZelSysApp::Get())
                pApp->RequestRedraw();
            return WIND_KIND_NONE;
        }
    }
    return nKind;
}

// Passes the wind to the buffers and the constants, and gives it a stamp by which vertices already
// moved can be recognised. The wind rows are copied only when the tree moves; at rest the old ones
// stay behind a switch of 0.
void CModelRenderer::UpdateWindConstants()
{
    SShaderConstants& c = g_ShaderConstants;
    const int nKind = ViewportWindKind();
    CTreeBufferGL::SetWindDrawing(nKind);
    c[SShaderConstants::knWindSwitch] = nKind != WIND_KIND_NONE ? 1.0f : 0.0f;
    if (nKind == WIND_KIND_NONE)
        return;
    const auto& aafRows = m_model.GetWindConstants();
    for (std::size_t i = 0; i < aafRows.size(); ++i)
        c.Set4(SShaderConstants::knWindEntries + 4 * int(i), aafRows[i].data());
    // The rows are all the wind's vertex code reads besides the vertices.
    if (nKind != m_nStampedWindKind || aafRows != m_aafStampedWind)
    {
        // Unchanged rows keep their stamp, so caught vertices stay usable. A still frame returns
        // before this point: if the same wind comes back after it, the old stamp still holds.
        m_nStampedWindKind = nKind;
        m_aafStampedWind = aafRows;
        m_uWindStamp = NewWindStamp();
    }
}

// Sets blending, alpha test and coverage for the model's transparency style, then lets the render
// mode override them. Draw calls it inside its glPushAttrib, which brings the enables back but not
// the blend function or equation.
void CModelRenderer::SetTransparencyStates()
{
    switch (m_model.GetTransparencyStyle())
    {
    case 0:
        glEnable(GL_MULTISAMPLE);
        glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDisable(GL_BLEND);
        glEnable(GL_ALPHA_TEST);
        break;
    case 1:
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDisable(GL_BLEND);
        glEnable(GL_ALPHA_TEST);
        break;
    case 2:
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glEnable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        break;
    case 3:
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glEnable(GL_BLEND);
        glEnable(GL_ALPHA_TEST);
        break;
    case 4:
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        break;
    default:
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL ERROR] Invalid transparency style [%d].\n",
                                m_model.GetTransparencyStyle());
        break;
    }
    // Has to follow the switch, as these modes replace what the style has just set. The kind is a
    // set of bits, so a name can trigger both blocks.
    const int nKind = GetRenderModeStateKind(m_model.GetRenderModeName());
    if ((nKind & 1) != 0)
    {
        glDisable(GL_DEPTH_TEST);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        glBlendEquation(GL_FUNC_ADD);
    }
    const bool bOverdraw = (nKind & 2) != 0;
    const bool bSubsurface = (nKind & 4) != 0;
    if (bOverdraw || bSubsurface)
    {
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        // Reverse subtraction takes the source from the target: with 0.8 in the target, 0.4 drawn
        // and an alpha of 0.5, it leaves 0.8 * 0.5 - 0.4 * 0.5 = 0.2, where adding would give 0.6.
        // Draw sets the equation back to adding at its end.
        glBlendEquation(bSubsurface ? GL_FUNC_REVERSE_SUBTRACT : GL_FUNC_ADD);
    }
}

// Answers with bits taken from the mode's name: 1, 2 and 4 can be combined. The point belongs to
// the first two patterns, so a name such as OpacityMap does not count as Opacity.
int CModelRenderer::GetRenderModeStateKind(const std::string& strMode)
{
    return (strMode.find("Opacity.") != std::string::npos ? 1 : 0) |
           (strMode.find("Overdraw.") != std::string::npos ? 2 : 0) |
           (strMode.find("Billboard_Subsurface_Amount") != std::string::npos ? 4 : 0);
}

// A negative preview LOD stands for row 0, so the result can be used as an index.
int CModelRenderer::PreviewRow() const
{
    return std::max(m_model.GetPreviewLod(), 0);
}

// Runs one of four passes. The overlay pass goes on top of a drawn view, the shadow pass writes
// depth, an offscreen view has its constants and states prepared without a draw, and the rest is a
// view's main pass.
void CModelRenderer::Draw(const SCameraView& view, bool bOverlayPass)
{
    if (bOverlayPass)
    {
        UnbindShaderProgram();
        DrawNodeOverlays(view);
        DrawForceSourceHighlight(view);
        DrawSelectionOutline(view);
        DrawHoverHighlight(view);
        return;
    }
    if (m_model.IsShadowPass())
    {
        // Depth from the light only: no overlays, no colour, the alpha-tested cut-outs still cast.
        if (bOverlayPass)
            return;
        glPushAttrib(GL_ENABLE_BIT);
        UnbindShaderProgram();
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        UpdateShaderConstants(view);
        m_uDepthMet = 0;
        // Needs the wind switch written by UpdateShaderConstants, and has to come before the depth
        // draws so that they can use the caught vertices.
        CatchWindAhead();
        BeginFilledPass();
        DrawSweeps(DrawDepth, false);
        EndFilledPass();
        glPopAttrib();
        UnbindShaderProgram();
        return;
    }
    // Comes before UpdateShaderConstants, which copies the light matrix into the constants.
    m_model.UpdateLightMatrix(view);
    if (view.m_bOffscreen)
    {
        UpdateShaderConstants(view);
        glDisable(GL_MULTISAMPLE);
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        return;
    }
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT);
    UnbindShaderProgram();
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    // Set after the push, so the enables it changes are undone by glPopAttrib below.
    SetTransparencyStates();
    UpdateShaderConstants(view);
    // Images and billboards frame the tree their own way: only a view's own draw culls.
    ZelSysApp* pApp = ZelSysApp::Get();
    m_bCulling = view.m_bFrustumCulling && !m_model.IsBillboardRendering() &&
                 (pApp == nullptr || !pApp->IsRenderingImage());
    if (m_bCulling)
        m_frustum.SetPlanes(view);
    m_uiDrawnPrimitives = 0;
    // Catching the moved vertices costs a view's share more than moving them: only a layout of
    // several views draws the same wind again, and in one view the outlines draw their
    // generators' again (caught where all contexts catch them).
    m_bCaptureThisPass = m_bWindCapture && view.m_nLayoutViewCount > 1;
    m_bCaptureOutlined = m_bWindCapture;
    // Between this call and EndFilledPass, line and point smoothing are off.
    BeginFilledPass();
    if (m_pMainParts != nullptr && m_pMainParts->m_uiTarget != 0)
        DrawModelGeometryPart(view, *m_pMainParts);
    else
        DrawStillPass(view);
    EndFilledPass();
    // These flags hold for this pass. Left on, they would make later walks catch wind or cull
    // against this view's frustum.
    m_bCaptureThisPass = false;
    m_bCaptureOutlined = false;
    m_bCulling = false;
    glPopAttrib();
    // Culling, depth function and blend equation are set to fixed values here, because the pushed
    // groups do not cover them all.
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_LESS);
    UnbindShaderProgram();
    glBlendEquation(GL_FUNC_ADD);
    glEnable(GL_DEPTH_TEST);
}

void CModelRenderer::DrawNodeOverlays(const SCameraView& view)
{
    CNode* pStart = m_model.GetStartNode();
    if (pStart == nullptr)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(1.0f);
    UpdateShaderConstants(view);
    const int nMode = m_model.GetOverlayDrawMode();
    // The leaves' frames and markers join one batch, drawn once the walk is done.
    m_overlayBatch.Begin();
    // The pointer is handed out for the length of the walk and taken back before the flush, so
    // nothing can join the batch while it is drawn.
    m_model.SetOverlayBatch(&m_overlayBatch);
    pStart->Draw(true, PreviewRow(), nMode, view);
    // Batch nodes stand outside the node tree.
    for (CGenerator* pGenerator : m_model.GetComputeOrder())
        if (pGenerator != nullptr && pGenerator->GetBatchNode() != nullptr && !pGenerator->IsHiddenOrIsolated())
            pGenerator->GetBatchNode()->Draw(false, PreviewRow(), nMode, view);
    m_model.SetOverlayBatch(nullptr);
    ZelSysApp* pApp = ZelSysApp::Get();
    // The last argument is true when no compute is pending or running, that is, when the geometry
    // has settled.
    m_overlayBatch.Flush(pApp != nullptr ? pApp->GetDevicePixelRatio(false) : 1.0f, GeometryState(),
                         !m_model.IsComputePending() && !m_model.IsComputing());
    for (CForceObject* pForce : m_model.GetForces())
        pForce->DrawMesh(m_model.GetCurrentLod(), m_model.GetDrawFlags());
    glPopAttrib();
    UnbindShaderProgram();
}

// Turns smoothing off for filled geometry and notes whether lines had it. The note is a single
// flag, so filled passes must not be nested: an inner one would overwrite it.
void CModelRenderer::BeginFilledPass()
{
    m_bSmoothLinesInFilledPass = glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE;
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POINT_SMOOTH);
}

void CModelRenderer::EndFilledPass()
{
    // Point smoothing is not put back here; Draw gets it back with glPopAttrib, whose enable group
    // includes it.
    if (m_bSmoothLinesInFilledPass)
        glEnable(GL_LINE_SMOOTH);
    m_bSmoothLinesInFilledPass = false;
}

// Solid and depth are taken as given, and other kinds fall back to DrawGeometry. The colour is
// stored in either case, but DrawModelGeometry applies it for DrawSolid.
void CModelRenderer::SetMainPassKind(int nKind, const float afSolidColor[4])
{
    m_nMainPassKind = nKind == DrawSolid || nKind == DrawDepth ? nKind : int(DrawGeometry);
    std::copy(afSolidColor, afSolidColor + 4, m_afSolidColor);
}

// Walks the generators once per sweep, so that the leaves of one generator come after the bark of
// the others and not just after its own. The walk ends early when a whole sweep reports nothing
// left to draw.
bool CModelRenderer::DrawSweeps(int nKind, bool bTransparent)
{
    bool bAllDrawn = true;
    std::uint32_t uiPick = 1;
    for (int nSweep = 0; nSweep < knSweeps; ++nSweep)
    {
        bool bMore = false;
        for (CGenerator* pGenerator : m_model.GetComputeOrder())
        {
            if (pGenerator != nullptr)
                bMore = DrawGenerator(*pGenerator, nKind, PreviewRow(), nSweep, uiPick, bTransparent) || bMore;
        }
        if (!bMore)
            break;
    }
    return bAllDrawn;
}

// Draws the opaque classes, then the blended ones, then the wireframe, since blending needs the
// finished surface beneath it. The blended walk belongs to DrawGeometry and is left out of solid
// and depth passes.
void CModelRenderer::DrawModelGeometry(const SCameraView& /*view*/)
{
    glLineWidth(1.5f);
    // Set before the walk, because the solid programs take their colour from this constant.
    if (m_nMainPassKind == DrawSolid)
        g_ShaderConstants.Set4(SShaderConstants::knCurrentColor, m_afSolidColor);
    DrawSweepsSideBySide();
    // The blended classes (the faint discs of roots and zones) go over everything opaque.
    if (m_nMainPassKind == DrawGeometry)
        DrawSweeps(DrawGeometry, true);
    if (m_model.IsWireframeOverlay())
    {
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        g_ShaderConstants.Set4(SShaderConstants::knCurrentColor, 0.0f, 0.0f, 0.0f, 1.0f);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glLineWidth(1.5f);
        DrawSweeps(DrawWireframe, false);
    }
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT);
    UnbindShaderProgram();
    // The blend function is not in the groups pushed above, so it stays set after the pop.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glPopAttrib();
}

// Draws the main pass's opaque sweeps, through the pass drawer when the pass is big enough and
// directly otherwise. While passes are prepared ahead nothing is drawn here: the draws are
// recorded and handed over, or the call returns.
void CModelRenderer::DrawSweepsSideBySide()
{
    // The walks that draw nothing or a first primitive each stay in sequence, as does the copy of
    // the parts; a window of the run into the parts' target is split as a whole pass is. The last
    // pass's size says whether recording this one can pay.
    m_uSplitPrimitives = 0;
    // True while a window of a pass spread over several turns is drawn into its target; the turn
    // that shows the result does not count.
    const bool bPart = m_bMainWindow && m_pMainParts != nullptr && !m_pMainParts->m_bShow;
    if (m_bKeyWalk || m_bOutlineAhead || (m_pMainParts != nullptr && !bPart) || !m_bPassSplitting)
    {
        if (!m_bPassesAhead)
            DrawSweeps(m_nMainPassKind, false);
        return;
    }
    const std::uint64_t uBefore = m_uiDrawnPrimitives;
    const bool bBig = m_uLastMainPrimitives >= CParallelPassDrawer::knMinPassPrimitives;
    if (!bBig || !MakePassDrawer())
    {
        if (m_bPassesAhead)
            return;
        DrawSweeps(m_nMainPassKind, false);
        // A small pass is measured as well, so that a model which has grown is split from its next
        // pass on.
        m_uLastMainPrimitives = m_uiDrawnPrimitives - uBefore;
        return;
    }
    // The window's count of the run's primitives goes back if the pass is walked again.
    const std::uint64_t uMetBefore = m_uMainMet;
    m_aRecordedDraws.clear();
    m_bAheadRefused = false;
    // Records without drawing, but the walk still raises the primitive count, which gives the size
    // used for the next decision.
    RecordSweeps(m_nMainPassKind, m_aRecordedDraws);
    m_uLastMainPrimitives = m_uiDrawnPrimitives - uBefore;
    if (m_bPassesAhead)
    {
        // A refused recording is dropped whole, since passes with missing draws would show an
        // incomplete tree.
        if (!m_bAheadRefused)
            m_pPassDrawer->DrawAhead(m_aRecordedDraws, 0, !m_bPassesAheadAlone, m_bPassesAheadOnAllSides);
        return;
    }
    if (m_pPassDrawer->Draw(m_aRecordedDraws, ReadStamp()))
    {
        m_uSplitPrimitives = m_pPassDrawer->GetSharedPrimitives();
        m_uSplitPrimitiveTotal += m_uSplitPrimitives;
        return;
    }
    // A draw no other context can make: the pass is walked again, drawing.
    m_uiDrawnPrimitives = uBefore;
    m_uMainMet = uMetBefore;
    DrawSweeps(m_nMainPassKind, false);
}

// Runs DrawSweeps with the buffers set to record into aDraws and to queue their wind catches.
// Needs m_pPassDrawer, so callers make sure of MakePassDrawer first. The switches are global, so
// they have to be taken back before anything else draws.
void CModelRenderer::RecordSweeps(int nKind, std::vector<SRecordedDraw>& aDraws)
{
    CTreeBufferGL::SetRecording(&aDraws);
    // The wind the walk catches is moved by all contexts at once, before any draw reads it.
    m_aWindCatches.clear();
    CTreeBufferGL::SetCatchQueue(&m_aWindCatches);
    m_bCatchingWind = true;
    SShaderConstants::KeepUploads(true);
    DrawSweeps(nKind, false);
    SShaderConstants::KeepUploads(false);
    m_bCatchingWind = false;
    CTreeBufferGL::SetCatchQueue(nullptr);
    CTreeBufferGL::SetRecording(nullptr);
    // Runs after the recording is switched off, when the queue is complete, and before the caller
    // draws from aDraws, whose draws read the moved vertices.
    if (!m_aWindCatches.empty())
        m_pPassDrawer->CatchWind(m_aWindCatches);
    m_aWindCatches.clear();
}

// Moves the wind's vertices before the shadow pass by recording a main pass and throwing its draws
// away. It is left out without wind, without capture or splitting, and when the last main pass was
// small.
void CModelRenderer::CatchWindAhead()
{
    // The light's pass comes first in a frame: where all contexts catch the wind, every batch the
    // main pass draws is caught for it and for the views, which then draw still programs.
    if (g_ShaderConstants[SShaderConstants::knWindSwitch] < 0.5f || !m_bWindCapture || !m_bPassSplitting ||
        m_uLastMainPrimitives < CParallelPassDrawer::knMinPassPrimitives)
        return;
    if (!MakePassDrawer())
        return;
    // A walk of the main pass that draws nothing: the light sees what the view culls.
    const std::uint64_t uDrawn = m_uiDrawnPrimitives;
    const bool bCulling = m_bCulling;
    // Culling is off so that generators outside the view, which may still cast shadows into it,
    // are caught too.
    m_bCulling = false;
    m_bCaptureThisPass = true;
    std::vector<SRecordedDraw> aDraws;
    RecordSweeps(DrawGeometry, aDraws);
    m_bCaptureThisPass = false;
    m_bCulling = bCulling;
    // The recorded walk drew nothing, so its primitives are taken out of the count again.
    m_uiDrawnPrimitives = uDrawn;
    UnbindShaderProgram();
}

// Mixes the counts of buffer writes and texture changes into one number. With 2 writes and
// revision 5 it is 2000006 ^ 5 = 2000003. The pass drawer gets it when passes are prepared and
// again when one is to be drawn.
std::uint64_t CModelRenderer::ReadStamp() const
{
    const CAssets* pAssets = m_model.GetAssets();
    return CTreeBufferGL::GetBufferWrites() * 1000003u ^ (pAssets != nullptr ? pAssets->GetTextureRevision() : 0);
}

// Starts the state in which DrawSweepsSideBySide prepares passes and draws none. When it returns
// false, the views draw in the usual way. EndPassesAhead has to close it, or later main passes
// would stay undrawn.
bool CModelRenderer::BeginPassesAhead(bool bAlone, bool bAllSides)
{
    // A pass drawn in parts goes its own way; a small one stays whole.
    if (m_pMainParts != nullptr || !m_bPassSplitting ||
        m_uLastMainPrimitives < CParallelPassDrawer::knMinPassPrimitives)
        return false;
    // A frame whose views kept their passes under this frame's key most likely shows them kept: the
    // walk ahead would cost it for nothing. A view whose own camera moved then draws in the frame.
    if (m_pStillFrameKey != nullptr && g_ShaderConstants[SShaderConstants::knWindSwitch] < 0.5f &&
        !m_aKeptPasses.empty() &&
        std::all_of(m_aKeptPasses.begin(), m_aKeptPasses.end(),
                    [this](const SKeptPass& kept) { return KeyBeginsWith(kept.m_auKey, *m_pStillFrameKey); }))
        return false;
    m_bPassesAhead = MakePassDrawer();
    m_bPassesAheadAlone = bAlone;
    m_bPassesAheadOnAllSides = bAllSides;
    return m_bPassesAhead;
}

bool CModelRenderer::HasPassesAhead() const
{
    return m_pPassDrawer != nullptr && m_pPassDrawer->HasPassesAhead();
}

// Without a drawer there is nothing to wait for: the answer is true and nLongest stays 0.
bool CModelRenderer::WaitForPassesAhead(std::int64_t nNanoseconds, std::int64_t& nLongest)
{
    nLongest = 0;
    return m_pPassDrawer == nullptr || m_pPassDrawer->WaitForPassesAhead(nNanoseconds, nLongest);
}

// Makes sure of a drawer that fits the current context. When it returns false, callers have to
// draw in the current context alone.
bool CModelRenderer::MakePassDrawer()
{
    // Its side contexts share with the context that made them: another current context needs its own.
    if (m_pPassDrawer == nullptr || !m_pPassDrawer->SharesWithCurrent())
        m_pPassDrawer = CParallelPassDrawer::Make();
    return m_pPassDrawer != nullptr;
}

// The length is tested first, so std::equal does not read past the end of auKey. {7, 8, 9} begins
// with {7, 8}, {7} does not, and an empty head fits any key.
bool CModelRenderer::KeyBeginsWith(const std::vector<std::uint64_t>& auKey, const std::vector<std::uint64_t>& auHead)
{
    return auKey.size() >= auHead.size() && std::equal(auHead.begin(), auHead.end(), auKey.begin());
}

void CModelRenderer::EndPassesAhead()
{
    // Stamped at the end, so the stamp covers buffer writes made during the preparation itself.
    // The flag implies a drawer, as BeginPassesAhead sets it from MakePassDrawer.
    if (m_bPassesAhead)
        m_pPassDrawer->StampPassesAhead(ReadStamp());
    m_bPassesAhead = false;
    m_bPassesAheadAlone = false;
    m_bPassesAheadOnAllSides = false;
}

void CModelRenderer::DropPassesAhead()
{
    if (m_pPassDrawer != nullptr)
        m_pPassDrawer->DropPassesAhead();
}

// Draws one window of a main pass that is spread over several turns. Its picture gathers in the
// parts' own target and is copied to the frame's framebuffer in the turn that shows it. The
// framebuffer bound on entry is bound again at the end.
void CModelRenderer::DrawModelGeometryPart(const SCameraView& view, SMainPassParts& parts)
{
    ++parts.m_nPasses;
    GLint nFrame = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nFrame);
    GLint anViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, anViewport);
    // Colour, depth and stencil as the pass leaves them.
    const auto Copy = [&anViewport](GLuint uFrom, GLuint uTo) { CopyViewport(anViewport, uFrom, uTo); };
    m_bMainWindow = true;
    // The views before this one drew the run's start.
    m_uMainMet = parts.m_uPrimitives;
    const std::uint64_t uFirst = parts.m_uFirst;
    const std::uint64_t uEnd = parts.m_uEnd;
    if (parts.m_bShow)
    {
        Copy(parts.m_uiTarget, GLuint(nFrame));
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(nFrame));
        // The pass's states without its draws.
        parts.m_uFirst = parts.m_uEnd = ~std::uint64_t(0);
    }
    else
    {
        // The first window starts from what the frame already holds, such as its background; later
        // ones go on with the target as it was left.
        if (parts.m_bFirst)
            Copy(GLuint(nFrame), parts.m_uiTarget);
        glBindFramebuffer(GL_FRAMEBUFFER, parts.m_uiTarget);
    }
    DrawModelGeometry(view);
    // The showing turn emptied the window above, so the caller's values are put back.
    parts.m_uFirst = uFirst;
    parts.m_uEnd = uEnd;
    parts.m_uPrimitives = m_uMainMet;
    m_bMainWindow = false;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(nFrame));
}

// Draws the branch generators whose level lies from nFirst to nLast, both included: 1 and 2 draw
// levels 1 and 2. A generator without a template node is skipped, since the cast of a null pointer
// gives null.
void CModelRenderer::DrawGeneratorRange(int nKind, int nFirst, int nLast)
{
    static constexpr float kafRangeColor[4] = {0.9647059f, 0.9647059f, 0.93333334f, 1.0f};
    std::uint32_t uiPick = 1;
    for (int nSweep = 0; nSweep < knSweeps; ++nSweep)
    {
        bool bMore = false;
        for (CGenerator* pGenerator : m_model.GetComputeOrder())
        {
            // Only what the trim tool can cut takes part.
            if (pGenerator == nullptr || dynamic_cast<const CBranchNode*>(pGenerator->GetTemplateNode()) == nullptr)
                continue;
            if (pGenerator->GetLevel() < nFirst || pGenerator->GetLevel() > nLast)
                continue;
            // Set again for each generator, as drawing the one before may have changed the colour.
            // The constant serves the shader programs, glColor4fv the fixed pipeline.
            g_ShaderConstants.Set4(SShaderConstants::knCurrentColor, kafRangeColor);
            glColor4fv(kafRangeColor);
            bMore = DrawGenerator(*pGenerator, nKind, PreviewRow(), nSweep, uiPick, false);
        }
        if (!bMore)
            break;
    }
}

// Pushes the GL state and sets it up for outlines. The caller has to call glPopAttrib once when it
// is done. Depth is tested but not written, and GL_LEQUAL lets lines pass that lie exactly on a
// drawn surface.
void CModelRenderer::BeginOutlineState()
{
    glPushAttrib(GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_LINE_BIT |
                 GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
}

// Draws the range's lines twice: thin ones over its surface, then thicker ones outside its
// silhouette.
void CModelRenderer::DrawRangeEditOverlay(const SCameraView& view, int nFirst, int nLast)
{
    UpdateShaderConstants(view);
    BeginOutlineState();
    glLineWidth(1.0f);
    DrawGeneratorRange(DrawWireframe, nFirst, nLast);
    glLineWidth(2.0f);
    // Stencil the range's geometry, then draw its lines only around it, as the selection outline does.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Without the depth test the stencil also marks parts hidden behind other geometry, so the
    // silhouette is that of the whole range.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    DrawGeneratorRange(DrawRangeStencil, nFirst, nLast);
    // Lets pixels through where the stencil is not 1, which leaves the part of the wide lines that
    // sticks out past the filled shape.
    glStencilFunc(GL_NOTEQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    DrawGeneratorRange(DrawWireframe, nFirst, nLast);
    glDisable(GL_STENCIL_TEST);
    // Undoes BeginOutlineState's push, which covers the depth mask, colour mask, stencil and line
    // width changed above.
    glPopAttrib();
    UnbindShaderProgram();
}
