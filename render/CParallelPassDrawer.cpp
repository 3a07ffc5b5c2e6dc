#include "render/CParallelPassDrawer.h"

#include "framework/ParallelIndices.h"
#include "framework/ZelSoftwareRenderer.h"
#include "framework/ZelSysApp.h"
#include "render/COwnScreenGLContext.h"
#include "render/CThreadGLContext.h"
#include "render/SCachedShader.h"
#include "render/SObjectCopy.h"
#include "render/SRecordedDraw.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace
{

constexpr std::uint64_t kuMinSplitPrimitives = CParallelPassDrawer::knMinPassPrimitives;
// A smaller run is split still where this context would take longer to send it, about what the
// smallest run of still leaves takes: vertices moved by the wind cost several times as much.
constexpr double kfMinSplitNanoseconds = 9.0e6;
// How many side contexts split a pass within one view is learnt from the passes' times: each
// sends its part's vertices on one core, while the driver's threads fill the pixels, of one
// screen for every context sharing it or of each own screen. Every few passes one is drawn with
// a side more or less, and the faster number is kept.
constexpr std::size_t knMostSplitSides = CParallelPassDrawer::knMaxPassesAhead;
constexpr unsigned knPassesPerTrial = 4;
// A side context on a screen of its own lets go of its copy of an object after this many jobs
// that did not read it: a tree computed anew leaves the old batches' buffers behind.
constexpr std::uint64_t kuJobsToKeepCopies = 4;

// The primitives [m_uFirst, m_uFirst + m_uCount) of one recorded draw.
struct SShare
{
    std::size_t m_nDraw = 0;
    std::uint64_t m_uFirst = 0;
    std::uint64_t m_uCount = 0;
};

struct SProgramBinary
{
    std::uint32_t m_uiProgram = 0;
    std::vector<std::uint8_t> m_aBinary;
    std::uint32_t m_uiFormat = 0;
};

// An object one side context on a screen of its own is sent: its name here and its copy.
struct SSentCopy
{
    std::uint32_t m_uiName = 0;
    std::shared_ptr<const SObjectCopy> m_pCopy;
};

// What one side context draws in a pass, and its result.
struct SJob
{
    // A side on a screen of its own: the copies it lacks of what the shares read, taken before
    // it draws, and those of its copies it may let go, by target and name here.
    std::vector<SSentCopy> m_aCopies;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_aDropped;
    bool m_bCopiesTaken = false;
    const std::vector<SRecordedDraw>* m_paDraws = nullptr;
    std::vector<SShare> m_aShares;
    GLint m_anViewport[4] = {0, 0, 0, 0};
    GLsync m_fence = nullptr;
    // The pass draws into a target of depth alone: no colour is read.
    bool m_bDepthOnly = false;
    bool m_bForgetPrograms = false;
    std::vector<SProgramBinary> m_aPrograms;
    // Shares of draws that catch the wind: no picture, the moved records of each share instead.
    bool m_bCatch = false;
    std::vector<std::vector<std::uint8_t>> m_aaCaught;
    bool m_bDrawn = false;
    // The part's picture, bottom row first, in the side context's buffers: colour, and depth with
    // stencil; the rows [m_nFirstRow, m_nEndRow) of the view hold what it drew.
    const std::vector<std::uint32_t>* m_pauColor = nullptr;
    const std::vector<std::uint32_t>* m_pauDepth = nullptr;
    int m_nFirstRow = 0;
    int m_nEndRow = 0;
    // From the start to the picture's end.
    std::int64_t m_nNanoseconds = 0;
};

// A framebuffer of colour and packed depth with stencil in textures, made in the context current.
struct STarget
{
    GLuint m_uiFramebuffer = 0;
    GLuint m_uiColor = 0;
    GLuint m_uiDepth = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;

    bool Finish(int nWidth, int nHeight)
    {
        if (m_uiFramebuffer != 0 && m_nWidth == nWidth && m_nHeight == nHeight)
            return true;
        if (m_uiFramebuffer == 0)
        {
            glGenFramebuffers(1, &m_uiFramebuffer);
            glGenTextures(1, &m_uiColor);
            glGenTextures(1, &m_uiDepth);
        }
        const auto Allocate = [nWidth, nHeight](GLuint uiTexture, GLint nFormat, GLenum eFormat, GLenum eType) {
            glBindTexture(GL_TEXTURE_2D, uiTexture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, nFormat, nWidth, nHeight, 0, eFormat, eType, nullptr);
        };
        Allocate(m_uiColor, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        Allocate(m_uiDepth, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, m_uiFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_uiColor, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, m_uiDepth, 0);
        const bool bComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        m_nWidth = bComplete ? nWidth : 0;
        m_nHeight = bComplete ? nHeight : 0;
        return bComplete;
    }
    void Release()
    {
        if (m_uiFramebuffer == 0)
            return;
        glDeleteFramebuffers(1, &m_uiFramebuffer);
        glDeleteTextures(1, &m_uiColor);
        glDeleteTextures(1, &m_uiDepth);
        *this = STarget();
    }
};

// Reads the rows [nFirstRow, nEndRow) of the bound framebuffer's rectangle into those of the
// lists, which hold the whole rectangle: colour as RGBA bytes (unless bColor is false), depth
// with stencil packed as 24 and 8 bits, as the buffers hold them.
void ReadRectangle(int nX, int nY, int nWidth, int nHeight, std::vector<std::uint32_t>& auColor,
                   std::vector<std::uint32_t>& auDepth, bool bColor, int nFirstRow = 0, int nEndRow = -1)
{
    if (nEndRow < 0)
        nEndRow = nHeight;
    auDepth.resize(std::size_t(nWidth) * std::size_t(nHeight));
    const std::size_t nSkip = std::size_t(nFirstRow) * std::size_t(nWidth);
    if (bColor)
    {
        auColor.resize(auDepth.size());
        glReadPixels(nX, nY + nFirstRow, nWidth, nEndRow - nFirstRow, GL_RGBA, GL_UNSIGNED_BYTE,
                     auColor.data() + nSkip);
    }
    glReadPixels(nX, nY + nFirstRow, nWidth, nEndRow - nFirstRow, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                 auDepth.data() + nSkip);
}

// One side context with its thread, its target and its copies of the pass's programs. Where the
// window system gives it a connection of its own, the context is on a screen of its own, whose
// pixels the driver fills beside the others' instead of after them; it then shares nothing, and
// holds copies of the buffers and textures its draws read as well.
class CSideContext
{
public:
    // Made on the GUI thread, with the context current that the side context shares with.
    CSideContext()
    {
        m_thread = std::thread([this] { Run(); });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_bStarted; });
    }
    CSideContext(const CSideContext&) = delete;
    CSideContext& operator=(const CSideContext&) = delete;
    ~CSideContext()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // The shared programs this context holds copies of, while the cache has made m_uProgramsMade.
    // After a job that failed, all are sent anew.
    void SendProgramsAnew()
    {
        m_knownPrograms.clear();
        m_uProgramsMade = ~0u;
    }
    std::unordered_set<std::uint32_t> m_knownPrograms;
    unsigned m_uProgramsMade = 0;

    void Start(SJob job)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_job = std::move(job);
            m_bBusy = true;
        }
        m_wake.notify_all();
    }
    // Waits for the job, which holds the part's picture when it was drawn.
    SJob& Finish()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return !m_bBusy; });
        // Copies that did not arrive are sent again.
        if (m_bOwnScreen && !m_job.m_bCopiesTaken)
            m_mapSent.clear();
        return m_job;
    }
    // Whether the job is done within the time, without taking its picture; and what it took.
    bool WaitFor(std::int64_t nNanoseconds, std::int64_t& nTaken)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_done.wait_for(lock, std::chrono::nanoseconds(std::max<std::int64_t>(nNanoseconds, 0)),
                             [this] { return !m_bBusy; }))
            return false;
        nTaken = m_job.m_nNanoseconds;
        return true;
    }
    bool SharesWithCurrent() const { return m_context.SharesWithCurrent(); }
    bool IsOnOwnScreen() const { return m_bOwnScreen; }

    // On the GUI thread, of a side on a screen of its own: by target and name here, the key of
    // the copy the side holds and the job that last read it.
    struct SHeld
    {
        std::vector<std::uint64_t> m_auKey;
        std::uint64_t m_uLastJob = 0;
    };
    std::unordered_map<std::uint64_t, SHeld> m_mapSent;
    std::uint64_t m_uJobs = 0;

