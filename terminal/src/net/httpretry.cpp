/*
 * Wraps one request in a single refresh-and-repeat. Both public functions share refreshAndRepeat
 * and differ only in the predicate, which decides which HttpException from the first attempt earns
 * a token refresh and one more attempt.
 */
#include "net/httpretry.h"

#include "net/httpexception.h"

namespace tarvo {

namespace {

QCoro::Task<QJsonValue> refreshAndRepeat(RetryableRequest request, TokenRefresh refresh,
                                         bool (*shouldRepeat)(const HttpException &))
{
    try {
        co_return co_await request(false);
    } catch (const HttpException &failure) {
        if (!shouldRepeat(failure))
            throw;
    }
    // co_await is not allowed inside a handler, so the repeat follows it.
    co_await refresh();
    // The repeat passes true and is not caught here, so its failure goes straight to the caller.
    co_return co_await request(true);
}

} // namespace

QCoro::Task<QJsonValue> withRefreshOn401(RetryableRequest request, TokenRefresh refresh)
{
    return refreshAndRepeat(std::move(request), std::move(refresh),
                            [](const HttpException &failure) { return failure.status() == 401; });
}

QCoro::Task<QJsonValue> anyFailureRetryOnce(RetryableRequest request, TokenRefresh refresh)
{
    return refreshAndRepeat(std::move(request), std::move(refresh), [](const HttpException &) { return true; });
}

} // namespace tarvo
