/*
 * Each thread holds one flag pointer; a scope sets it and its destructor restores the previous
 * one, so scopes nest and must end in reverse order.
 */
#include "util/cancellation.h"

namespace norvessa {

namespace {
thread_local const std::atomic<bool> *current_flag = nullptr;
} // namespace

CancellationScope::CancellationScope(const std::atomic<bool> &cancelled)
    : previous_(current_flag)
{
    current_flag = &cancelled;
}

CancellationScope::~CancellationScope()
{
    current_flag = previous_;
}

void stop_if_cancelled()
{
    if (current_flag != nullptr && current_flag->load(std::memory_order_relaxed))
        throw ReadCancelled {};
}

} // namespace norvessa