private:
    void Run()
    {
        {
            const bool bOwn = m_ownScreen.MakeCurrent();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bOwnScreen = bOwn;
            m_bCurrent = bOwn;
            m_bStarted = true;
        }
        m_done.notify_all();
        for (;;)
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_bStop || m_bBusy; });
            if (m_bStop)
                break;
            lock.unlock();
            const std::int64_t nStart = ZelMonotonicNanoseconds();
            m_job.m_bDrawn = DrawJob(m_job);
            m_job.m_nNanoseconds = ZelMonotonicNanoseconds() - nStart;
            lock.lock();
            m_bBusy = false;
            m_done.notify_all();
        }
        Release();
    }

    void ForgetPrograms()
    {
        for (const auto& [uiShared, shader] : m_programs)
            if (shader.m_uiProgram != 0)
                glDeleteProgram(shader.m_uiProgram);
        m_programs.clear();
    }

    // The copies the job brings and lets go, into and out of this context's objects.
    void TakeCopies(SJob& job)
    {
        for (const auto& [eTarget, uiName] : job.m_aDropped)
        {
            auto& mapOwn = eTarget == SObjectCopy::kuBuffer ? m_mapOwnBuffers : m_mapOwnTextures;
            const auto it = mapOwn.find(uiName);
            if (it == mapOwn.end())
                continue;
            GLuint ui = it->second.m_uiName;
            if (eTarget == SObjectCopy::kuBuffer)
                glDeleteBuffers(1, &ui);
            else
                glDeleteTextures(1, &ui);
            mapOwn.erase(it);
        }
        for (const SSentCopy& sent : job.m_aCopies)
        {
            auto& mapOwn = sent.m_pCopy->m_eTarget == SObjectCopy::kuBuffer ? m_mapOwnBuffers : m_mapOwnTextures;
            SOwnObject& own = mapOwn[sent.m_uiName];
            std::vector<std::uint64_t> auLayout = sent.m_pCopy->GetLayout();
            own.m_uiName = sent.m_pCopy->Make(own.m_uiName, auLayout == own.m_auLayout);
            own.m_auLayout = std::move(auLayout);
        }
        // The bytes are the sender's to free once every side has its copy.
        job.m_aCopies.clear();
        job.m_bCopiesTaken = true;
    }

    // The job's draws with this context's names of the buffers and textures.
    void MapDraws(const std::vector<SRecordedDraw>& aDraws)
    {
        m_aOwnDraws = aDraws;
        const auto Map = [](const std::unordered_map<std::uint32_t, SOwnObject>& mapOwn, std::uint32_t& uiName) {
            if (uiName == 0)
                return;
            const auto it = mapOwn.find(uiName);
            uiName = it != mapOwn.end() ? it->second.m_uiName : 0;
        };
        for (SRecordedDraw& draw : m_aOwnDraws)
        {
            Map(m_mapOwnBuffers, draw.m_uiVertexBuffer);
            Map(m_mapOwnBuffers, draw.m_uiIndexBuffer);
            Map(m_mapOwnBuffers, draw.m_uiCaptureBuffer);
            Map(m_mapOwnBuffers, draw.m_uiWindBuffer);
            for (int i = 0; i < SRecordedDraw::knTextureUnits; ++i)
            {
                Map(m_mapOwnTextures, draw.m_auiTextures2D[i]);
                Map(m_mapOwnTextures, draw.m_auiTexturesCube[i]);
            }
        }
    }

    bool DrawJob(SJob& job)
    {
        if (m_bOwnScreen)
        {
            if (!m_ownScreen.MakeCurrent())
                return false;
            TakeCopies(job);
            MapDraws(*job.m_paDraws);
        }
        else if (!m_context.MakeCurrent())
            return false;
        m_bCurrent = true;
        const std::vector<SRecordedDraw>& aDraws = m_bOwnScreen ? m_aOwnDraws : *job.m_paDraws;
        if (job.m_bForgetPrograms)
            ForgetPrograms();
        for (const SProgramBinary& binary : job.m_aPrograms)
            m_programs[binary.m_uiProgram] = MakeProgramFromBinary(binary.m_aBinary, binary.m_uiFormat);
        for (const SShare& share : job.m_aShares)
        {
            const auto it = m_programs.find(aDraws[share.m_nDraw].m_uiProgram);
            if (it == m_programs.end() || !it->second.IsValid())
                return false;
        }
        const auto ProgramFor = [this](std::uint32_t uiShared, int& nCBLocation) {
            const SCachedShader& shader = m_programs[uiShared];
            nCBLocation = shader.m_nCBLocation;
            return std::uint32_t(shader.m_uiProgram);
        };
        if (job.m_bCatch)
            return CatchJob(job, aDraws, ProgramFor);
        // The view where the window has it: the same window coordinates round and snap alike,
        // and the pixel quads whose differences pick the textures' levels fall alike.
        const GLint* anViewport = job.m_anViewport;
        if (!m_target.Finish(anViewport[0] + anViewport[2], anViewport[1] + anViewport[3]))
            return false;
        glBindFramebuffer(GL_FRAMEBUFFER, m_target.m_uiFramebuffer);
        glViewport(anViewport[0], anViewport[1], anViewport[2], anViewport[3]);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // The buffers the walk uploaded and the wind it caught are the other context's work; a
        // side on its own screen has its copies, read once that work was done.
        if (!m_bOwnScreen)
            glClientWaitSync(job.m_fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
        for (const SShare& share : job.m_aShares)
            aDraws[share.m_nDraw].Replay(ProgramFor, share.m_uFirst, share.m_uCount);
        glUseProgram(0);
        ReadRectangle(anViewport[0], anViewport[1], anViewport[2], anViewport[3], m_auColor, m_auDepth,
                      !job.m_bDepthOnly);
        job.m_pauColor = &m_auColor;
        job.m_pauDepth = &m_auDepth;
        // A row the part never drew holds the clear depth throughout.
        const std::size_t nWidth = std::size_t(anViewport[2]);
        const auto Drawn = [this, nWidth](int nRow) {
            const std::uint32_t* puRow = m_auDepth.data() + std::size_t(nRow) * nWidth;
            return std::any_of(puRow, puRow + nWidth, [](std::uint32_t u) { return (u >> 8) != 0xFFFFFFu; });
        };
        job.m_nFirstRow = 0;
        job.m_nEndRow = anViewport[3];
        while (job.m_nFirstRow < job.m_nEndRow && !Drawn(job.m_nFirstRow))
            ++job.m_nFirstRow;
        while (job.m_nEndRow > job.m_nFirstRow && !Drawn(job.m_nEndRow - 1))
            --job.m_nEndRow;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }

    // Each share moved into a buffer of this context, and read into the job in the window's
    // layout: six floats a vertex.
    template <class ProgramMap>
    bool CatchJob(SJob& job, const std::vector<SRecordedDraw>& aDraws, const ProgramMap& programFor)
    {
        if (!m_bOwnScreen)
            glClientWaitSync(job.m_fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
        constexpr std::uint64_t kuRecord = SRecordedDraw::kuCaughtBytes;
        std::uint64_t uMost = 0;
        for (const SShare& share : job.m_aShares)
            uMost = std::max(uMost, share.m_uCount * kuRecord);
        if (m_uiCaught == 0)
            glGenBuffers(1, &m_uiCaught);
        glBindBuffer(GL_COPY_READ_BUFFER, m_uiCaught);
        if (m_uCaughtBytes < uMost)
        {
            glBufferData(GL_COPY_READ_BUFFER, GLsizeiptr(uMost), nullptr, GL_DYNAMIC_COPY);
            m_uCaughtBytes = uMost;
        }
        job.m_aaCaught.assign(job.m_aShares.size(), {});
        for (std::size_t i = 0; i < job.m_aShares.size(); ++i)
        {
            const SShare& share = job.m_aShares[i];
            // A copy that did not arrive would leave the records unwritten.
            const SRecordedDraw& sent = (*job.m_paDraws)[share.m_nDraw];
            if (aDraws[share.m_nDraw].m_uiVertexBuffer == 0 ||
                (sent.m_uiWindBuffer != 0 && aDraws[share.m_nDraw].m_uiWindBuffer == 0))
                return false;
            SRecordedDraw draw = aDraws[share.m_nDraw];
            draw.m_uiCaptureBuffer = m_uiCaught;
            draw.m_uCatchBase = draw.m_uFirstIndex + share.m_uFirst;
            draw.Replay(programFor, share.m_uFirst, share.m_uCount);
            std::vector<std::uint8_t>& aBytes = job.m_aaCaught[i];
            aBytes.resize(std::size_t(share.m_uCount * kuRecord));
            glBindBuffer(GL_COPY_READ_BUFFER, m_uiCaught);
            glGetBufferSubData(GL_COPY_READ_BUFFER, 0, GLsizeiptr(aBytes.size()), aBytes.data());
        }
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        glUseProgram(0);
        return true;
    }

    void Release()
    {
        if (!m_bCurrent)
            return;
        ForgetPrograms();
        m_target.Release();
        if (m_uiCaught != 0)
            glDeleteBuffers(1, &m_uiCaught);
        if (!m_bOwnScreen)
        {
            m_context.Release();
            return;
        }
        for (const auto& [uiName, own] : m_mapOwnBuffers)
            glDeleteBuffers(1, &own.m_uiName);
        for (const auto& [uiName, own] : m_mapOwnTextures)
            glDeleteTextures(1, &own.m_uiName);
        m_ownScreen.Release();
    }

    CThreadGLContext m_context;
    COwnScreenGLContext m_ownScreen;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    bool m_bStop = false;
    bool m_bBusy = false;
    bool m_bStarted = false;
    // Set by the side thread before the constructor returns.
    bool m_bOwnScreen = false;
    SJob m_job;
    // Only the side thread touches what follows.
    bool m_bCurrent = false;
    std::unordered_map<std::uint32_t, SCachedShader> m_programs;
    STarget m_target;
    std::vector<std::uint32_t> m_auColor;
    std::vector<std::uint32_t> m_auDepth;
    GLuint m_uiCaught = 0;
    std::uint64_t m_uCaughtBytes = 0;
    // On its own screen: this context's buffers and textures by their names here.
    struct SOwnObject
    {
        std::uint32_t m_uiName = 0;
        std::vector<std::uint64_t> m_auLayout;
    };
    std::unordered_map<std::uint32_t, SOwnObject> m_mapOwnBuffers;
    std::unordered_map<std::uint32_t, SOwnObject> m_mapOwnTextures;
    std::vector<SRecordedDraw> m_aOwnDraws;
};

} // namespace

