// Environment variables set (nullptr: unset) for a scope, then put back.
#pragma once

#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::map<std::string, const char*>& values) {
        for (const auto& [name, value] : values) {
            const char* old = getenv(name.c_str());
            // The old value is copied before Set, since changing the variable may invalidate
            // getenv's pointer. nullopt records a variable that was not set, as distinct from one
            // set to an empty string.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            Set(name, value);
        }
    }
    ~ScopedEnvironment() {
        // Variables that did not exist before are removed again, not left empty.
        for (const auto& [name, value] : saved_)
            Set(name, value ? value->c_str() : nullptr);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    static void Set(const std::string& name, const char* value) {
        if (value) {
            setenv(name.c_str(), value, 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    std::map<std::string, std::optional<std::string>> saved_;
};
