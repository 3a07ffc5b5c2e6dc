#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// The contents of one buffer object or texture, read from the context current for a context that
// shares no object with it, and made there anew bit for bit. The key names what was read: the
// object's last write and, for a texture, its levels' sizes and formats and its parameters.
struct SObjectCopy
{
    // A texture's level of one face, its texels at m_uOffset in the bytes.
    struct SLevel
    {
        std::uint32_t m_eFace = 0;
        int m_nLevel = 0;
        int m_nWidth = 0;
        int m_nHeight = 0;
        int m_nFormat = 0;
        bool m_bCompressed = false;
        std::size_t m_uOffset = 0;
        std::size_t m_uSize = 0;
    };

    // A buffer object's target: any other is the texture's.
    static constexpr std::uint32_t kuBuffer = 0;

    std::uint32_t m_eTarget = kuBuffer;
    std::vector<std::uint64_t> m_auKey;
    std::vector<std::uint8_t> m_aBytes;
    std::vector<SLevel> m_aLevels;
    std::vector<std::pair<std::uint32_t, int>> m_aIntegers;
    std::vector<std::pair<std::uint32_t, float>> m_aFloats;
    float m_afBorder[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    // The key of the object uiName of eTarget (kuBuffer, GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP) as
    // it is now; the bindings stay as they were.
    static std::vector<std::uint64_t> ReadKey(std::uint32_t eTarget, std::uint32_t uiName);
    // Its contents, under the key just read; packed rows, as the caller's pixel stores are set.
    static std::shared_ptr<const SObjectCopy> Read(std::uint32_t eTarget, std::uint32_t uiName,
                                                   std::vector<std::uint64_t> auKey);
    // The buffer's size, or the texture's levels with their sizes and formats.
    std::vector<std::uint64_t> GetLayout() const;
    // Into the current context's object uiOwn, made where 0; returns its name. An object whose
    // layout stays is filled in place; a texture of another is made anew.
    std::uint32_t Make(std::uint32_t uiOwn, bool bSameLayout) const;
};