class CParallelPassDrawerDef
{
public:
    std::vector<std::unique_ptr<CSideContext>> m_apSides;
    // The merged picture, copied into the window's framebuffer.
    STarget m_merged;
    std::vector<std::uint32_t> m_auColor;
    std::vector<std::uint32_t> m_auDepth;
    unsigned long long m_uShared = 0;
    // How the passes of one kind split: the views' passes, and the passes drawn beside them.
    struct SSplitTimes
    {
        // By the number of sides, the shares of the run of this context and of each side, once
        // passes were timed with as many (empty before). The last pass's side times.
        std::array<std::vector<double>, knMostSplitSides + 1> m_aafShares;
        std::vector<std::int64_t> m_anSideTimes;
        // By the number of sides, a pass's time a primitive from its start to its picture, 0
        // untried; the number kept, and the passes split since the first.
        std::array<double, knMostSplitSides + 1> m_afPrimitiveNanoseconds{};
        std::size_t m_nSplitSides = knMostSplitSides;
        unsigned m_uSplitPasses = 0;
        // Primitives a nanosecond this context sent of its last pass; 0 before one was timed.
        double m_fSendRate = 0.0;

        void NoteSendTime(std::uint64_t uPrimitives, std::int64_t nNanoseconds)
        {
            if (uPrimitives > 0 && nNanoseconds > 0)
                m_fSendRate = double(uPrimitives) / double(nNanoseconds);
        }
        // The side contexts for the next split pass: the number kept, or on a trial one more or
        // one fewer; a third of the cores at most, the others fill the pixels. The first passes
        // take the most: a big tree's passes are drawn fastest so, still, orbiting, outlined or in
        // wind, and the trials find fewer where fewer pay, instead of the first frames climbing.
        std::size_t NextSplitSides()
        {
            const std::size_t nMost =
                std::clamp<std::size_t>(std::thread::hardware_concurrency() / 3, 1, knMostSplitSides);
            m_nSplitSides = std::min(m_nSplitSides, nMost);
            ++m_uSplitPasses;
            if (m_uSplitPasses % knPassesPerTrial != 0)
                return m_nSplitSides;
            const bool bMore = (m_uSplitPasses / knPassesPerTrial) % 2 == 1;
            if (bMore && m_nSplitSides < nMost)
                return m_nSplitSides + 1;
            if (!bMore && m_nSplitSides > 1)
                return m_nSplitSides - 1;
            return m_nSplitSides;
        }
        // A split pass's time; the number of sides kept is then the fastest of it and its
        // neighbours.
        void NoteSplitTime(std::size_t nSides, std::uint64_t uPrimitives, std::int64_t nNanoseconds)
        {
            if (uPrimitives == 0 || nNanoseconds <= 0)
                return;
            const double fTime = double(nNanoseconds) / double(uPrimitives);
            double& fKept = m_afPrimitiveNanoseconds[nSides];
            fKept = fKept > 0.0 ? 0.5 * (fKept + fTime) : fTime;
            std::size_t nBest = m_nSplitSides;
            for (const std::size_t n : {m_nSplitSides - 1, m_nSplitSides + 1})
                if (n >= 1 && n <= knMostSplitSides && m_afPrimitiveNanoseconds[n] > 0.0 &&
                    m_afPrimitiveNanoseconds[n] < m_afPrimitiveNanoseconds[nBest])
                    nBest = n;
            m_nSplitSides = nBest;
        }
        // The next pass's shares from this one's speeds, every part's time to its pixels: all
        // ending at once.
        void Balance(std::uint64_t uBefore, const std::vector<std::uint64_t>& auSizes, std::int64_t nOwn);
    };
    SSplitTimes m_viewTimes;
    SSplitTimes m_besideTimes;

    // Whether the bound framebuffer's pixels copy to and from the merged picture's: one colour
    // target or none, read where it is drawn, depth of 24 bits with 8 of stencil.
    static bool HasMergeableTarget();
    // Whether the bound framebuffer draws colour.
    static bool HasColorTarget();
    // Takes the part's pixels where it drew nearer than the parts before it, over the rows
    // [nFirstRow, nEndRow); ties stay with them, as a later draw of the run fails its test there.
    void MergeRows(const SJob& job, int nWidth, int nFirstRow, int nEndRow, bool bColor);
    // The jobs [nBegin, nEnd) merged in their order over the rows [nFirstRow, nEndRow).
    void MergeJobs(const std::vector<const SJob*>& apJobs, std::size_t nBegin, std::size_t nEnd, int nWidth,
                   int nFirstRow, int nEndRow, bool bColor);
    // The merged rows [nFirstRow, nEndRow) of the view into the bound framebuffer, bit for bit.
    bool CopyMerged(const GLint anViewport[4], int nFirstRow, int nEndRow, bool bColor);
    static void ReplayHere(const std::vector<SRecordedDraw>& aDraws, std::size_t nBegin, std::size_t nEnd);
    static void ReplayHere(const std::vector<SRecordedDraw>& aDraws, const std::vector<SShare>& aShares);
    // Waits until the driver has filled the pixels of what this context sent, some milliseconds
    // after its last draw: a part here is timed to its pixels, as the sides' are.
    static void WaitForOwnPixels();

    // A view's pass started ahead on side contexts of its own, for the pass that records the same.
    struct SAhead
    {
        GLint m_anViewport[4] = {0, 0, 0, 0};
        std::vector<SRecordedDraw> m_aDraws;
        // By side context, its share of the run.
        std::vector<std::size_t> m_anSides;
        std::vector<std::vector<SShare>> m_aaShares;
        // The first view's: the run's first part, which this context draws once the frame comes
        // to the view, as its sides finish theirs; and when the sides started.
        std::vector<SShare> m_aOwnShare;
        std::int64_t m_nStarted = 0;
        std::uint64_t m_uStamp = 0;
        GLsync m_fence = nullptr;

        // Whether the pass recorded now shows what the one started ahead does.
        bool ShowsAs(const std::vector<SRecordedDraw>& aDraws) const
        {
            return m_aDraws.size() == aDraws.size() &&
                   std::equal(aDraws.begin(), aDraws.end(), m_aDraws.begin(),
                              [](const SRecordedDraw& a, const SRecordedDraw& b) { return a.ShowsAs(b); });
        }
    };
    std::vector<std::unique_ptr<SAhead>> m_apAhead;
    // The share of a view's run that the first of its two side contexts draws, from the sides'
    // last times; -1 before one was timed.
    double m_fAheadFirstShare = -1.0;
    // A lone view's run drawn by more sides: each side's share, as their last times say.
    std::vector<double> m_afAheadShares;
    void BalanceAhead(const SAhead& ahead, const std::vector<const SJob*>& apJobs);
    // The share of the first view's run that this context draws; as its pixels and the sides'
    // ended in the last frame, so that they end together.
    double m_fAheadOwnShare = 0.25;
    void BalanceAheadOwn(const SAhead& ahead, std::uint64_t uBefore, std::uint64_t uRun, std::int64_t nDrawStart,
                         std::int64_t nOwnReady, const std::vector<const SJob*>& apJobs);

    // The side context k, made on first use.
    CSideContext& Side(std::size_t k);
    // Waits for side k's job of aShares: its picture, with the share counted as shared; or
    // nullptr where it drew none, its share then drawn here and its programs sent anew.
    const SJob* FinishSide(std::size_t k, const std::vector<SShare>& aShares);

    // Copies read for sides on screens of their own, by target and name here (high and low
    // half), and the pass that last wanted each: read once for all sides, let go soon after.
    struct SReadCopy
    {
        std::shared_ptr<const SObjectCopy> m_pCopy;
        std::uint64_t m_uLastPass = 0;
    };
    std::unordered_map<std::uint64_t, SReadCopy> m_mapRead;
    // The draws that catch the wind as the sides read them: no buffer of the window's to write.
    std::vector<SRecordedDraw> m_aCatchDraws;
    // How fast this context caught its part of the last catch against a side, which sizes its part.
    double m_fCatchOwnSpeed = 0.5;
    std::uint64_t m_uPasses = 0;
    using KeyMemo = std::unordered_map<std::uint64_t, std::vector<std::uint64_t>>;
    // Puts into the job of a side on a screen of its own copies of the buffers and textures the
    // shares read that it lacks, and the names of those it has not read for long; keys read in
    // this pass are kept in the memo.
    void SendCopies(std::size_t k, const std::vector<SRecordedDraw>& aDraws, const std::vector<SShare>& aShares,
                    SJob& job, KeyMemo& mapKeys);
    void ForgetOldReads();
    // Puts into the job copies of the programs the side lacks for the shares; false where one
    // cannot be copied, and the side is sent all anew next time.
    bool SendPrograms(std::size_t k, const std::vector<SRecordedDraw>& aDraws, const std::vector<SShare>& aShares,
                      SJob& job);
    // The sides' pictures over the bound framebuffer's, in their order, over the rows they drew; a
    // side whose picture is missing has its shares drawn here in its turn.
    void MergeSides(const std::vector<SRecordedDraw>& aDraws, const GLint anViewport[4],
                    const std::vector<const SJob*>& apJobs, const std::vector<const std::vector<SShare>*>& apShares,
                    bool bColor = true);
    void DropAhead();
};

