/*
 * Lets synchronous test code wait for a QCoro task. drive co_awaits the task and records its value
 * or exception in a shared AwaitState, then marks it done and quits the state's event loop.
 * awaitTask starts drive, runs that loop only while the task is still pending, and bounds the wait
 * with a single-shot timer before returning or rethrowing.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tarvo::test {

namespace detail {
template <class T>
struct AwaitState {
    QEventLoop loop;
    bool done = false;
    std::optional<T> value;
    std::exception_ptr failure;
};

// Maps void to bool so AwaitState's std::optional always holds an object type.
template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

template <class T>
QCoro::Task<> drive(std::shared_ptr<AwaitState<Stored<T>>> state, QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            state->value.emplace(co_await std::move(task));
    } catch (...) {
        state->failure = std::current_exception();
    }
    state->done = true;
    state->loop.quit();
}
} // namespace detail

// Runs the event loop until `task` ends; returns its value or rethrows its failure. Throws
// std::runtime_error when it has not ended after `timeoutMs`.
template <class T>
T awaitTask(QCoro::Task<T> task, int timeoutMs = 20000)
{
    auto state = std::make_shared<detail::AwaitState<detail::Stored<T>>>();
    (void)detail::drive<T>(state, std::move(task));
    // A task that ends synchronously has already set done. Calling quit() before exec() would not
    // stop a later exec(), so the loop is skipped in that case.
    if (!state->done) {
        QTimer::singleShot(timeoutMs, &state->loop, &QEventLoop::quit);
        state->loop.exec();
    }
    if (!state->done)
        throw std::runtime_error("task did not end in time");
    if (state->failure)
        std::rethrow_exception(state->failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

} // namespace tarvo::test
