#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CParallelPassDrawerDef;
struct SRecordedDraw;

// Draws a recorded pass from several OpenGL contexts at once, each on a thread of its own. A
// software driver shades every vertex and sets up every triangle on the thread that calls it, so
// one context draws a big tree on one core; contexts of one share group draw side by side, and
// contexts on connections of their own to the window system fill their pixels side by side too
// (each then holds copies of the buffers and textures its draws read, sent again once written). The
// longest run of draws whose pixels depend only on the draws of their own part (opaque, nearest
// wins) is split by its primitives: the current context draws what comes before the run and the
// run's first share into its framebuffer, the other contexts draw their shares into targets of
// their own at the same time, which it then lays over its picture nearest first, and it draws
// what follows the run last. The picture equals the pass drawn in sequence. Made and used on
// the thread whose context the others share with.
class CParallelPassDrawer
{
public:
    // Below this many primitives in a pass the compose costs about what the split saves, unless
    // sending them takes long here (vertices the wind moves).
    static constexpr unsigned long long knMinPassPrimitives = 100000;

    // Null where other contexts cannot help: a hardware driver, which shades in parallel by itself,
    // no window system's context current to share with, no program binaries, too few cores.
    static std::unique_ptr<CParallelPassDrawer> Make();
    CParallelPassDrawer(const CParallelPassDrawer&) = delete;
    CParallelPassDrawer& operator=(const CParallelPassDrawer&) = delete;
    ~CParallelPassDrawer();

    // Whether the contexts share with the one current now.
    bool SharesWithCurrent() const;
    // Views whose passes may be drawn ahead at once, each on a side context of its own.
    static constexpr std::size_t knMaxPassesAhead = 4;

    // Draws the pass into the bound framebuffer's viewport and leaves the context's states, bar
    // the programs' blocks, as it found them. False without drawing where a draw cannot be
    // replayed (one from client memory, under a stencil test or clip planes): the caller draws the
    // pass itself. A pass too small to pay for the split is drawn here in sequence. A pass drawn
    // ahead for the viewport that recorded the same draws reading the same (uStamp: the buffers'
    // writes, the textures' revision) only has its picture laid in.
    bool Draw(const std::vector<SRecordedDraw>& aDraws, std::uint64_t uStamp);
    // Draws a pass that is no view's (an outline's mask) as Draw does, into a target of colour or
    // of depth alone, its parts sized by the passes of its own kind. The passes started ahead
    // hold the side contexts: while there are any, false without drawing.
    bool DrawBeside(const std::vector<SRecordedDraw>& aDraws);
    // Starts the pass of a view that the frame draws later on a side context of its own, from a
    // walk that drew nothing here; false where it cannot go ahead. Of the first view started, this
    // context draws a part of the run itself once the frame comes to it, while the sides finish.
    // Every pass started ahead but the one Draw takes is let go with the next Draw or
    // DropPassesAhead.
    // Without bOwnPart the sides draw the whole run of every view, the first one's too: the frame
    // comes later, once they are done. With bAllSides a view started alone goes to as many sides
    // as a split pass may use.
    bool DrawAhead(const std::vector<SRecordedDraw>& aDraws, std::uint64_t uStamp, bool bOwnPart = true,
                   bool bAllSides = false);
    // What the passes started ahead read once the last of them was walked.
    void StampPassesAhead(std::uint64_t uStamp);
    bool HasPassesAhead() const;
    // Whether every pass started ahead is drawn within the time, none taken; and the longest time
    // a side took to draw its part.
    bool WaitForPassesAhead(std::int64_t nNanoseconds, std::int64_t& nLongest);
    void DropPassesAhead();
    // Catches the wind of draws that catch it (CTreeBufferGL::SetCatchQueue) into their buffers:
    // their vertices go in parts to this context and to the side contexts made so far that no
    // pass ahead holds, each moving its part at once; a part a side could not catch is caught here.
    void CatchWind(const std::vector<SRecordedDraw>& aCatches);
    // How many of the last pass's primitives the other contexts drew.
    unsigned long long GetSharedPrimitives() const;

private:
    CParallelPassDrawer();
    std::unique_ptr<CParallelPassDrawerDef> m_pDef;
};