namespace
{

// The longest run, by primitives, of draws that can be split, and the primitives before it.
struct SRun
{
    std::size_t m_nBegin = 0;
    std::size_t m_nEnd = 0;
    std::uint64_t m_uPrimitives = 0;
    std::uint64_t m_uBefore = 0;
};

SRun FindRun(const std::vector<SRecordedDraw>& aDraws)
{
    SRun run;
    for (std::size_t i = 0; i < aDraws.size();)
    {
        if (!aDraws[i].DrawsAlone())
        {
            ++i;
            continue;
        }
        std::size_t j = i;
        std::uint64_t uPrimitives = 0;
        for (; j < aDraws.size() && aDraws[j].DrawsAlone(); ++j)
            uPrimitives += aDraws[j].GetPrimitiveCount();
        if (uPrimitives > run.m_uPrimitives)
        {
            run.m_nBegin = i;
            run.m_nEnd = j;
            run.m_uPrimitives = uPrimitives;
        }
        i = j;
    }
    for (std::size_t i = 0; i < run.m_nBegin; ++i)
        run.m_uBefore += aDraws[i].GetPrimitiveCount();
    return run;
}

// The primitives of the draws [nBegin, nEnd) in parts of auSizes primitives each, in the draws'
// order; the last part takes what is left.
std::vector<std::vector<SShare>> SplitIntoShares(const std::vector<SRecordedDraw>& aDraws, std::size_t nBegin,
                                                 std::size_t nEnd, const std::vector<std::uint64_t>& auSizes)
{
    std::vector<std::vector<SShare>> aaShares(auSizes.size());
    const std::size_t nLast = auSizes.size() - 1;
    std::size_t nPart = 0;
    std::uint64_t uLeft = auSizes[0];
    for (std::size_t i = nBegin; i < nEnd; ++i)
    {
        const std::uint64_t uCount = aDraws[i].GetPrimitiveCount();
        std::uint64_t uFirst = 0;
        while (uFirst < uCount)
        {
            while (uLeft == 0 && nPart < nLast)
                uLeft = auSizes[++nPart];
            const std::uint64_t uTake = nPart == nLast ? uCount - uFirst : std::min(uLeft, uCount - uFirst);
            aaShares[nPart].push_back({i, uFirst, uTake});
            uFirst += uTake;
            uLeft -= std::min(uLeft, uTake);
        }
    }
    return aaShares;
}

// Whether another context can replay every draw as this one would.
bool CanReplayElsewhere(const std::vector<SRecordedDraw>& aDraws)
{
    return std::none_of(aDraws.begin(), aDraws.end(), [](const SRecordedDraw& draw) {
        return draw.m_uiVertexBuffer == 0 || draw.m_bStencilTest || draw.m_bClipPlanes;
    });
}

// Pixel transfers of tightly packed rows of client memory while alive; the buffers bound for
// them before come back after.
class CClientPixelTransfers
{
public:
    CClientPixelTransfers()
    {
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &m_nPackBuffer);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &m_nUnpackBuffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        // The stores themselves are the caller's to push.
        for (const GLenum eStore : {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_UNPACK_ROW_LENGTH,
                                    GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS, GL_UNPACK_IMAGE_HEIGHT,
                                    GL_UNPACK_SKIP_IMAGES})
            glPixelStorei(eStore, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
        glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    }
    CClientPixelTransfers(const CClientPixelTransfers&) = delete;
    CClientPixelTransfers& operator=(const CClientPixelTransfers&) = delete;
    ~CClientPixelTransfers()
    {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(m_nPackBuffer));
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(m_nUnpackBuffer));
    }

private:
    GLint m_nPackBuffer = 0;
    GLint m_nUnpackBuffer = 0;
};

// The context's states as the caller's walk left them, back once the replays are done.
class CKeptStates
{
public:
    CKeptStates()
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_nProgram);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    }
    CKeptStates(const CKeptStates&) = delete;
    CKeptStates& operator=(const CKeptStates&) = delete;
    ~CKeptStates()
    {
        glPopClientAttrib();
        glPopAttrib();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glUseProgram(GLuint(m_nProgram));
    }

private:
    GLint m_nProgram = 0;
};

} // namespace

bool CParallelPassDrawerDef::HasMergeableTarget()
{
    GLint nFramebuffer = 0;
    GLint nRead = 0;
    GLint nDrawBuffer = 0;
    GLint nSecondBuffer = 0;
    GLint nReadBuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &nFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &nRead);
    glGetIntegerv(GL_DRAW_BUFFER0, &nDrawBuffer);
    glGetIntegerv(GL_DRAW_BUFFER1, &nSecondBuffer);
    glGetIntegerv(GL_READ_BUFFER, &nReadBuffer);
    if (nFramebuffer != nRead || nDrawBuffer != nReadBuffer || nSecondBuffer != GL_NONE)
        return false;
    const GLenum eDepth = nFramebuffer != 0 ? GL_DEPTH_ATTACHMENT : GL_DEPTH;
    const GLenum eStencil = nFramebuffer != 0 ? GL_STENCIL_ATTACHMENT : GL_STENCIL;
    GLint nDepthBits = 0;
    GLint nStencilBits = 0;
    GLint nDepthType = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, eDepth, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                          &nDepthBits);
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, eDepth, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE,
                                          &nDepthType);
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, eStencil, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                          &nStencilBits);
    if (nDepthBits != 24 || nStencilBits != 8 || nDepthType != GL_UNSIGNED_NORMALIZED)
        return false;
    // The parts' pictures are 8 bits a channel: a float target, as a photo's passes draw into,
    // would get their colours clamped and rounded, and its own part alone exact.
    if (nFramebuffer == 0 || nDrawBuffer == GL_NONE)
        return true;
    GLint nColorType = 0;
    GLint nRedBits = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GLenum(nDrawBuffer),
                                          GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &nColorType);
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GLenum(nDrawBuffer), GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE,
                                          &nRedBits);
    return nColorType == GL_UNSIGNED_NORMALIZED && nRedBits == 8;
}

bool CParallelPassDrawerDef::HasColorTarget()
{
    GLint nDrawBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER0, &nDrawBuffer);
    return nDrawBuffer != GL_NONE;
}

void CParallelPassDrawerDef::MergeRows(const SJob& job, int nWidth, int nFirstRow, int nEndRow, bool bColor)
{
    const std::size_t nSkip = std::size_t(nFirstRow) * std::size_t(nWidth);
    const std::size_t nPixels = std::size_t(nEndRow - nFirstRow) * std::size_t(nWidth);
    const std::uint32_t* puPartDepth = job.m_pauDepth->data() + nSkip;
    std::uint32_t* puDepth = m_auDepth.data() + nSkip;
    // The stencil is the window's: no draw of the run writes it. Every pixel is written, whichever
    // wins, so that the loop runs on vectors.
    if (!bColor)
    {
        for (std::size_t i = 0; i < nPixels; ++i)
        {
            const std::uint32_t uPart = puPartDepth[i];
            const std::uint32_t uHere = puDepth[i];
            puDepth[i] = (uPart >> 8) < (uHere >> 8) ? (uPart & 0xFFFFFF00u) | (uHere & 0xFFu) : uHere;
        }
        return;
    }
    const std::uint32_t* puPartColor = job.m_pauColor->data() + nSkip;
    std::uint32_t* puColor = m_auColor.data() + nSkip;
    for (std::size_t i = 0; i < nPixels; ++i)
    {
        const std::uint32_t uPart = puPartDepth[i];
        const std::uint32_t uHere = puDepth[i];
        const bool bPart = (uPart >> 8) < (uHere >> 8);
        puColor[i] = bPart ? puPartColor[i] : puColor[i];
        puDepth[i] = bPart ? (uPart & 0xFFFFFF00u) | (uHere & 0xFFu) : uHere;
    }
}

void CParallelPassDrawerDef::MergeJobs(const std::vector<const SJob*>& apJobs, std::size_t nBegin, std::size_t nEnd,
                                       int nWidth, int nFirstRow, int nEndRow, bool bColor)
{
    // Bands of rows on all threads, each band's jobs in their order: every pixel ends as merging
    // job after job over the whole picture leaves it, while its band stays in the cache.
    constexpr int knBandRows = 16;
    const int nBands = (nEndRow - nFirstRow + knBandRows - 1) / knBandRows;
    ForEachIndexInParallel(nBands, [&](std::ptrdiff_t nBand) {
        const int nBandFirst = nFirstRow + int(nBand) * knBandRows;
        const int nBandEnd = std::min(nBandFirst + knBandRows, nEndRow);
        for (std::size_t k = nBegin; k < nEnd; ++k)
        {
            const SJob& job = *apJobs[k];
            const int nFirst = std::max(nBandFirst, job.m_nFirstRow);
            const int nLast = std::min(nBandEnd, job.m_nEndRow);
            if (nFirst < nLast)
                MergeRows(job, nWidth, nFirst, nLast, bColor);
        }
    });
}

