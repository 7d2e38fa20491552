#include "app/rivefiles.h"

#include "core/memory.h"
#include "services/animation/rivemanagers.h"

#include <array>
#include <exception>

namespace tarvo {

QCoro::Task<> initGame3Single0()
{
    co_await Single0riveManager::instance().initialize();
}

QCoro::Task<> initGame4Single0()
{
    co_await Double0Game4RiveManager::instance().initialize();
}

QCoro::Task<> initGame2Rive()
{
    co_await Game2riveManager::instance().initialize();
}

QCoro::Task<> initGame1Rive()
{
    co_await Gam11riveManager::instance().initialize();
}

QCoro::Task<> loadAndInitializeAllRiveFiles()
{
    // Tasks start eagerly: all four are loading before the first is awaited.
    std::array<QCoro::Task<>, 4> loads{initGame3Single0(), initGame4Single0(), initGame2Rive(), initGame1Rive()};
    std::exception_ptr first;
    for (auto &load : loads) {
        try {
            co_await load;
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    // The files' text and the parsers' working memory are gone.
    returnFreedMemory();
    if (first)
        std::rethrow_exception(first);
}

} // namespace tarvo
