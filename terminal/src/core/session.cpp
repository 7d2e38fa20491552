/*
 * The single Session lives in a function-local static, built on first call.
 */
#include "core/session.h"

namespace tarvo {

Session &session()
{
    static Session s;
    return s;
}

} // namespace tarvo