bool CParallelPassDrawerDef::CopyMerged(const GLint anViewport[4], int nFirstRow, int nEndRow, bool bColor)
{
    const int nRows = nEndRow - nFirstRow;
    if (nRows <= 0)
        return true;
    GLint nDraw = 0;
    GLint nRead = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &nDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &nRead);
    const bool bTarget = m_merged.Finish(anViewport[2], anViewport[3]);
    if (bTarget)
    {
        const std::size_t nSkip = std::size_t(nFirstRow) * std::size_t(anViewport[2]);
        if (bColor)
        {
            glBindTexture(GL_TEXTURE_2D, m_merged.m_uiColor);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, nFirstRow, anViewport[2], nRows, GL_RGBA, GL_UNSIGNED_BYTE,
                            m_auColor.data() + nSkip);
        }
        glBindTexture(GL_TEXTURE_2D, m_merged.m_uiDepth);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, nFirstRow, anViewport[2], nRows, GL_DEPTH_STENCIL,
                        GL_UNSIGNED_INT_24_8, m_auDepth.data() + nSkip);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_merged.m_uiFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(nDraw));
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFFu);
        const int nY = anViewport[1] + nFirstRow;
        glBlitFramebuffer(0, nFirstRow, anViewport[2], nEndRow, anViewport[0], nY, anViewport[0] + anViewport[2],
                          nY + nRows, (bColor ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                          GL_NEAREST);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(nDraw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(nRead));
    return bTarget;
}

void CParallelPassDrawerDef::ReplayHere(const std::vector<SRecordedDraw>& aDraws, std::size_t nBegin, std::size_t nEnd)
{
    const auto Own = [](std::uint32_t uiProgram, int&) { return uiProgram; };
    for (std::size_t i = nBegin; i < nEnd; ++i)
        aDraws[i].Replay(Own, 0, aDraws[i].GetPrimitiveCount());
}

void CParallelPassDrawerDef::ReplayHere(const std::vector<SRecordedDraw>& aDraws, const std::vector<SShare>& aShares)
{
    const auto Own = [](std::uint32_t uiProgram, int&) { return uiProgram; };
    for (const SShare& share : aShares)
        aDraws[share.m_nDraw].Replay(Own, share.m_uFirst, share.m_uCount);
}

void CParallelPassDrawerDef::WaitForOwnPixels()
{
    const GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    glDeleteSync(fence);
}

void CParallelPassDrawerDef::SSplitTimes::Balance(std::uint64_t uBefore, const std::vector<std::uint64_t>& auSizes,
                                     std::int64_t nOwn)
{
    const std::size_t nParts = auSizes.size();
    if (nParts != m_anSideTimes.size() + 1 || nOwn <= 0)
        return;
    std::uint64_t uRun = 0;
    for (const std::uint64_t u : auSizes)
        uRun += u;
    // Primitives a nanosecond of each part; one that drew none goes at the others' mean.
    std::vector<double> afRates(nParts, 0.0);
    double fRated = 0.0;
    std::size_t nRated = 0;
    for (std::size_t k = 0; k < nParts; ++k)
    {
        const std::int64_t nTime = k == 0 ? nOwn : m_anSideTimes[k - 1];
        const std::uint64_t uWork = auSizes[k] + (k == 0 ? uBefore : 0);
        if (nTime <= 0)
            return;
        if (uWork == 0)
            continue;
        afRates[k] = double(uWork) / double(nTime);
        fRated += afRates[k];
        ++nRated;
    }
    if (nRated == 0 || uRun == 0)
        return;
    for (double& fRate : afRates)
        if (fRate == 0.0)
            fRate = fRated / double(nRated);
    double fRates = 0.0;
    for (const double fRate : afRates)
        fRates += fRate;
    // The time all parts would take; each part what it draws in that time.
    const double fTime = double(uBefore + uRun) / fRates;
    std::vector<double> afShares(nParts);
    afShares[0] = std::clamp((afRates[0] * fTime - double(uBefore)) / double(uRun), 0.0, 0.9);
    // Each side keeps a tenth of an even part at least: a side slowed once is timed again, and
    // goes on helping.
    const double fLeast = 0.1 / double(nParts);
    double fSides = 0.0;
    for (std::size_t k = 1; k < nParts; ++k)
    {
        afShares[k] = std::max(afRates[k] * fTime / double(uRun), fLeast);
        fSides += afShares[k];
    }
    for (std::size_t k = 1; k < nParts; ++k)
        afShares[k] *= (1.0 - afShares[0]) / fSides;
    // Halfway there, so that one uneven pass does not swing the next.
    std::vector<double>& afKept = m_aafShares[nParts - 1];
    if (afKept.size() != nParts)
        afKept = afShares;
    else
        for (std::size_t k = 0; k < nParts; ++k)
            afKept[k] = 0.5 * (afKept[k] + afShares[k]);
}

CParallelPassDrawer::CParallelPassDrawer() : m_pDef(std::make_unique<CParallelPassDrawerDef>()) {}

std::unique_ptr<CParallelPassDrawer> CParallelPassDrawer::Make()
{
    const unsigned nCores = std::thread::hardware_concurrency();
    if (!CThreadGLContext::IsWindowSystemContextCurrent() || nCores < 4 || !ZelIsSoftwareRenderer() ||
        !SupportsProgramBinaries() || !GLEW_VERSION_3_2)
        return nullptr;
    std::unique_ptr<CParallelPassDrawer> pDrawer(new CParallelPassDrawer);
    pDrawer->m_pDef->Side(0);
    return pDrawer;
}

CParallelPassDrawer::~CParallelPassDrawer()
{
    // The fences and the merged picture's target go with a context of the share group current.
    const bool bShared = SharesWithCurrent();
    if (bShared)
        m_pDef->DropAhead();
    m_pDef->m_apSides.clear();
    if (bShared)
        m_pDef->m_merged.Release();
}

bool CParallelPassDrawer::SharesWithCurrent() const
{
    return m_pDef->m_apSides.front()->SharesWithCurrent();
}

unsigned long long CParallelPassDrawer::GetSharedPrimitives() const
{
    return m_pDef->m_uShared;
}

CSideContext& CParallelPassDrawerDef::Side(std::size_t k)
{
    while (m_apSides.size() <= k)
        m_apSides.push_back(std::make_unique<CSideContext>());
    return *m_apSides[k];
}

const SJob* CParallelPassDrawerDef::FinishSide(std::size_t k, const std::vector<SShare>& aShares)
{
    CSideContext& side = *m_apSides[k];
    const SJob& job = side.Finish();
    if (!job.m_bDrawn)
    {
        side.SendProgramsAnew();
        return nullptr;
    }
    for (const SShare& share : aShares)
        m_uShared += share.m_uCount;
    return &job;
}

bool CParallelPassDrawerDef::SendPrograms(std::size_t k, const std::vector<SRecordedDraw>& aDraws,
                                          const std::vector<SShare>& aShares, SJob& job)
{
    CSideContext& side = Side(k);
    if (side.m_uProgramsMade != GetProgramsMade())
    {
        job.m_bForgetPrograms = true;
        side.m_knownPrograms.clear();
        side.m_uProgramsMade = GetProgramsMade();
    }
    for (const SShare& share : aShares)
    {
        const std::uint32_t uiProgram = aDraws[share.m_nDraw].m_uiProgram;
        if (side.m_knownPrograms.count(uiProgram) != 0)
            continue;
        SProgramBinary binary;
        binary.m_uiProgram = uiProgram;
        if (!ReadProgramBinary(uiProgram, binary.m_aBinary, binary.m_uiFormat))
        {
            // None of the copies goes out: the side is sent all it needs anew.
            side.SendProgramsAnew();
            return false;
        }
        side.m_knownPrograms.insert(uiProgram);
        job.m_aPrograms.push_back(std::move(binary));
    }
    return true;
}

void CParallelPassDrawerDef::MergeSides(const std::vector<SRecordedDraw>& aDraws, const GLint anViewport[4],
                                        const std::vector<const SJob*>& apJobs,
                                        const std::vector<const std::vector<SShare>*>& apShares, bool bColor)
{
    const CClientPixelTransfers transfers;
    int nFirstRow = anViewport[3];
    int nEndRow = 0;
    for (const SJob* pJob : apJobs)
    {
        if (pJob != nullptr && pJob->m_nFirstRow < pJob->m_nEndRow)
        {
            nFirstRow = std::min(nFirstRow, pJob->m_nFirstRow);
            nEndRow = std::max(nEndRow, pJob->m_nEndRow);
        }
    }
    const std::size_t nSides = apJobs.size();
    std::size_t nDone = 0;
    while (nDone < nSides)
    {
        std::size_t nEnd = nDone;
        while (nEnd < nSides && apJobs[nEnd] != nullptr)
            ++nEnd;
        if (nEnd > nDone && nFirstRow < nEndRow)
        {
            ReadRectangle(anViewport[0], anViewport[1], anViewport[2], anViewport[3], m_auColor, m_auDepth, bColor,
                          nFirstRow, nEndRow);
            MergeJobs(apJobs, nDone, nEnd, anViewport[2], nFirstRow, nEndRow, bColor);
            if (!CopyMerged(anViewport, nFirstRow, nEndRow, bColor))
                for (std::size_t k = nDone; k < nEnd; ++k)
                    ReplayHere(aDraws, *apShares[k]);
        }
        if (nEnd < nSides)
            ReplayHere(aDraws, *apShares[nEnd]);
        nDone = nEnd + 1;
    }
}

