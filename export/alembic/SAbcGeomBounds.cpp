/*
 * Grows an inverted box over tightly packed xyz triples, widened from float to double, so the
 * first point replaces both limits on each axis.
 */
#include "export/alembic/SAbcGeomBounds.h"

#include <algorithm>
#include <cfloat>

SAbcGeomBounds::SAbcGeomBounds(const float* pPositions, std::size_t uPoints)
    : m_adBox{DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX}
{
    for (std::size_t i = 0; i < uPoints; ++i)
        for (int k = 0; k < 3; ++k)
        {
            const double d = pPositions[i * 3 + k];
            m_adBox[k] = std::min(m_adBox[k], d);
            m_adBox[3 + k] = std::max(m_adBox[3 + k], d);
        }
}
