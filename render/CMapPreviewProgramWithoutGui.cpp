#include "render/CMapPreviewProgram.h"

// The program for runs without a display shows no map.
class CMapPreviewProgramDef
{
};

CMapPreviewProgram::CMapPreviewProgram() = default;

CMapPreviewProgram::~CMapPreviewProgram() = default;

void CMapPreviewProgram::Release()
{
}

bool CMapPreviewProgram::Use(const CAssets::STextureSlot&, bool, bool, const float[3])
{
    return false;
}

void CMapPreviewProgram::SetVariation(const float[3], float)
{
}

void CMapPreviewProgram::SetEncodedAsStored(bool)
{
}