void CParallelPassDrawerDef::SendCopies(std::size_t k, const std::vector<SRecordedDraw>& aDraws,
                                        const std::vector<SShare>& aShares, SJob& job, KeyMemo& mapKeys)
{
    CSideContext& side = Side(k);
    if (!side.IsOnOwnScreen())
        return;
    const CClientPixelTransfers transfers;
    const std::uint64_t uJob = ++side.m_uJobs;
    const auto Send = [&](std::uint32_t eTarget, std::uint32_t uiName) {
        if (uiName == 0)
            return;
        const std::uint64_t uId = (std::uint64_t(eTarget) << 32) | uiName;
        auto itKey = mapKeys.find(uId);
        if (itKey == mapKeys.end())
            itKey = mapKeys.emplace(uId, SObjectCopy::ReadKey(eTarget, uiName)).first;
        CSideContext::SHeld& held = side.m_mapSent[uId];
        held.m_uLastJob = uJob;
        if (held.m_auKey == itKey->second)
            return;
        SReadCopy& read = m_mapRead[uId];
        read.m_uLastPass = m_uPasses;
        if (read.m_pCopy == nullptr || read.m_pCopy->m_auKey != itKey->second)
            read.m_pCopy = SObjectCopy::Read(eTarget, uiName, itKey->second);
        held.m_auKey = itKey->second;
        job.m_aCopies.push_back({uiName, read.m_pCopy});
    };
    std::vector<bool> abSeen(aDraws.size(), false);
    for (const SShare& share : aShares)
    {
        if (abSeen[share.m_nDraw])
            continue;
        abSeen[share.m_nDraw] = true;
        const SRecordedDraw& draw = aDraws[share.m_nDraw];
        for (const std::uint32_t uiBuffer :
             {draw.m_uiVertexBuffer, draw.m_uiIndexBuffer, draw.m_uiCaptureBuffer, draw.m_uiWindBuffer})
            Send(SObjectCopy::kuBuffer, uiBuffer);
        for (int i = 0; i < SRecordedDraw::knTextureUnits; ++i)
        {
            Send(GL_TEXTURE_2D, draw.m_auiTextures2D[i]);
            Send(GL_TEXTURE_CUBE_MAP, draw.m_auiTexturesCube[i]);
        }
    }
    for (auto it = side.m_mapSent.begin(); it != side.m_mapSent.end();)
    {
        if (it->second.m_uLastJob + kuJobsToKeepCopies > uJob)
        {
            ++it;
            continue;
        }
        job.m_aDropped.emplace_back(std::uint32_t(it->first >> 32), std::uint32_t(it->first));
        it = side.m_mapSent.erase(it);
    }
}

void CParallelPassDrawerDef::ForgetOldReads()
{
    ++m_uPasses;
    // A copy serves the sides of this pass and those ahead of the next.
    for (auto it = m_mapRead.begin(); it != m_mapRead.end();)
        it = it->second.m_uLastPass + 2 < m_uPasses ? m_mapRead.erase(it) : std::next(it);
}

void CParallelPassDrawerDef::BalanceAhead(const SAhead& ahead, const std::vector<const SJob*>& apJobs)
{
    const std::size_t nSides = apJobs.size();
    if (nSides < 2)
        return;
    // Primitives a nanosecond of each; the run split so that all take as long.
    std::vector<double> afRates(nSides, 0.0);
    double fAll = 0.0;
    for (std::size_t k = 0; k < nSides; ++k)
    {
        std::uint64_t uPrimitives = 0;
        for (const SShare& share : ahead.m_aaShares[k])
            uPrimitives += share.m_uCount;
        if (uPrimitives == 0 || apJobs[k]->m_nNanoseconds <= 0)
            return;
        afRates[k] = double(uPrimitives) / double(apJobs[k]->m_nNanoseconds);
        fAll += afRates[k];
    }
    if (nSides == 2)
    {
        const double fShare = std::clamp(afRates[0] / fAll, 0.1, 0.9);
        m_fAheadFirstShare = m_fAheadFirstShare < 0.0 ? fShare : 0.5 * (m_fAheadFirstShare + fShare);
        return;
    }
    // Each at least a twentieth, so that every side's speed is timed again; halfway from the last.
    std::vector<double> afShares(nSides, 0.0);
    double fTotal = 0.0;
    for (std::size_t k = 0; k < nSides; ++k)
        fTotal += afShares[k] = std::max(afRates[k] / fAll, 0.05);
    const bool bLast = m_afAheadShares.size() == nSides;
    for (std::size_t k = 0; k < nSides; ++k)
        afShares[k] = bLast ? 0.5 * (m_afAheadShares[k] + afShares[k] / fTotal) : afShares[k] / fTotal;
    m_afAheadShares = std::move(afShares);
}

void CParallelPassDrawerDef::BalanceAheadOwn(const SAhead& ahead, std::uint64_t uBefore, std::uint64_t uRun,
                                             std::int64_t nDrawStart, std::int64_t nOwnReady,
                                             const std::vector<const SJob*>& apJobs)
{
    std::uint64_t uOwn = 0;
    for (const SShare& share : ahead.m_aOwnShare)
        uOwn += share.m_uCount;
    std::int64_t nSides = 0;
    for (const SJob* pJob : apJobs)
    {
        if (pJob == nullptr || pJob->m_nNanoseconds <= 0)
            return;
        nSides = std::max(nSides, pJob->m_nNanoseconds);
    }
    const std::int64_t nOwn = nOwnReady - nDrawStart;
    if (uRun == 0 || uOwn >= uRun || uBefore + uOwn == 0 || nOwn <= 0 || nSides <= 0)
        return;
    // Nanoseconds a primitive: this context's, and the sides' together, which started the run's
    // rest before the frame came to the view.
    const double fOwnCost = double(nOwn) / double(uBefore + uOwn);
    const double fSidesCost = double(nSides) / double(uRun - uOwn);
    const double fLate = double(nDrawStart - ahead.m_nStarted);
    const double fOwn = (double(uRun) * fSidesCost - double(uBefore) * fOwnCost - fLate) / (fOwnCost + fSidesCost);
    // A small part at least, so that this context's speed is timed again.
    const double fShare = std::clamp(fOwn / double(uRun), 0.02, 0.9);
    m_fAheadOwnShare = 0.5 * (m_fAheadOwnShare + fShare);
}

void CParallelPassDrawerDef::DropAhead()
{
    for (const auto& pAhead : m_apAhead)
    {
        for (const std::size_t k : pAhead->m_anSides)
            m_apSides[k]->Finish();
        glDeleteSync(pAhead->m_fence);
    }
    m_apAhead.clear();
}

