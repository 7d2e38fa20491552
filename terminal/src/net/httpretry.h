#pragma once

#include "net/dioclient.h"

#include <functional>

namespace tarvo {

// One attempt of a request that may be repeated once after a token refresh; `retrying` is
// false for the first attempt and true for the repeat, which is never repeated again.
using RetryableRequest = std::function<QCoro::Task<QJsonValue>(bool retrying)>;
using TokenRefresh = std::function<QCoro::Task<>()>;

// Status 401 on the first attempt: refresh, then repeat once. Every other failure, and any
// failure of the repeat, is thrown to the caller as HttpException.
QCoro::Task<QJsonValue> withRefreshOn401(RetryableRequest request,
                                         TokenRefresh refresh = RefreshToken::refreshAuthToken);

// Any HTTP failure of the first attempt: refresh, then repeat once (the last-bet check).
QCoro::Task<QJsonValue> anyFailureRetryOnce(RetryableRequest request,
                                            TokenRefresh refresh = RefreshToken::refreshAuthToken);

} // namespace tarvo
