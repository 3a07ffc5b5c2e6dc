#include "assets/CFbxSceneLoaderAPI.h"

#include <atomic>

namespace
{

// Installed once at start-up, before any tree is opened.
std::atomic<CFbxSceneLoaderAPI::Factory> s_pFactory{nullptr};

} // namespace

void CFbxSceneLoaderAPI::SetFactory(Factory pFactory)
{
    s_pFactory.store(pFactory);
}

std::unique_ptr<CFbxSceneLoaderAPI> CFbxSceneLoaderAPI::Make(const std::string& strPath)
{
    const Factory pFactory = s_pFactory.load();
    return pFactory != nullptr ? pFactory(strPath) : nullptr;
}