namespace
{

// The pass split between this context and the side contexts, its parts sized as the last passes
// of its kind ran; a pass too small to pay is drawn here in sequence.
bool DrawWithSides(CParallelPassDrawerDef& def, const std::vector<SRecordedDraw>& aDraws, const SRun& run,
                   const GLint anViewport[4], CParallelPassDrawerDef::SSplitTimes& times)
{
    GLint nSampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &nSampleBuffers);
    const CKeptStates kept;
    // Parts: this context's and one per side context, each about as many primitives.
    const std::uint64_t uRun = run.m_uPrimitives;
    const std::uint64_t uBefore = run.m_uBefore;
    const bool bLong = times.m_fSendRate > 0.0 && double(uRun) >= kfMinSplitNanoseconds * times.m_fSendRate;
    const bool bSplit = (uRun >= kuMinSplitPrimitives || bLong) && nSampleBuffers == 0 && anViewport[2] > 0 &&
                        anViewport[3] > 0 && CParallelPassDrawerDef::HasMergeableTarget();
    const bool bColor = CParallelPassDrawerDef::HasColorTarget();
    const std::size_t nSides = bSplit ? times.NextSplitSides() : 1;
    times.m_anSideTimes.assign(nSides, 0);
    const std::vector<double>& afShares = times.m_aafShares[nSides];
    const bool bTimed = afShares.size() == nSides + 1;
    std::vector<std::vector<SShare>> aaShares(nSides + 1);
    std::vector<std::uint64_t> auSizes(nSides + 1, 0);
    if (bSplit)
    {
        // At first each part about as many primitives; then as the last passes' speeds say.
        if (bTimed)
        {
            std::uint64_t uGiven = 0;
            for (std::size_t k = 0; k < nSides; ++k)
            {
                auSizes[k] = std::min(std::uint64_t(afShares[k] * double(uRun) + 0.5), uRun - uGiven);
                uGiven += auSizes[k];
            }
            auSizes[nSides] = uRun - uGiven;
        }
        else
        {
            const std::uint64_t uPart = (uBefore + uRun) / (nSides + 1);
            auSizes[0] = std::min(uPart > uBefore ? uPart - uBefore : 0, uRun);
            for (std::size_t k = 1; k <= nSides; ++k)
                auSizes[k] = (uRun - auSizes[0]) / nSides + (k == nSides ? (uRun - auSizes[0]) % nSides : 0);
        }
        aaShares = SplitIntoShares(aDraws, run.m_nBegin, run.m_nEnd, auSizes);
    }
    // The side contexts' programs: copies of any they lack, all anew once the cache made others.
    const std::int64_t nPassStart = ZelMonotonicNanoseconds();
    std::vector<SJob> aJobs(nSides);
    bool bProgramsCopied = bSplit;
    for (std::size_t k = 0; k < nSides && bProgramsCopied; ++k)
        bProgramsCopied = def.SendPrograms(k, aDraws, aaShares[k + 1], aJobs[k]);
    if (!bProgramsCopied)
    {
        const std::int64_t nStart = ZelMonotonicNanoseconds();
        CParallelPassDrawerDef::ReplayHere(aDraws, 0, aDraws.size());
        std::uint64_t uAll = 0;
        for (const SRecordedDraw& draw : aDraws)
            uAll += draw.GetPrimitiveCount();
        times.NoteSendTime(uAll, ZelMonotonicNanoseconds() - nStart);
        return true;
    }

    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    CParallelPassDrawerDef::KeyMemo mapKeys;
    for (std::size_t k = 0; k < nSides; ++k)
    {
        SJob& job = aJobs[k];
        def.SendCopies(k, aDraws, aaShares[k + 1], job, mapKeys);
        job.m_paDraws = &aDraws;
        job.m_aShares = aaShares[k + 1];
        std::copy(anViewport, anViewport + 4, job.m_anViewport);
        job.m_fence = fence;
        job.m_bDepthOnly = !bColor;
        def.m_apSides[k]->Start(std::move(job));
    }
    const std::int64_t nOwnStart = ZelMonotonicNanoseconds();
    CParallelPassDrawerDef::ReplayHere(aDraws, 0, run.m_nBegin);
    CParallelPassDrawerDef::ReplayHere(aDraws, aaShares[0]);
    const std::int64_t nSent = ZelMonotonicNanoseconds() - nOwnStart;
    CParallelPassDrawerDef::WaitForOwnPixels();
    const std::int64_t nOwn = ZelMonotonicNanoseconds() - nOwnStart;
    std::vector<const SJob*> apJobs(nSides, nullptr);
    std::vector<const std::vector<SShare>*> apShares(nSides, nullptr);
    for (std::size_t k = 0; k < nSides; ++k)
    {
        // A side that drew nothing has its share drawn here, after those of the sides before it.
        apJobs[k] = def.FinishSide(k, aaShares[k + 1]);
        apShares[k] = &aaShares[k + 1];
        times.m_anSideTimes[k] = apJobs[k] != nullptr ? apJobs[k]->m_nNanoseconds : 0;
    }
    def.MergeSides(aDraws, anViewport, apJobs, apShares, bColor);
    // A first pass with so many sides is split evenly, not as their speeds say: not a fair time.
    if (bTimed)
        times.NoteSplitTime(nSides, uBefore + uRun, ZelMonotonicNanoseconds() - nPassStart);
    glDeleteSync(fence);
    times.Balance(uBefore, auSizes, nOwn);
    times.NoteSendTime(uBefore + auSizes[0], nSent);
    CParallelPassDrawerDef::ReplayHere(aDraws, run.m_nEnd, aDraws.size());
    return true;
}

} // namespace

bool CParallelPassDrawer::Draw(const std::vector<SRecordedDraw>& aDraws, std::uint64_t uStamp)
{
    CParallelPassDrawerDef& def = *m_pDef;
    def.m_uShared = 0;
    def.ForgetOldReads();
    if (!CanReplayElsewhere(aDraws))
    {
        def.DropAhead();
        return false;
    }
    const SRun run = FindRun(aDraws);
    GLint anViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, anViewport);

    // The view's pass drawn ahead, if it records what that one did and reads the same.
    const auto itAhead = std::find_if(def.m_apAhead.begin(), def.m_apAhead.end(), [&anViewport](const auto& pAhead) {
        return std::equal(anViewport, anViewport + 4, pAhead->m_anViewport);
    });
    if (itAhead != def.m_apAhead.end() && !(*itAhead)->m_aOwnShare.empty())
    {
        // This context draws its part as the sides finish theirs, where the pass drawn ahead is
        // this one.
        CParallelPassDrawerDef::SAhead& ahead = **itAhead;
        const bool bSame = ahead.ShowsAs(aDraws);
        if (ahead.m_uStamp == uStamp && bSame && CParallelPassDrawerDef::HasMergeableTarget())
        {
            const CKeptStates kept;
            const std::int64_t nDrawStart = ZelMonotonicNanoseconds();
            CParallelPassDrawerDef::ReplayHere(aDraws, 0, run.m_nBegin);
            CParallelPassDrawerDef::ReplayHere(aDraws, ahead.m_aOwnShare);
            CParallelPassDrawerDef::WaitForOwnPixels();
            const std::int64_t nOwnReady = ZelMonotonicNanoseconds();
            // A side whose picture is missing has its part drawn here in its turn.
            std::vector<const SJob*> apJobs;
            std::vector<const std::vector<SShare>*> apShares;
            for (std::size_t k = 0; k < ahead.m_anSides.size(); ++k)
            {
                apJobs.push_back(def.FinishSide(ahead.m_anSides[k], ahead.m_aaShares[k]));
                apShares.push_back(&ahead.m_aaShares[k]);
            }
            def.BalanceAheadOwn(ahead, run.m_uBefore, run.m_uPrimitives, nDrawStart, nOwnReady, apJobs);
            def.MergeSides(aDraws, anViewport, apJobs, apShares);
            CParallelPassDrawerDef::ReplayHere(aDraws, run.m_nEnd, aDraws.size());
            glDeleteSync(ahead.m_fence);
            def.m_apAhead.erase(itAhead);
            return true;
        }
    }
    else if (itAhead != def.m_apAhead.end())
    {
        CParallelPassDrawerDef::SAhead& ahead = **itAhead;
        std::vector<const SJob*> apJobs;
        std::vector<const std::vector<SShare>*> apShares;
        bool bDrawn = true;
        for (std::size_t k = 0; k < ahead.m_anSides.size(); ++k)
        {
            const SJob& job = def.m_apSides[ahead.m_anSides[k]]->Finish();
            bDrawn = bDrawn && job.m_bDrawn;
            apJobs.push_back(&job);
            apShares.push_back(&ahead.m_aaShares[k]);
        }
        const bool bSame = ahead.ShowsAs(aDraws);
        if (bDrawn)
            def.BalanceAhead(ahead, apJobs);
        if (bDrawn && ahead.m_uStamp == uStamp && bSame &&
            CParallelPassDrawerDef::HasMergeableTarget())
        {
            const CKeptStates kept;
            CParallelPassDrawerDef::ReplayHere(aDraws, 0, run.m_nBegin);
            def.MergeSides(aDraws, anViewport, apJobs, apShares);
            CParallelPassDrawerDef::ReplayHere(aDraws, run.m_nEnd, aDraws.size());
            def.m_uShared = run.m_uPrimitives;
            glDeleteSync(ahead.m_fence);
            def.m_apAhead.erase(itAhead);
            return true;
        }
    }
    // The side contexts serve this pass alone.
    def.DropAhead();
    return DrawWithSides(def, aDraws, run, anViewport, def.m_viewTimes);
}

bool CParallelPassDrawer::DrawBeside(const std::vector<SRecordedDraw>& aDraws)
{
    CParallelPassDrawerDef& def = *m_pDef;
    def.m_uShared = 0;
    if (!def.m_apAhead.empty() || !CanReplayElsewhere(aDraws))
        return false;
    def.ForgetOldReads();
    GLint anViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, anViewport);
    return DrawWithSides(def, aDraws, FindRun(aDraws), anViewport, def.m_besideTimes);
}

