// Waiting on a condition another process or thread makes true.
#pragma once

#include <chrono>
#include <functional>

// Checks condition every 10 ms until it holds or the limit passes; whether it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(30));