bool CParallelPassDrawer::DrawAhead(const std::vector<SRecordedDraw>& aDraws, std::uint64_t uStamp, bool bOwnPart,
                                    bool bAllSides)
{
    CParallelPassDrawerDef& def = *m_pDef;
    if (!CanReplayElsewhere(aDraws) || def.m_apAhead.size() >= knMaxPassesAhead)
        return false;
    const SRun run = FindRun(aDraws);
    auto pAhead = std::make_unique<CParallelPassDrawerDef::SAhead>();
    glGetIntegerv(GL_VIEWPORT, pAhead->m_anViewport);
    GLint nSampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &nSampleBuffers);
    const GLint* anViewport = pAhead->m_anViewport;
    if (run.m_uPrimitives < kuMinSplitPrimitives || nSampleBuffers != 0 || anViewport[2] <= 0 || anViewport[3] <= 0 ||
        !CParallelPassDrawerDef::HasMergeableTarget())
        return false;
    for (const auto& pOther : def.m_apAhead)
        if (std::equal(anViewport, anViewport + 4, pOther->m_anViewport))
            return false;
    pAhead->m_aDraws = aDraws;
    pAhead->m_uStamp = uStamp;
    // Where the cores allow, two side contexts share each view's run, each about half its
    // primitives in the draws' order, so that each holds copies of about half the batches; a lone
    // view may take as many as a split pass.
    const unsigned nCores = std::thread::hardware_concurrency();
    const std::size_t nPerView =
        nCores < 12 ? 1 : bAllSides && def.m_apAhead.empty() ? std::min<std::size_t>(nCores / 3, knMostSplitSides) : 2;
    for (std::size_t k = 0; k < nPerView; ++k)
        pAhead->m_anSides.push_back(def.m_apAhead.size() * nPerView + k);
    pAhead->m_aaShares.resize(nPerView);
    // The frame's first view: this context draws the run's first part meanwhile.
    const std::uint64_t uOwn =
        bOwnPart && def.m_apAhead.empty() ? std::uint64_t(def.m_fAheadOwnShare * double(run.m_uPrimitives) + 0.5) : 0;
    const std::uint64_t uSides = run.m_uPrimitives - std::min(uOwn, run.m_uPrimitives);
    // Each side's share as the sides' last times say, at first even.
    std::vector<double> afShares(nPerView, 1.0 / double(nPerView));
    if (nPerView == 2 && def.m_fAheadFirstShare >= 0.0)
        afShares = {def.m_fAheadFirstShare, 1.0 - def.m_fAheadFirstShare};
    else if (nPerView > 2 && def.m_afAheadShares.size() == nPerView)
        afShares = def.m_afAheadShares;
    // This context's part first, then the sides' in turn.
    std::vector<std::uint64_t> auSizes{run.m_uPrimitives - uSides};
    std::uint64_t uGiven = 0;
    for (std::size_t k = 0; k + 1 < nPerView; ++k)
    {
        auSizes.push_back(std::min(std::uint64_t(afShares[k] * double(uSides) + 0.5), uSides - uGiven));
        uGiven += auSizes.back();
    }
    auSizes.push_back(uSides - uGiven);
    std::vector<std::vector<SShare>> aaShares = SplitIntoShares(aDraws, run.m_nBegin, run.m_nEnd, auSizes);
    pAhead->m_aOwnShare = std::move(aaShares[0]);
    for (std::size_t k = 0; k < nPerView; ++k)
        pAhead->m_aaShares[k] = std::move(aaShares[k + 1]);
    std::vector<SJob> aJobs(nPerView);
    for (std::size_t k = 0; k < nPerView; ++k)
    {
        if (def.SendPrograms(pAhead->m_anSides[k], pAhead->m_aDraws, pAhead->m_aaShares[k], aJobs[k]))
            continue;
        // The copies for the sides before it do not go out either: they are sent all anew.
        for (std::size_t j = 0; j < k; ++j)
        {
            CSideContext& side = def.Side(pAhead->m_anSides[j]);
            side.SendProgramsAnew();
        }
        return false;
    }
    pAhead->m_fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    pAhead->m_nStarted = ZelMonotonicNanoseconds();
    CParallelPassDrawerDef::KeyMemo mapKeys;
    for (std::size_t k = 0; k < nPerView; ++k)
    {
        SJob& job = aJobs[k];
        def.SendCopies(pAhead->m_anSides[k], pAhead->m_aDraws, pAhead->m_aaShares[k], job, mapKeys);
        job.m_paDraws = &pAhead->m_aDraws;
        job.m_aShares = pAhead->m_aaShares[k];
        std::copy(anViewport, anViewport + 4, job.m_anViewport);
        job.m_fence = pAhead->m_fence;
        def.m_apSides[pAhead->m_anSides[k]]->Start(std::move(job));
    }
    def.m_apAhead.push_back(std::move(pAhead));
    return true;
}

void CParallelPassDrawer::CatchWind(const std::vector<SRecordedDraw>& aCatches)
{
    CParallelPassDrawerDef& def = *m_pDef;
    std::uint64_t uAll = 0;
    for (const SRecordedDraw& draw : aCatches)
        uAll += draw.GetPrimitiveCount();
    if (uAll == 0)
        return;
    // Sides that draw passes ahead keep them.
    const std::size_t nSides = def.m_apAhead.empty() ? def.m_apSides.size() : 0;
    const std::size_t nParts = nSides + 1;
    // This context's part first, as its last speed says, then as many vertices each, in the
    // draws' order.
    std::vector<std::uint64_t> auSizes(nParts, 0);
    const double fOwn = def.m_fCatchOwnSpeed / (def.m_fCatchOwnSpeed + double(nSides));
    auSizes[0] = nSides > 0 ? std::uint64_t(fOwn * double(uAll)) : uAll;
    for (std::size_t k = 1; k < nParts; ++k)
        auSizes[k] = (uAll - auSizes[0]) / nSides;
    const std::vector<std::vector<SShare>> aaShares = SplitIntoShares(aCatches, 0, aCatches.size(), auSizes);
    def.m_aCatchDraws = aCatches;
    for (SRecordedDraw& draw : def.m_aCatchDraws)
        draw.m_uiCaptureBuffer = 0;
    const CKeptStates kept;
    std::vector<bool> abStarted(nSides, false);
    GLsync fence = nullptr;
    CParallelPassDrawerDef::KeyMemo mapKeys;
    for (std::size_t k = 0; k < nSides; ++k)
    {
        SJob job;
        if (aaShares[k + 1].empty() || !def.SendPrograms(k, def.m_aCatchDraws, aaShares[k + 1], job))
            continue;
        if (fence == nullptr)
        {
            fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            glFlush();
        }
        def.SendCopies(k, def.m_aCatchDraws, aaShares[k + 1], job, mapKeys);
        job.m_bCatch = true;
        job.m_paDraws = &def.m_aCatchDraws;
        job.m_aShares = aaShares[k + 1];
        job.m_fence = fence;
        def.m_apSides[k]->Start(std::move(job));
        abStarted[k] = true;
    }
    // The driver moves the vertices as they are sent: the replay's time is this context's part.
    const std::int64_t nOwnStart = ZelMonotonicNanoseconds();
    CParallelPassDrawerDef::ReplayHere(aCatches, aaShares[0]);
    const std::int64_t nOwn = ZelMonotonicNanoseconds() - nOwnStart;
    double fSideRates = 0.0;
    std::size_t nRated = 0;
    constexpr std::uint64_t kuRecord = SRecordedDraw::kuCaughtBytes;
    for (std::size_t k = 0; k < nSides; ++k)
    {
        if (!abStarted[k])
        {
            CParallelPassDrawerDef::ReplayHere(aCatches, aaShares[k + 1]);
            continue;
        }
        CSideContext& side = *def.m_apSides[k];
        SJob& job = side.Finish();
        if (!job.m_bDrawn || job.m_aaCaught.size() != job.m_aShares.size())
        {
            side.SendProgramsAnew();
            CParallelPassDrawerDef::ReplayHere(aCatches, aaShares[k + 1]);
            continue;
        }
        std::uint64_t uCaught = 0;
        for (std::size_t i = 0; i < job.m_aShares.size(); ++i)
        {
            const SShare& share = job.m_aShares[i];
            uCaught += share.m_uCount;
            glBindBuffer(GL_COPY_WRITE_BUFFER, aCatches[share.m_nDraw].m_uiCaptureBuffer);
            glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(share.m_uFirst * kuRecord),
                            GLsizeiptr(job.m_aaCaught[i].size()), job.m_aaCaught[i].data());
        }
        std::vector<std::vector<std::uint8_t>>().swap(job.m_aaCaught);
        if (job.m_nNanoseconds > 0)
        {
            fSideRates += double(uCaught) / double(job.m_nNanoseconds);
            ++nRated;
        }
    }
    // This context's speed against a side's, halfway to the last catch's.
    if (nRated > 0 && nOwn > 0 && auSizes[0] > 0)
    {
        const double fSpeed = (double(auSizes[0]) / double(nOwn)) / (fSideRates / double(nRated));
        def.m_fCatchOwnSpeed = 0.5 * (def.m_fCatchOwnSpeed + std::clamp(fSpeed, 0.1, 2.0));
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    if (fence != nullptr)
        glDeleteSync(fence);
}

void CParallelPassDrawer::DropPassesAhead()
{
    m_pDef->DropAhead();
}

bool CParallelPassDrawer::HasPassesAhead() const
{
    return !m_pDef->m_apAhead.empty();
}

bool CParallelPassDrawer::WaitForPassesAhead(std::int64_t nNanoseconds, std::int64_t& nLongest)
{
    const std::int64_t nEnd = ZelMonotonicNanoseconds() + nNanoseconds;
    nLongest = 0;
    for (const auto& pAhead : m_pDef->m_apAhead)
        for (const std::size_t k : pAhead->m_anSides)
        {
            std::int64_t nTaken = 0;
            if (!m_pDef->m_apSides[k]->WaitFor(nEnd - ZelMonotonicNanoseconds(), nTaken))
                return false;
            nLongest = std::max(nLongest, nTaken);
        }
    return true;
}

void CParallelPassDrawer::StampPassesAhead(std::uint64_t uStamp)
{
    for (const auto& pAhead : m_pDef->m_apAhead)
        pAhead->m_uStamp = uStamp;
}
